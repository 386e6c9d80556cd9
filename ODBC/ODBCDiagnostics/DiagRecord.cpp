// One diagnostic record and the header of a handle's diagnostics.
#include "ODBC/ODBCDiagnostics/DiagRecord.h"

#include "DSI/ExecutedSQLInfo.h"

namespace Orlek
{
namespace ODBC
{

DiagHeader::DiagHeader()
{
    Reset();
}

void DiagHeader::Reset()
{
    const DSI::ExecutedSQLInfo& unknown = DSI::ExecutedSQLInfo::UNKNOWN_STATEMENT();
    m_rowCount = 0;
    m_cursorRowCount = 0;
    m_dynamicFunction = unknown.GetDescription();
    m_dynamicFunctionCode = unknown.GetCode();
}

DiagRecord::DiagRecord()
    : m_message(&m_ownMessage),
      m_rowNumber(-1),
      m_columnNumber(-1),
      m_diagState(Support::DIAG_INVALID),
      m_nativeErrorCode(-1),
      m_rank(0)
{
}

}  // namespace ODBC
}  // namespace Orlek
