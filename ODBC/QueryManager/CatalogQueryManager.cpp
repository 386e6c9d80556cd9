// The catalog query manager: one result, no executor, no prepare-time columns.
#include "ODBC/QueryManager/CatalogQueryManager.h"

#include "DSI/IResult.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace ODBC
{

// Serves a result that exists before the manager does, so there is nothing to prepare or execute.
// Asking for an executor throws an error that can be reported, while asking for prepare metadata
// aborts the process.
CatalogQueryManager::CatalogQueryManager(DSI::IResult* in_catalogResult, Statement& io_statement)
    : QueryManager(io_statement), m_catalogResult(in_catalogResult)
{
}

CatalogQueryManager::~CatalogQueryManager()
{
    // Closed here and not left to the base destructor, where virtual calls no longer reach this
    // class, and before the result is let go.
    CloseCursor();
    m_catalogResult.Attach(nullptr);
}

QueryExecutor* CatalogQueryManager::GetQueryExecutor()
{
    ORLEK_THROW(ODBCInternalException(MSG_KEY("NoQueryExecutor")));
}

DSI::IColumns* CatalogQueryManager::GetPrepareMetadata()
{
    ::orlek_abort(__func__, __FILE__, __LINE__, "Should never be called!");
}

}  // namespace ODBC
}  // namespace Orlek
