// A cell of a data source's result, read by offset and size.
#pragma once

#include "ODBC/DataProcessing/OutputDataSourceAdaptor.h"
#include "Support/AutoPtr.h"

namespace Orlek
{
namespace Support
{
class SqlDataFactory;
}  // namespace Support
namespace DSI
{
class IResult;
}  // namespace DSI

namespace ODBC
{

class ResultSetAdaptor : public OutputDataSourceAdaptor
{
public:
    // in_column counts from 1; the cell is made for the column's metadata.
    ResultSetAdaptor(Support::SqlDataFactory& in_factory, DSI::IResult* in_result, std::uint16_t in_column);
    ~ResultSetAdaptor() override;

    Support::SqlData* GetData(std::int64_t in_offset, std::int64_t in_maxSize) override;
    // A result's cell is its own: replacing it is refused.
    void ResetSqlData(Support::SqlData* in_sqlData) override;

private:
    Support::AutoPtr<Support::SqlData> m_ownedData;
    DSI::IResult* m_result;
    std::uint16_t m_dsiColumn;
};

}  // namespace ODBC
}  // namespace Orlek
