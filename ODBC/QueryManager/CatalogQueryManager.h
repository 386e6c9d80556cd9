// The query manager of a catalog function: it owns the one result the data engine made for it.
#pragma once

#include "ODBC/QueryManager/QueryManager.h"
#include "Support/AutoPtr.h"

namespace Orlek
{
namespace ODBC
{

class CatalogQueryManager : public QueryManager
{
public:
    // Takes ownership of the result.
    CatalogQueryManager(DSI::IResult* in_catalogResult, Statement& io_statement);
    ~CatalogQueryManager() override;

    // A catalog function has no executor: HY000 "NoQueryExecutor".
    QueryExecutor* GetQueryExecutor() override;
    DSI::IResult* GetCurrentResult() override { return m_catalogResult.Get(); }
    DSI::IColumns* GetPrepareMetadata() override;

protected:
    void DoCancelOperation(bool) override {}

private:
    Support::AutoPtr<DSI::IResult> m_catalogResult;
};

}  // namespace ODBC
}  // namespace Orlek
