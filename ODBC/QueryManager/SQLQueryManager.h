// The query manager of a statement prepared or executed from SQL text: it owns the query executor.
#pragma once

#include "ODBC/QueryManager/QueryManager.h"

#include <memory>

namespace Orlek
{
namespace DSI
{
class IQueryExecutor;
}  // namespace DSI

namespace ODBC
{

class SQLQueryManager : public QueryManager
{
public:
    // Takes ownership of the data source's executor, also when it throws.
    SQLQueryManager(DSI::IQueryExecutor* in_dsiExecutor, Statement& io_statement);
    ~SQLQueryManager() override;

    QueryExecutor* GetQueryExecutor() override { return m_queryExecutor.get(); }
    void NotifyDoneWithResults() override;
    DSI::IResult* GetCurrentResult() override;
    bool MoveToNextResult() override;
    std::uint16_t GetNumParams() override;
    DSI::IColumns* GetPrepareMetadata() override;

protected:
    void DoCancelOperation(bool in_isCallInProgress) override;

private:
    std::unique_ptr<QueryExecutor> m_queryExecutor;
};

}  // namespace ODBC
}  // namespace Orlek
