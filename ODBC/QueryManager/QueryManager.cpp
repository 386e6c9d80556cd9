// The query manager base: the rowset size told to the data source, cancellation and closing the cursor.
#include "ODBC/QueryManager/QueryManager.h"

#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IStatement.h"
#include "ODBC/Attributes/InfoValue.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/Statement/Statement.h"

namespace Orlek
{
namespace ODBC
{

QueryManager::QueryManager(Statement& io_statement)
    : m_statement(io_statement),
      m_rowsetSize(InfoValue::AsUInt64(io_statement.GetDSIStatement().GetProperty(DSI::DSI_STMT_ROWSET_SIZE)))
{
}

QueryManager::~QueryManager() {}

void QueryManager::CancelOperation(bool in_isCallInProgress)
{
    DoCancelOperation(in_isCallInProgress);
}

void QueryManager::CloseCursor()
{
    m_statement.GetIRD()->Reset();
}

}  // namespace ODBC
}  // namespace Orlek
