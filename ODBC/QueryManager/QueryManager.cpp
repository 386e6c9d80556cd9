// The query manager base: the cursor over the current result, the rowset size told to the data source,
// cancellation.
#include "ODBC/QueryManager/QueryManager.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "DSI/IStatement.h"
#include "ODBC/Attributes/InfoValue.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Cursor/ForwardOnlyCursor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AttributeData.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Any other value lets the application read columns in any order.
const std::uint64_t RETRIEVE_DATA_IN_ANY_ORDER = 1;

std::uint64_t ReadRetrieveDataOrder(Statement& in_statement)
{
    DSI::IDriver* driver =
        in_statement.GetParentConnection()->GetDSIConnection().GetParentEnvironment()->GetParentDriver();
    return InfoValue::AsUInt64(driver->GetProperty(DSI::DSI_DRIVER_RETRIEVE_DATA_ORDER));
}

}  // namespace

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

// Closing without an open cursor does no harm to the cursor pointer, and the next FetchRowset
// builds a new cursor over the result that is current then.
void QueryManager::CloseCursor()
{
    m_statement.GetIRD()->Reset();
    m_cursor.Attach(nullptr);
}

std::int16_t QueryManager::FetchRowset(std::int16_t in_orientation, std::int64_t in_offset,
                                       std::uint64_t in_rowsetSize, std::uint16_t* out_rowStatusArray,
                                       std::uint64_t* out_rowsFetched)
{
    AppDescriptor& ard = *m_statement.GetARD();
    // The cursor is made at the first fetch, so a result that is never fetched from does not get
    // one.
    if (m_cursor.IsNull())
    {
        InitializeCursor();
    }
    // The data source hears of the size only when it changes: starting from 1, a fetch of 100 rows
    // reports 100, and the next fetch of 100 reports nothing.
    if (in_rowsetSize != m_rowsetSize)
    {
        TellRowsetSize(in_rowsetSize);
    }
    return m_cursor->FetchRowset(in_orientation, in_offset, in_rowsetSize, ard, out_rowStatusArray,
                                 out_rowsFetched);
}

// The data source may substitute a size of its own; the cursor still fetches
// the size the application asked for.
void QueryManager::TellRowsetSize(std::uint64_t in_rowsetSize)
{
    DSI::IStatement& dsiStatement = m_statement.GetDSIStatement();
    Support::AutoPtr<Support::AttributeData> value(
        Support::AttributeData::MakeNewUIntNativeAttributeData(in_rowsetSize));
    Support::AutoPtr<Support::AttributeData> similar(
        dsiStatement.GetNewSimilarValue(DSI::DSI_STMT_ROWSET_SIZE, value.Get()));
    // No substitute, or an equal one, leaves the application's value in place.
    if (!similar.IsNull() && (*similar != *value))
    {
        value.Attach(similar.Detach());
    }
    // The size asked for is remembered, not the substitute. If 1000 became 500 and 500 were kept,
    // each further fetch of 1000 rows would look like a change and report it again.
    m_rowsetSize = in_rowsetSize;
    // Detaching hands the value over to the data source's statement, so it is not freed here.
    dsiStatement.SetProperty(DSI::DSI_STMT_ROWSET_SIZE, value.Detach());
}

// Builds the cursor from the current result and the statement's attributes as they stand at the
// first fetch; later changes to the bookmark attribute do not reach a cursor already made.
void QueryManager::InitializeCursor()
{
    DSI::IResult* result = GetCurrentResult();
    if (nullptr == result)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("NoMoreDataToFetch")));
    }
    StatementAttributes& attributes = *m_statement.GetAttributes();
    // ForwardOnlyCursor is the one kind built here, so any other cursor type is refused instead of
    // being quietly replaced.
    if (SQL_CURSOR_FORWARD_ONLY != attributes.GetUIntNative(SQL_ATTR_CURSOR_TYPE))
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidCursorType")));
    }
    const bool restrictGetDataOrder = RETRIEVE_DATA_IN_ANY_ORDER != ReadRetrieveDataOrder(m_statement);
    // Only variable-length bookmarks switch them on; any other value of the attribute leaves them
    // off.
    const bool useBookmarks = SQL_UB_VARIABLE == attributes.GetUIntNative(SQL_ATTR_USE_BOOKMARKS);
    ORLEK_ASSERT(m_cursor.IsNull());
    m_cursor.Attach(new ForwardOnlyCursor(m_statement, result, &m_statement.GetDiagManager(), useBookmarks,
                                          restrictGetDataOrder));
}

std::uint64_t QueryManager::GetCursorRow()
{
    ORLEK_ASSERT(!m_cursor.IsNull());
    return m_cursor->GetCurrentRow();
}

void QueryManager::GetData(std::uint16_t in_column, std::int16_t in_cType, void* out_value,
                           std::int64_t in_bufferLength, std::int64_t* out_lengthOrIndicator)
{
    // A column can be read only after FetchRowset has made the cursor; callers must keep that
    // order.
    ORLEK_ASSERT(!m_cursor.IsNull());
    m_cursor->GetData(*m_statement.GetARD(), in_column, in_cType, out_value, in_bufferLength,
                      out_lengthOrIndicator);
}

bool QueryManager::IsCursorOnValidRow() const
{
    // Without a cursor the answer is false, so this may be asked before the first fetch or after
    // closing, unlike GetCursorRow and GetData, which assert that a cursor exists.
    return !m_cursor.IsNull() && (IN_RESULT_SET == m_cursor->GetLocation());
}

}  // namespace ODBC
}  // namespace Orlek
