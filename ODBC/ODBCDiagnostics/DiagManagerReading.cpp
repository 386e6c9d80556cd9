// The diagnostics of one ODBC handle: record order and reading fields.
#include "ODBC/ODBCDiagnostics/DiagManager.h"

#include "ODBC/CInterface/OrlekWStringHelper.h"
#include "ODBC/ODBCDiagnostics/StateUtilities.h"
#include "Support/ComponentId.h"
#include "Support/DMCharacteristics.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

namespace Orlek
{
namespace ODBC
{

using Support::DiagState;
using Support::orlek_wstring;

namespace
{

// unixODBC cuts diagnostic messages it receives in characters at this length.
const SQLINTEGER UNIXODBC_MESSAGE_LIMIT = 512;

// These states take base rank 250 in GetSqlStateRank instead of 200, which puts them ahead of the
// other errors of the same row. The choice rests on the DiagState the record was posted with, not
// on the text of its SQLSTATE.
bool IsTransactionOrConnectionFailure(DiagState in_diagState)
{
    switch (in_diagState)
    {
        case Support::DIAG_CONN_FAILURE_DURING_TRANSACTION:
        case Support::DIAG_INVALID_TRANSACTION_STATE:
        case Support::DIAG_TRANSACTION_STATE_UNKNOWN:
        case Support::DIAG_TRANSACTION_STILL_ACTIVE:
        case Support::DIAG_TRANSACTION_ROLLED_BACK:
        case Support::DIAG_SERIALIZATION_FAILURE:
        case Support::DIAG_CONSTRAINT_VIOLATION_ROLLBACK:
        case Support::DIAG_STMT_COMPLETION_UNKNOWN:
        case Support::DIAG_INVALID_TRANSACTION_OPCODE:
            return true;
        default:
            return false;
    }
}

// Higher ranks come first within a row: errors, then ODBC's own warnings, then the rest. Among errors of
// one kind, the records of the call that posted last come first, then those left for calls on other
// threads, then the refusals posted beside a run.
std::int32_t GetSqlStateRank(const DiagRecord& in_record)
{
    const bool isOdbcSpecific = StateUtilities::IsStateODBCSpecific(in_record.m_diagState);
    const char* state = in_record.m_sqlState.c_str();
    if ((0 == std::strncmp(state, "01", 2)) && !isOdbcSpecific)
    {
        return 1;
    }
    if (0 == std::strncmp(state, "02", 2))
    {
        return 100;
    }
    const std::int32_t rank = IsTransactionOrConnectionFailure(in_record.m_diagState) ? 250 : 200;
    // Each step of 2 is wider than the one point that separates ODBC specific states from the
    // rest, so the groups never mix: with base 200 the call's own records score 201 or 200, those
    // left for another call 199 or 198, those put aside 197 or 196. A transaction failure put
    // aside still scores at least 246 and stays above all of these. Aside wins when both flags are
    // set.
    const std::int32_t demotion = in_record.m_isAside ? 4 : (in_record.m_isLeftForItsCall ? 2 : 0);
    return (isOdbcSpecific ? rank : rank + 1) - demotion;
}

// Must name the same identifiers as the first switch of GetField. For these SQLGetDiagFieldW skips
// its check of the record number, so one listed here but not handled there would reach GetRecord
// with an unchecked number.
bool IsHeaderField(SQLSMALLINT in_diagIdentifier)
{
    switch (in_diagIdentifier)
    {
        case SQL_DIAG_NUMBER:
        case SQL_DIAG_ROW_COUNT:
        case SQL_DIAG_DYNAMIC_FUNCTION:
        case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
        case SQL_DIAG_CURSOR_ROW_COUNT:
            return true;
        default:
            return false;
    }
}

// T fixes how many bytes land in the caller's buffer, so callers spell out the ODBC type of the
// field rather than let the member's type decide: SQLLEN fills 8 bytes on a 64-bit platform,
// SQLINTEGER 4. Copying bytes also works when the caller's pointer is not aligned for T. A null
// pointer is skipped without an error.
template <typename T>
void WriteNumber(SQLPOINTER out_value, T in_number)
{
    if (nullptr != out_value)
    {
        std::memcpy(out_value, &in_number, sizeof(in_number));
    }
}

bool IsUnixODBC()
{
    return Support::DMCharacteristics::IsDetected(Support::UNIXODBC_NAME);
}

}  // namespace

// The caller holds m_lock. Ranks are worked out here and not at posting, because a record can
// still be put aside or left for another call after it was posted.
void DiagManager::SortRecords()
{
    if (m_isSorted || (2 > m_records.size()))
    {
        return;
    }
    for (std::unique_ptr<DiagRecord>& record : m_records)
    {
        record->m_rank = GetSqlStateRank(*record);
    }
    // The sort has to be stable: records with equal row and rank keep their posting order, which
    // nothing else records. Rows ascend, so the negative ODBC constants SQL_ROW_NUMBER_UNKNOWN
    // (-2) and SQL_NO_ROW_NUMBER (-1) come ahead of row 1.
    std::stable_sort(
        m_records.begin(), m_records.end(),
        [](const std::unique_ptr<DiagRecord>& in_left, const std::unique_ptr<DiagRecord>& in_right)
        {
            if (in_left->m_rowNumber != in_right->m_rowNumber)
            {
                return in_left->m_rowNumber < in_right->m_rowNumber;
            }
            return in_left->m_rank > in_right->m_rank;
        });
    m_isSorted = true;
}

// Record numbers start at 1. A number outside the list makes at() throw, 0 included, since 0 - 1
// turns into a huge index. The caller must hold m_lock for as long as it uses the reference,
// because a clear may hand the record back to the pool.
const DiagRecord& DiagManager::GetRecord(SQLSMALLINT in_recordNumber)
{
    SortRecords();
    return *m_records.at(static_cast<std::size_t>(in_recordNumber - 1));
}

void DiagManager::GetStringField(const orlek_wstring& in_text, SQLINTEGER in_bufferLength,
                                 bool in_isLengthInBytes, SQLPOINTER out_value, bool& out_isTruncated,
                                 SQLINTEGER* out_stringLength)
{
    // ODBC uses negative lengths to describe binary or fixed-size values, and no diagnostic text
    // is one. The two public readers turn this exception into SQL_ERROR.
    if (0 > in_bufferLength)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                            MSG_KEY("NoBinaryDiagFields")));
    }
    SQLWCHAR* buffer = static_cast<SQLWCHAR*>(out_value);
    // Only SQLGetDiagRecW passes a length in characters, so reads through SQLGetDiagFieldW take
    // the other branch under unixODBC too.
    if (!in_isLengthInBytes && IsUnixODBC())
    {
        // The driver manager would cut a longer text itself; its reported length is the cut.
        const SQLINTEGER bufferLength = std::min(in_bufferLength, UNIXODBC_MESSAGE_LIMIT);
        OrlekWStringHelper::ExtractWStringForODBCReturnValue(in_text, true, buffer, bufferLength,
                                                             out_stringLength, nullptr, &out_isTruncated);
        // Truncation is hidden only when the limit, not the caller's buffer, caused it. With a
        // buffer of 1000 and a text of 700 characters, the caller sees length 512 and SQL_SUCCESS;
        // with a buffer of 100, the truncation is still reported.
        if ((UNIXODBC_MESSAGE_LIMIT <= in_bufferLength) && out_isTruncated)
        {
            out_isTruncated = false;
            if (nullptr != out_stringLength)
            {
                *out_stringLength = UNIXODBC_MESSAGE_LIMIT;
            }
        }
    }
    else
    {
        OrlekWStringHelper::ExtractWStringForODBCReturnValue(in_text, !in_isLengthInBytes, buffer,
                                                             in_bufferLength, out_stringLength, nullptr,
                                                             &out_isTruncated);
    }
    // The check comes first so that the conversion to UTF-8 is paid for only when tracing at this
    // level.
    if (orlek_trace_enabled(2))
    {
        const std::string text = in_text.GetAsAnsiString(Support::ENC_UTF8);
        ORLEK_TRACE(2, "Str=\"%s\" Buf=%p BufLen=%d LenInBytes=%s Truncated=%s", text.c_str(), out_value,
                    static_cast<int>(in_bufferLength), in_isLengthInBytes ? "Y" : "N",
                    out_isTruncated ? "Y" : "N");
        ORLEK_TRACE(2, "outLen=%d", (nullptr == out_stringLength) ? 0 : static_cast<int>(*out_stringLength));
    }
}

// Header fields are answered first and need no record; everything else goes through GetRecord,
// which may sort. Number fields leave out_stringLength untouched, so SQLGetDiagFieldW reports
// length 0 for them.
void DiagManager::GetField(SQLSMALLINT in_recordNumber, SQLSMALLINT in_diagIdentifier,
                           SQLINTEGER in_bufferLength, bool in_isLengthInBytes, SQLPOINTER out_value,
                           bool& out_isTruncated, SQLINTEGER* out_stringLength)
{
    // Both public readers already hold this lock; it is recursive, so taking it again does not
    // block.
    Support::CriticalSectionLock lock(m_lock);
    // Reset on every call, so when SQLGetDiagRecW reads several fields with one flag, the last
    // field read decides it.
    out_isTruncated = false;
    switch (in_diagIdentifier)
    {
        case SQL_DIAG_NUMBER:
            return WriteNumber<SQLINTEGER>(out_value, static_cast<SQLINTEGER>(m_records.size()));
        case SQL_DIAG_ROW_COUNT:
            return WriteNumber<SQLLEN>(out_value, m_header.m_rowCount);
        case SQL_DIAG_CURSOR_ROW_COUNT:
            return WriteNumber<SQLLEN>(out_value, m_header.m_cursorRowCount);
        case SQL_DIAG_DYNAMIC_FUNCTION:
            return GetStringField(m_header.m_dynamicFunction, in_bufferLength, in_isLengthInBytes, out_value,
                                  out_isTruncated, out_stringLength);
        case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
            return WriteNumber<SQLINTEGER>(out_value, m_header.m_dynamicFunctionCode);
        default:
            break;
    }
    const DiagRecord& record = GetRecord(in_recordNumber);
    orlek_wstring text;
    switch (in_diagIdentifier)
    {
        case SQL_DIAG_NATIVE:
            return WriteNumber<SQLINTEGER>(out_value, record.m_nativeErrorCode);
        case SQL_DIAG_ROW_NUMBER:
            return WriteNumber<SQLLEN>(out_value, record.m_rowNumber);
        case SQL_DIAG_COLUMN_NUMBER:
            return WriteNumber<SQLINTEGER>(out_value, record.m_columnNumber);
        case SQL_DIAG_SQLSTATE:
            text = orlek_wstring(record.m_sqlState.c_str());
            break;
        case SQL_DIAG_MESSAGE_TEXT:
            text = *record.m_message;
            break;
        case SQL_DIAG_CLASS_ORIGIN:
            text = orlek_wstring(StateUtilities::GetClassOrigin(record.m_sqlState));
            break;
        case SQL_DIAG_SUBCLASS_ORIGIN:
            text = orlek_wstring(StateUtilities::GetSubclassOrigin(record.m_diagState));
            break;
        case SQL_DIAG_CONNECTION_NAME:
            text = m_connectionName;
            break;
        case SQL_DIAG_SERVER_NAME:
            text = m_serverName;
            break;
        default:
            // Reached only when the record exists: on a handle with no records, an unknown
            // identifier with record number 1 gives SQL_NO_DATA instead.
            ORLEK_THROW(Support::ErrorException(
                Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, MSG_KEY("InvalidDiagIdent"),
                {Support::NumberConverter::ConvertInt16ToWString(in_diagIdentifier)}));
    }
    GetStringField(text, in_bufferLength, in_isLengthInBytes, out_value, out_isTruncated, out_stringLength);
}

SQLRETURN DiagManager::SQLGetDiagFieldW(SQLSMALLINT in_recordNumber, SQLSMALLINT in_diagIdentifier,
                                        SQLPOINTER out_value, SQLSMALLINT in_bufferLength,
                                        SQLSMALLINT* out_stringLength)
{
    // Held from the count to the last write, so no post or clear on another thread can change the
    // list between the check of the record number and the read.
    Support::CriticalSectionLock lock(m_lock);
    try
    {
        if (!IsHeaderField(in_diagIdentifier))
        {
            // A number below 1 is a caller's mistake, while one past the end is the normal way for
            // a loop over the records to stop.
            if (0 >= in_recordNumber)
            {
                return SQL_ERROR;
            }
            if (GetRecordCount() < in_recordNumber)
            {
                return SQL_NO_DATA;
            }
        }
        bool isTruncated = false;
        SQLINTEGER length = 0;
        GetField(in_recordNumber, in_diagIdentifier, in_bufferLength, true, out_value, isTruncated,
                 (nullptr == out_stringLength) ? nullptr : &length);
        if (nullptr != out_stringLength)
        {
            *out_stringLength = OrlekWStringHelper::NarrowLength(length);
        }
        return isTruncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        // A failed read is only traced. Posting a record for it would change the very list the
        // application is reading.
        ORLEK_TRACE(1, "SQLGetDiagFieldW failed for identifier %d", static_cast<int>(in_diagIdentifier));
        return SQL_ERROR;
    }
}

SQLRETURN DiagManager::SQLGetDiagRecW(SQLSMALLINT in_recordNumber, SQLWCHAR* out_sqlState,
                                      SQLINTEGER* out_nativeError, SQLWCHAR* out_messageText,
                                      SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength)
{
    Support::CriticalSectionLock lock(m_lock);
    try
    {
        if (0 >= in_recordNumber)
        {
            return SQL_ERROR;
        }
        if (GetRecordCount() < in_recordNumber)
        {
            return SQL_NO_DATA;
        }
        bool isTruncated = false;
        if (nullptr != out_nativeError)
        {
            GetField(in_recordNumber, SQL_DIAG_NATIVE, 0, false, out_nativeError, isTruncated, nullptr);
        }
        if (nullptr != out_sqlState)
        {
            // Five characters and the terminator always fit.
            GetField(in_recordNumber, SQL_DIAG_SQLSTATE, SQL_SQLSTATE_SIZE + 1, false, out_sqlState,
                     isTruncated, nullptr);
        }
        // With neither text nor length wanted the call ends here, so a caller asking only for the
        // state or native code is never told of a truncated message.
        if ((nullptr == out_messageText) && (nullptr == out_textLength))
        {
            return SQL_SUCCESS;
        }
        SQLINTEGER length = 0;
        // Runs with a null text buffer too, when only the length is wanted. A negative buffer
        // length throws here, after the native code and state were written, so those outputs stay
        // filled although the call returns SQL_ERROR.
        GetField(in_recordNumber, SQL_DIAG_MESSAGE_TEXT, in_bufferLength, false, out_messageText, isTruncated,
                 &length);
        if (nullptr != out_textLength)
        {
            *out_textLength = OrlekWStringHelper::NarrowLength(length);
        }
        return isTruncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        ORLEK_TRACE(1, "SQLGetDiagRecW failed for record %d", static_cast<int>(in_recordNumber));
        return SQL_ERROR;
    }
}

}  // namespace ODBC
}  // namespace Orlek
