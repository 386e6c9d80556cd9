// The statement's entries: one method frame around the current state's operation of the same name.
#include "ODBC/Statement/Statement.h"

#include "DSI/ODBCSemantics.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Driver/TeardownMarks.h"
#include "ODBC/ODBCDiagnostics/FailurePosting.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/StepUtilities.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <atomic>
#include <map>
#include <optional>

namespace Orlek
{
namespace ODBC
{

namespace
{

const char* const CLASS_NAME = "Statement";

// Counts the entries running on the statement, whatever thread they run on. Made and ended only
// under the statement lock, which orders the writers: a load and a store, without a locked
// read-modify-write; other threads read the count without the lock.
class RunningEntry
{
public:
    explicit RunningEntry(std::atomic<int>& io_count) : m_count(io_count)
    {
        m_count.store(m_count.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    ~RunningEntry() { m_count.store(m_count.load(std::memory_order_relaxed) - 1, std::memory_order_release); }

    RunningEntry(const RunningEntry&) = delete;
    RunningEntry& operator=(const RunningEntry&) = delete;

private:
    std::atomic<int>& m_count;
};

// clang-format off
const std::map<std::int32_t, const char*>& ColAttrStrings()
{
    static const std::map<std::int32_t, const char*> s_colAttrStrings = {
        {SQL_DESC_CONCISE_TYPE, "SQL_DESC_CONCISE_TYPE"}, {SQL_COLUMN_LENGTH, "SQL_COLUMN_LENGTH"},
        {SQL_COLUMN_PRECISION, "SQL_COLUMN_PRECISION"}, {SQL_COLUMN_SCALE, "SQL_COLUMN_SCALE"},
        {SQL_DESC_DISPLAY_SIZE, "SQL_DESC_DISPLAY_SIZE"}, {SQL_DESC_UNSIGNED, "SQL_DESC_UNSIGNED"},
        {SQL_DESC_FIXED_PREC_SCALE, "SQL_DESC_FIXED_PREC_SCALE"}, {SQL_DESC_UPDATABLE, "SQL_DESC_UPDATABLE"},
        {SQL_DESC_AUTO_UNIQUE_VALUE, "SQL_DESC_AUTO_UNIQUE_VALUE"}, {SQL_DESC_CASE_SENSITIVE, "SQL_DESC_CASE_SENSITIVE"},
        {SQL_DESC_SEARCHABLE, "SQL_DESC_SEARCHABLE"}, {SQL_DESC_TYPE_NAME, "SQL_DESC_TYPE_NAME"},
        {SQL_DESC_TABLE_NAME, "SQL_DESC_TABLE_NAME"}, {SQL_DESC_SCHEMA_NAME, "SQL_DESC_SCHEMA_NAME"},
        {SQL_DESC_CATALOG_NAME, "SQL_DESC_CATALOG_NAME"}, {SQL_DESC_LABEL, "SQL_DESC_LABEL"},
        {SQL_DESC_ARRAY_SIZE, "SQL_DESC_ARRAY_SIZE"}, {SQL_DESC_ARRAY_STATUS_PTR, "SQL_DESC_ARRAY_STATUS_PTR"},
        {SQL_DESC_BASE_COLUMN_NAME, "SQL_DESC_BASE_COLUMN_NAME"}, {SQL_DESC_BASE_TABLE_NAME, "SQL_DESC_BASE_TABLE_NAME"},
        {SQL_DESC_BIND_OFFSET_PTR, "SQL_DESC_BIND_OFFSET_PTR"}, {SQL_DESC_BIND_TYPE, "SQL_DESC_BIND_TYPE"},
        {SQL_DESC_DATETIME_INTERVAL_PRECISION, "SQL_DESC_DATETIME_INTERVAL_PRECISION"},
        {SQL_DESC_LITERAL_PREFIX, "SQL_DESC_LITERAL_PREFIX"}, {SQL_DESC_LITERAL_SUFFIX, "SQL_DESC_LITERAL_SUFFIX"},
        {SQL_DESC_LOCAL_TYPE_NAME, "SQL_DESC_LOCAL_TYPE_NAME"}, {SQL_DESC_NUM_PREC_RADIX, "SQL_DESC_NUM_PREC_RADIX"},
        {SQL_DESC_PARAMETER_TYPE, "SQL_DESC_PARAMETER_TYPE"}, {SQL_DESC_ROWS_PROCESSED_PTR, "SQL_DESC_ROWS_PROCESSED_PTR"},
        {SQL_DESC_ROWVER, "SQL_DESC_ROWVER"}, {SQL_DESC_COUNT, "SQL_DESC_COUNT"}, {SQL_DESC_TYPE, "SQL_DESC_TYPE"},
        {SQL_DESC_LENGTH, "SQL_DESC_LENGTH"}, {SQL_DESC_OCTET_LENGTH_PTR, "SQL_DESC_OCTET_LENGTH_PTR"},
        {SQL_DESC_PRECISION, "SQL_DESC_PRECISION"}, {SQL_DESC_SCALE, "SQL_DESC_SCALE"},
        {SQL_DESC_DATETIME_INTERVAL_CODE, "SQL_DESC_DATETIME_INTERVAL_CODE"}, {SQL_DESC_NULLABLE, "SQL_DESC_NULLABLE"},
        {SQL_DESC_INDICATOR_PTR, "SQL_DESC_INDICATOR_PTR"}, {SQL_DESC_DATA_PTR, "SQL_DESC_DATA_PTR"},
        {SQL_DESC_NAME, "SQL_DESC_NAME"}, {SQL_DESC_UNNAMED, "SQL_DESC_UNNAMED"},
        {SQL_DESC_OCTET_LENGTH, "SQL_DESC_OCTET_LENGTH"}, {SQL_DESC_ALLOC_TYPE, "SQL_DESC_ALLOC_TYPE"},
        {SQL_DESC_DATA_SOURCE_TYPE, "SQL_DESC_DATA_SOURCE_TYPE"},
    };
    return s_colAttrStrings;
}
// clang-format on

void LogFieldIdentifier(Support::ILogger* in_log, SQLUSMALLINT in_field)
{
    const std::map<std::int32_t, const char*>& names = ColAttrStrings();
    const std::map<std::int32_t, const char*>::const_iterator found =
        names.find(static_cast<std::int32_t>(in_field));
    const char* name = (names.end() == found) ? "Unknown FieldIdentifier" : found->second;
    ORLEK_TRACE(3, "FieldIdentifier: %s (%u)", name, static_cast<unsigned>(in_field));
    if ((nullptr != in_log) && (Support::LOG_INFO <= in_log->GetLogLevel()))
    {
        in_log->LogInfo(ODBC_LOG_NAMESPACE, CLASS_NAME, "SQLColAttributeW", "FieldIdentifier: %s (%u)", name,
                        static_cast<unsigned>(in_field));
    }
}

// clang-format off
const std::map<std::int32_t, const char*>& StmtAttrStrings()
{
    static const std::map<std::int32_t, const char*> s_stmtAttrStrings = {
        {-2, "SQL_ATTR_CURSOR_SENSITIVITY"}, {-1, "SQL_ATTR_CURSOR_SCROLLABLE"},
        {0, "SQL_ATTR_QUERY_TIMEOUT"}, {1, "SQL_ATTR_MAX_ROWS"}, {2, "SQL_ATTR_NOSCAN"},
        {3, "SQL_ATTR_MAX_LENGTH"}, {4, "SQL_ATTR_ASYNC_ENABLE"}, {5, "SQL_ATTR_ROW_BIND_TYPE"},
        {6, "SQL_ATTR_CURSOR_TYPE"}, {7, "SQL_ATTR_CONCURRENCY"}, {9, "SQL_ROWSET_SIZE"},
        {11, "SQL_ATTR_RETRIEVE_DATA"}, {12, "SQL_ATTR_USE_BOOKMARKS"}, {14, "SQL_ATTR_ROW_NUMBER"},
        {15, "SQL_ATTR_ENABLE_AUTO_IPD"}, {17, "SQL_ATTR_PARAM_BIND_OFFSET_PTR"},
        {18, "SQL_ATTR_PARAM_BIND_TYPE"}, {19, "SQL_ATTR_PARAM_OPERATION_PTR"},
        {20, "SQL_ATTR_PARAM_STATUS_PTR"}, {21, "SQL_ATTR_PARAMS_PROCESSED_PTR"},
        {22, "SQL_ATTR_PARAMSET_SIZE"}, {23, "SQL_ATTR_ROW_BIND_OFFSET_PTR"},
        {24, "SQL_ATTR_ROW_OPERATION_PTR"}, {25, "SQL_ATTR_ROW_STATUS_PTR"},
        {26, "SQL_ATTR_ROWS_FETCHED_PTR"}, {27, "SQL_ATTR_ROW_ARRAY_SIZE"},
        {10010, "SQL_ATTR_APP_ROW_DESC"}, {10011, "SQL_ATTR_APP_PARAM_DESC"},
        {10012, "SQL_ATTR_IMP_ROW_DESC"}, {10013, "SQL_ATTR_IMP_PARAM_DESC"},
        {10014, "SQL_ATTR_METADATA_ID"},
    };
    return s_stmtAttrStrings;
}
// clang-format on

void LogAttribute(Support::ILogger* in_log, const char* in_functionName, SQLINTEGER in_attribute)
{
    const std::map<std::int32_t, const char*>& names = StmtAttrStrings();
    const std::map<std::int32_t, const char*>::const_iterator found = names.find(in_attribute);
    const char* name = (names.end() == found) ? "Unknown Attribute" : found->second;
    ORLEK_TRACE(3, "Attribute: %s (%d)", name, static_cast<int>(in_attribute));
    if ((nullptr != in_log) && (Support::LOG_INFO <= in_log->GetLogLevel()))
    {
        in_log->LogInfo(ODBC_LOG_NAMESPACE, CLASS_NAME, in_functionName, "Attribute: %s (%d)", name,
                        static_cast<int>(in_attribute));
    }
}

}  // namespace

std::size_t Statement::GetStmtAttrNameCount()
{
    return StmtAttrStrings().size();
}

std::size_t Statement::GetColAttrNameCount()
{
    return ColAttrStrings().size();
}

SQLRETURN Statement::WarningFlag()
{
    return m_diagMgr.HasWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

// Inline: every statement call's result passes here.
inline SQLRETURN Statement::ApplyResult(StateResult in_result)
{
    // Most calls stay in their state: no transition to hand over and destroy.
    if (in_result.m_next)
    {
        TransitionState(std::move(in_result.m_next));
    }
    if ((SQL_SUCCESS == in_result.m_result) && m_diagMgr.HasWarning())
    {
        return SQL_SUCCESS_WITH_INFO;
    }
    return in_result.m_result;
}

SQLRETURN Statement::ApplyNext(NextState in_next)
{
    TransitionState(std::move(in_next));
    return WarningFlag();
}

// Leaves the cancelable section on every path out of the entry. Held on the
// stack: every call of every entry makes one, so it costs no allocation.
class Statement::CancelableScope
{
public:
    explicit CancelableScope(Statement& io_statement) : m_statement(io_statement) {}
    ~CancelableScope() { m_statement.LeaveCancelableSection(); }

    CancelableScope(const CancelableScope&) = delete;
    CancelableScope& operator=(const CancelableScope&) = delete;

private:
    Statement& m_statement;
};

// The freed step point comes before the section ends, while the locks are still held.
template <typename Body>
SQLRETURN Statement::RunInSection(const char* in_functionName, Section in_section, bool in_clearsDiagnostics,
                                  Body in_body, const EntrySteps& in_steps)
{
    // Beside another call's run the call clears nothing but the run's owed clear, and its failure goes
    // aside (DiagManager.h). Looked at again for the failure: an execution may begin on another thread,
    // and clear the records, while this call runs. Cleared before the call can be cancelled: a failed
    // cancel of this call posts its record meanwhile.
    if (in_clearsDiagnostics && (!IsBesideRun() || TakeOwedClear()))
    {
        m_diagMgr.Clear();
    }
    std::optional<NonCancelableStatementSection> nonCancelable;
    std::optional<CancelableScope> cancelable;
    bool isCanceledBeforeStart = false;
    if (Section::CANCELABLE == in_section)
    {
        isCanceledBeforeStart = EnterCancelableSection();
        cancelable.emplace(*this);
        Support::StepUtilities::SendStepMessage(in_steps.m_cancelable);
    }
    else
    {
        nonCancelable.emplace(*this);
    }
    try
    {
        ORLEK_TRACE(4, "%s: %s", in_functionName, "Entering function");
        // The one reading of the level in this entry; the state's line follows it.
        const bool isEntranceLogged = ODBC::IsEntranceLogged(m_log);
        m_isEntranceLogged.store(isEntranceLogged, std::memory_order_relaxed);
        LogEntrance(m_log, isEntranceLogged, CLASS_NAME, in_functionName);
        if (isCanceledBeforeStart)
        {
            CheckAndThrowCanceledOperation();
        }
        const SQLRETURN result = in_body();
        SettleUnclaimedNeedDataMark();
        Support::StepUtilities::SendStepMessage(in_steps.m_lockFreed);
        return result;
    }
    catch (...)
    {
        SettleUnclaimedNeedDataMark();
        const bool isBesideRun = IsBesideRun();
        Support::StepUtilities::SendStepMessage("LookedForRun_Failure");
        std::uint64_t posted = 0;
        const SQLRETURN result =
            PostCurrentFailure(m_diagMgr, m_log, CLASS_NAME, in_functionName, isBesideRun, &posted);
        // A run that began meanwhile cleared the records after this one was posted, or stood before
        // it was: this one then goes aside. A run stands before it clears, and the fence pairs with the
        // one between the two.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if ((0 != posted) && IsBesideRun())
        {
            m_diagMgr.PutAside(posted);
        }
        Support::StepUtilities::SendStepMessage(in_steps.m_isFreedAfterFailure ? in_steps.m_lockFreed
                                                                               : nullptr);
        return result;
    }
}

// The taken step point follows the connection lock whether or not the
// driver-wide switch let the entry take it.
template <typename Body>
SQLRETURN Statement::RunEntry(const char* in_functionName, Section in_section, ConnectionLock in_connectionLock,
                              Body in_body, const EntrySteps& in_steps)
{
    std::optional<Support::CriticalSectionLock> connectionLock;
    if (((ConnectionLock::TAKEN == in_connectionLock) || (ConnectionLock::TAKEN_BRIEFLY == in_connectionLock)) &&
        !Driver::s_allowIncreasedStmtConc)
    {
        // No teardown of the connection waits for this call while it waits for the lock: a call
        // holding the statement this way makes the disconnect answer HY010.
        Support::InterruptibleCriticalSection& section = m_parentConnection->GetInterruptibleCriticalSection();
        if (ConnectionLock::TAKEN_BRIEFLY == in_connectionLock)
        {
            // A teardown: a sibling statement's execution may hold the lock for long.
            if (!section.EnterWithin(TeardownMarks::CONNECTION_LOCK_WAIT))
            {
                return RefuseBusyConnection(in_functionName);
            }
            connectionLock.emplace(section, Support::AlreadyEntered());
        }
        else
        {
            connectionLock.emplace(section);
        }
    }
    Support::StepUtilities::SendStepMessage(in_steps.m_lockTaken);
    Support::CriticalSectionLock statementLock(m_statementLock);
    // A cancel that came before this call took the lock left its work on the state to do: done before
    // the body, on the state as the cancel found it, and not posting into this call's records.
    if (NO_STATE_CANCEL != m_stateCancelOwed.load())
    {
        PayOwedStateCancelSwallowing(false);
    }
    RunningEntry running(m_runningEntries);
    bool isCleared = false;
    if (ConnectionLock::HELD_BY_CONNECTION == in_connectionLock)
    {
        // The connection's frame cleared the records before the call waited for its turn.
        isCleared = (this == t_recordsClearedForCall);
        t_recordsClearedForCall = nullptr;
    }
    const SQLRETURN result = RunInSection(in_functionName, in_section, !isCleared, in_body, in_steps);
    // The section over, the statement still held: a cancel that comes now finds nothing running.
    Support::StepUtilities::SendStepMessage(in_steps.m_sectionLeft);
    // A cancel that came while this call held the lock (say in the tail of a call that has just
    // answered SQL_NEED_DATA) left its work here. It was owed after this call looked as it entered, so
    // before the cancel counted: this call entered before the cancel, never after it.
    if (NO_STATE_CANCEL != m_stateCancelOwed.load())
    {
        PayOwedStateCancelSwallowing(true);
    }
    return result;
}

SQLRETURN Statement::SQLBindCol(SQLUSMALLINT in_column, SQLSMALLINT in_cType, SQLPOINTER in_target,
                                SQLLEN in_bufferLength, SQLLEN* in_lengthOrIndicator)
{
    return RunEntry("SQLBindCol", Section::NON_CANCELABLE, ConnectionLock::NONE,
                    [&]()
                    {
                        try
                        {
                            m_state->SQLBindCol(in_column, in_cType, in_target, in_bufferLength,
                                                reinterpret_cast<std::int64_t*>(in_lengthOrIndicator));
                        }
                        catch (const InvalidCTypeException& e)
                        {
                            // An illegal C type is the application's buffer type: HY003, not the general
                            // error.
                            ORLEK_ASSERT(!e.HasPreformattedMessage());
                            ORLEK_ASSERT(!e.HasMessageParams());
                            ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_APP_BUFFER_TYPE,
                                                                e.GetComponentId(), e.GetMessageKeyOrText()));
                        }
                        return WarningFlag();
                    });
}

SQLRETURN Statement::SQLBindParameter(SQLUSMALLINT in_parameter, SQLSMALLINT in_inputOutputType,
                                      SQLSMALLINT in_cType, SQLSMALLINT in_sqlType, SQLULEN in_columnSize,
                                      SQLSMALLINT in_decimalDigits, SQLPOINTER in_value,
                                      SQLLEN in_bufferLength, SQLLEN* in_lengthOrIndicator)
{
    return RunEntry("SQLBindParameter", Section::NON_CANCELABLE, ConnectionLock::NONE,
                    [&]()
                    {
                        m_state->SQLBindParameter(in_parameter, in_inputOutputType, in_cType, in_sqlType,
                                                  in_columnSize, in_decimalDigits, in_value, in_bufferLength,
                                                  reinterpret_cast<std::int64_t*>(in_lengthOrIndicator));
                        return WarningFlag();
                    });
}

SQLRETURN Statement::SQLCloseCursor()
{
    return RunEntry(
        "SQLCloseCursor", Section::NON_CANCELABLE, ConnectionLock::TAKEN,
        [&]()
        {
            // An asynchronous run that has ended still owns the statement until its poll takes the end:
            // its cursor, or the state its failure left, is not this call's to close.
            if (IsBesideTask())
            {
                ORLEK_THROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR,
                                                    MSG_KEY("FuncSeqErr")));
            }
            return ApplyNext(m_state->SQLCloseCursor());
        },
        EntrySteps{"GetConnectionLock_SQLCloseCursor", nullptr, "FreeConnectionLock_SQLCloseCursor", true,
                   nullptr});
}

SQLRETURN Statement::SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_field, SQLPOINTER out_text,
                                      SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length,
                                      SQLLEN* out_number)
{
    return RunEntry("SQLColAttributeW", Section::CANCELABLE, ConnectionLock::NONE,
                    [&]()
                    {
                        LogFieldIdentifier(m_log, in_field);
                        return ApplyResult(m_state->SQLColAttributeW(
                            in_column, in_field, out_text, in_bufferLength, out_length,
                            reinterpret_cast<std::int64_t*>(out_number)));
                    });
}

SQLRETURN Statement::SQLDescribeColW(SQLUSMALLINT in_column, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType,
                                     SQLULEN* out_columnSize, SQLSMALLINT* out_decimalDigits,
                                     SQLSMALLINT* out_nullable)
{
    return RunEntry("SQLDescribeColW", Section::CANCELABLE, ConnectionLock::NONE,
                    [&]()
                    {
                        m_state->SQLDescribeColW(in_column, out_name, in_bufferLength, out_nameLength,
                                                 out_dataType,
                                                 reinterpret_cast<std::uint64_t*>(out_columnSize),
                                                 out_decimalDigits, out_nullable);
                        return WarningFlag();
                    });
}

SQLRETURN Statement::SQLDescribeParam(SQLUSMALLINT in_parameter, SQLSMALLINT* out_dataType, SQLULEN* out_size,
                                      SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable)
{
    return RunEntry("SQLDescribeParam", Section::CANCELABLE, ConnectionLock::NONE,
                    [&]()
                    {
                        m_state->SQLDescribeParam(in_parameter, out_dataType,
                                                  reinterpret_cast<std::uint64_t*>(out_size),
                                                  out_decimalDigits, out_nullable);
                        if ((nullptr != out_size) && (0 == *out_size))
                        {
                            // The data source may know better what a parameter of unknown size holds.
                            Driver* driver = Driver::GetDriver();
                            ORLEK_ASSERT(nullptr != driver);
                            DSI::ODBCSemantics* semantics = driver->GetSemantics();
                            ORLEK_ASSERT(nullptr != semantics);
                            semantics->OnSqlDescribeParamReturnsZeroSize(&GetDSIStatement());
                        }
                        return WarningFlag();
                    });
}

SQLRETURN Statement::EndTransaction(SQLSMALLINT in_completionType, bool in_isCursorClosing)
{
    // A commit or rollback keeps the records the statement already holds.
    Support::CriticalSectionLock statementLock(m_statementLock);
    RunningEntry running(m_runningEntries);
    return RunInSection(
        "EndTransaction", Section::NON_CANCELABLE, false,
        [&]() { return ApplyResult(m_state->EndTransaction(in_completionType, in_isCursorClosing)); });
}

SQLRETURN Statement::SQLExtendedFetch(SQLUSMALLINT in_orientation, SQLLEN in_offset, SQLULEN* out_rowCount,
                                      SQLUSMALLINT* out_rowStatus)
{
    return RunEntry(
        "SQLExtendedFetch", Section::CANCELABLE, ConnectionLock::NONE,
        [&]()
        {
            return ApplyResult(m_state->SQLExtendedFetch(
                in_orientation, in_offset, reinterpret_cast<std::uint64_t*>(out_rowCount), out_rowStatus));
        });
}

SQLRETURN Statement::SQLFetch()
{
    return RunEntry("SQLFetch", Section::CANCELABLE, ConnectionLock::NONE,
                    [&]() { return ApplyResult(m_state->SQLFetch()); });
}

SQLRETURN Statement::SQLFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset)
{
    return RunEntry("SQLFetchScroll", Section::CANCELABLE, ConnectionLock::NONE,
                    [&]() { return ApplyResult(m_state->SQLFetchScroll(in_orientation, in_offset)); });
}

SQLRETURN Statement::SQLFreeStmt(SQLUSMALLINT in_option)
{
    return RunEntry(
        "SQLFreeStmt", Section::NON_CANCELABLE, ConnectionLock::TAKEN_BRIEFLY,
        [&]() { return ApplyNext(m_state->SQLFreeStmt(in_option)); },
        EntrySteps{"GetConnectionLock_SQLFreeStmt", nullptr, "FreeConnectionLock_SQLFreeStmt", false,
                   nullptr});
}

SQLRETURN Statement::SQLGetCursorNameW(SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                       SQLSMALLINT* out_length)
{
    return RunEntry("SQLGetCursorNameW", Section::NON_CANCELABLE, ConnectionLock::NONE,
                    [&]()
                    {
                        m_state->SQLGetCursorNameW(out_name, in_bufferLength, out_length);
                        return WarningFlag();
                    });
}

SQLRETURN Statement::SQLGetData(SQLUSMALLINT in_column, SQLSMALLINT in_cType, SQLPOINTER out_value,
                                SQLLEN in_bufferLength, SQLLEN* out_lengthOrIndicator)
{
    return RunEntry("SQLGetData", Section::CANCELABLE, ConnectionLock::NONE,
                    [&]()
                    {
                        try
                        {
                            return ApplyResult(
                                m_state->SQLGetData(in_column, in_cType, out_value, in_bufferLength,
                                                    reinterpret_cast<std::int64_t*>(out_lengthOrIndicator)));
                        }
                        catch (const NoDataException&)
                        {
                            // The column's value was already returned whole: no record, no change of state.
                            return static_cast<SQLRETURN>(SQL_NO_DATA);
                        }
                    });
}

SQLRETURN Statement::SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                     SQLINTEGER in_bufferLength, SQLINTEGER* out_length)
{
    return RunEntry("SQLGetStmtAttrW", Section::NON_CANCELABLE, ConnectionLock::NONE,
                    [&]()
                    {
                        LogAttribute(m_log, "SQLGetStmtAttrW", in_attribute);
                        m_state->SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_length);
                        return WarningFlag();
                    });
}

// An execution runs inside its connection's frame, which holds the
// connection lock and reports the lock's step points around this entry's.
SQLRETURN Statement::SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_length)
{
    return RunEntry(
        "SQLExecDirectW", Section::CANCELABLE, ConnectionLock::HELD_BY_CONNECTION,
        [&]()
        {
            if ((in_length <= 0) && (SQL_NTS != in_length))
            {
                ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH,
                                                    Support::ODBC_ERROR, MSG_KEY("InvalidStrOrBuffLen")));
            }
            return ApplyResult(m_state->SQLExecDirectW(in_text, in_length));
        },
        EntrySteps{nullptr, "SetCancelable_SQLExecDirect", nullptr, false, nullptr});
}

SQLRETURN Statement::SQLExecute()
{
    return RunEntry(
        "SQLExecute", Section::CANCELABLE, ConnectionLock::HELD_BY_CONNECTION, [&]() { return ApplyResult(m_state->SQLExecute()); },
        EntrySteps{nullptr, "SetCancelable_SQLExecute", nullptr, false, nullptr});
}

SQLRETURN Statement::ExecuteCatalogFunction(CatalogFunctionId in_id,
                                            const std::vector<Support::Variant>& in_arguments)
{
    return RunEntry("ExecuteCatalogFunction", Section::CANCELABLE, ConnectionLock::HELD_BY_CONNECTION,
                    [&]() { return ApplyResult(m_state->ExecuteCatalogFunction(in_id, in_arguments)); });
}

SQLRETURN Statement::SQLMoreResults()
{
    return RunEntry(
        "SQLMoreResults", Section::CANCELABLE, ConnectionLock::TAKEN, [&]() { return ApplyResult(m_state->SQLMoreResults()); },
        EntrySteps{"GetConnectionLock_SQLMoreResults", nullptr, "FreeConnectionLock_SQLMoreResults", true,
                   nullptr});
}

SQLRETURN Statement::SQLNumParams(SQLSMALLINT* out_count)
{
    return RunEntry("SQLNumParams", Section::CANCELABLE, ConnectionLock::NONE,
                    [&]()
                    {
                        m_state->SQLNumParams(out_count);
                        return WarningFlag();
                    });
}

SQLRETURN Statement::SQLNumResultCols(SQLSMALLINT* out_count)
{
    return RunEntry("SQLNumResultCols", Section::CANCELABLE, ConnectionLock::NONE,
                    [&]()
                    {
                        m_state->SQLNumResultCols(out_count);
                        return WarningFlag();
                    });
}

SQLRETURN Statement::SQLParamData(SQLPOINTER* out_value)
{
    return RunEntry("SQLParamData", Section::CANCELABLE, ConnectionLock::TAKEN,
                    [&]() { return ApplyResult(m_state->SQLParamData(out_value)); });
}

SQLRETURN Statement::SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_length)
{
    return RunEntry(
        "SQLPrepareW", Section::CANCELABLE, ConnectionLock::TAKEN,
        [&]() { return ApplyResult(m_state->SQLPrepareW(in_text, in_length)); },
        EntrySteps{"GetConnectionLock_SQLPrepare", nullptr, "FreeConnectionLock_SQLPrepare", true, nullptr});
}

SQLRETURN Statement::SQLRowCount(SQLLEN* out_rowCount)
{
    return RunEntry(
        "SQLRowCount", Section::NON_CANCELABLE, ConnectionLock::NONE,
        [&]()
        {
            m_state->SQLRowCount(reinterpret_cast<std::int64_t*>(out_rowCount));
            return WarningFlag();
        },
        EntrySteps{nullptr, nullptr, nullptr, false, "LeftSection_SQLRowCount"});
}

SQLRETURN Statement::SQLPutData(SQLPOINTER in_data, SQLLEN in_lengthOrIndicator)
{
    return RunEntry("SQLPutData", Section::CANCELABLE, ConnectionLock::TAKEN,
                    [&]() { return ApplyResult(m_state->SQLPutData(in_data, in_lengthOrIndicator)); });
}

SQLRETURN Statement::SQLSetCursorNameW(SQLWCHAR* in_name, SQLSMALLINT in_length)
{
    return RunEntry("SQLSetCursorNameW", Section::NON_CANCELABLE, ConnectionLock::NONE,
                    [&]()
                    {
                        m_state->SQLSetCursorNameW(in_name, in_length);
                        return WarningFlag();
                    });
}

SQLRETURN Statement::SQLSetPos(SQLSETPOSIROW in_row, SQLUSMALLINT in_operation, SQLUSMALLINT in_lockType)
{
    return RunEntry("SQLSetPos", Section::CANCELABLE, ConnectionLock::NONE,
                    [&]() { return ApplyResult(m_state->SQLSetPos(in_row, in_operation, in_lockType)); });
}

void Statement::TakeConnectionExecutionMode(bool in_isAsync)
{
    Support::CriticalSectionLock statementLock(m_statementLock);
    RunningEntry running(m_runningEntries);
    try
    {
        m_state->SQLSetStmtAttrW(SQL_ATTR_ASYNC_ENABLE,
                                 reinterpret_cast<SQLPOINTER>(in_isAsync ? SQL_ASYNC_ENABLE_ON : SQL_ASYNC_ENABLE_OFF), 0);
    }
    catch (const Support::ErrorException& e)
    {
        LogErrorSwallowing(m_log, CLASS_NAME, "TakeConnectionExecutionMode", e);
    }
}

SQLRETURN Statement::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_length)
{
    return RunEntry("SQLSetStmtAttrW", Section::NON_CANCELABLE, ConnectionLock::NONE,
                    [&]()
                    {
                        LogAttribute(m_log, "SQLSetStmtAttrW", in_attribute);
                        m_state->SQLSetStmtAttrW(in_attribute, in_value, in_length);
                        return WarningFlag();
                    });
}

}  // namespace ODBC
}  // namespace Orlek
