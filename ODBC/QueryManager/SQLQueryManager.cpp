// The SQL query manager: results, parameters and prepare-time columns through its query executor.
#include "ODBC/QueryManager/SQLQueryManager.h"

#include "DSI/IQueryExecutor.h"
#include "ODBC/QueryManager/QueryExecutor.h"

namespace Orlek
{
namespace ODBC
{

// Answers a statement's questions about results, parameters and prepare-time columns by forwarding
// them to the one query executor built here, or to the data source's executor behind it. The
// cursor lives in the base class and reads the executor's current result, so it is closed before
// that result changes or the executor goes.
SQLQueryManager::SQLQueryManager(DSI::IQueryExecutor* in_dsiExecutor, Statement& io_statement)
    : QueryManager(io_statement), m_queryExecutor()
{
    m_queryExecutor.reset(QueryExecutor::CreateQueryExecutor(in_dsiExecutor, io_statement));
}

SQLQueryManager::~SQLQueryManager()
{
    // Base members outlive this class's own, so without this call the cursor would still exist
    // after its executor was destroyed.
    CloseCursor();
    m_queryExecutor.reset();
}

void SQLQueryManager::NotifyDoneWithResults()
{
    m_queryExecutor->GetDSIQueryExecutor().Reset();
}

DSI::IResult* SQLQueryManager::GetCurrentResult()
{
    return m_queryExecutor->GetCurrentResult();
}

bool SQLQueryManager::MoveToNextResult()
{
    // Closed even when no further result follows and the move returns false.
    CloseCursor();
    return m_queryExecutor->MoveToNextResult();
}

std::uint16_t SQLQueryManager::GetNumParams()
{
    return m_queryExecutor->GetDSIQueryExecutor().GetNumParams();
}

DSI::IColumns* SQLQueryManager::GetPrepareMetadata()
{
    return m_queryExecutor->GetDSIQueryExecutor().GetPrepareMetadata();
}

void SQLQueryManager::DoCancelOperation(bool in_isCallInProgress)
{
    m_queryExecutor->CancelExecute(in_isCallInProgress);
}

}  // namespace ODBC
}  // namespace Orlek
