// What the handle fuzzer allows each call to answer, given what its model knew of the call: kept apart from
// the calls themselves, so that a table of wrong answers shows each rule firing.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace HandleFuzz
{

enum class CallKind
{
    ALLOCATE,
    CONNECT,
    EXECUTE,
    FETCH,
    NEED_DATA,
    COPY_DESC,
    DESC_FIELD,
    STMT_ATTR,
    SET_APP_DESC,
    CONN_ATTR,
    END_TRAN,
    ENV_ATTR,
    DIAGNOSTICS,
    CANCEL,
    STMT_OPTION,
    CLOSE,
    FREE_IMPLICIT_DESC,
    FREE_STMT,
    FREE_DESC,
    DISCONNECT,
    FREE_DBC,
    FREE_ENV,
    CURSOR_NAME,
    // SQLBindParameter, SQLBindCol.
    BIND,
    COUNT
};

inline const char* KindName(CallKind in_kind)
{
    static const char* const NAMES[static_cast<int>(CallKind::COUNT)] = {
        "allocate", "connect",    "execute",     "fetch",        "need data",          "copy desc",
        "desc field", "stmt attr", "set app desc", "conn attr",  "end tran",           "env attr",
        "diagnostics", "cancel",  "stmt option", "close",        "free implicit desc", "free stmt",
        "free desc",  "disconnect", "free dbc",  "free env",     "cursor name",        "bind"};
    return NAMES[static_cast<int>(in_kind)];
}

// The states a call of each kind may answer SQL_ERROR with (its first record), whatever its handles'
// state; a state the driver gives for a cause the fuzzer never makes is not listed. A refusal (HY010) is
// in no row: what made it is judged on its own (RefusalCause).
inline const std::vector<std::string>& AllowedStates(CallKind in_kind)
{
    // A cancelled call answers HY008 (judged on its own: only while a cancel was made).
    static const std::vector<std::string> TABLE[static_cast<int>(CallKind::COUNT)] = {
        // ALLOCATE: a statement on an unconnected connection.
        {"08003"},
        // CONNECT: already connected (08002), an interrupted connect.
        {"08002", "HY008"},
        // EXECUTE: a descriptor count or type another thread set (07002, HY003, HY004, HY090, HY021), a
        // cursor still open (24000), the ARD's array size another thread set (HYC00).
        {"HY008", "24000", "07002", "07006", "HY003", "HY004", "HY009", "HY021", "HY090", "HYC00", "HY024"},
        // FETCH: no cursor (24000), a type another thread set in the ARD (07006, HY003, HY004), a cursor
        // that another thread's fetch moved past its last row (HY109).
        {"HY008", "24000", "07006", "07009", "HY003", "HY004", "HY009", "HY090", "HY106", "HY109", "HYC00"},
        // NEED_DATA: a bound parameter another thread changed.
        {"HY008", "07002", "07006", "HY003", "HY004", "HY009", "HY021", "HY090", "22001", "HYC00"},
        // COPY_DESC: into an IRD (HY016), from an IRD with no results (HY007), a field another thread set.
        {"HY016", "HY007", "HY021", "HY091", "HY092", "07009"},
        // DESC_FIELD: a record beyond the count (07009), an IRD's field (HY016), a count's bound.
        {"07009", "HY016", "HY021", "HY090", "HY091", "HY092", "HY007"},
        // STMT_ATTR
        {"HY024", "HY092", "HYC00", "HY011", "01S02"},
        // SET_APP_DESC: a descriptor of another connection, an implicit one (HY017), a freed one (HY024).
        {"HY017", "HY024", "HY092"},
        // CONN_ATTR: a setting refused on this connection's state (HY011), not supported (HYC00).
        {"HY011", "HY024", "HY092", "HYC00", "08003", "HY008"},
        // END_TRAN: no connection (08003), not supported (HYC00).
        {"08003", "HYC00", "25000", "HY008"},
        // ENV_ATTR: the version once connections exist (HY011, or the refusal).
        {"HY011", "HY024", "HY092", "HYC00"},
        // DIAGNOSTICS answer no SQL_ERROR with records of their own.
        {},
        // CANCEL
        {"HY018"},
        // STMT_OPTION (SQL_UNBIND, SQL_RESET_PARAMS, SQLCloseCursor)
        {"24000"},
        // CLOSE (SQL_CLOSE) goes through or is refused.
        {},
        // FREE_IMPLICIT_DESC
        {"HY017"},
        // FREE_STMT, FREE_DESC
        {},
        {},
        // DISCONNECT: not connected (08003), a transaction open (25000).
        {"08003", "25000"},
        // FREE_DBC, FREE_ENV: refused only.
        {},
        {},
        // CURSOR_NAME: a name another statement of the connection holds (3C000), a cursor open (24000).
        {"3C000", "24000", "HY009", "HY090"},
        // BIND: a record beyond the bound (07009), a type or length refused.
        {"07009", "HY003", "HY004", "HY009", "HY090", "HY104", "HY105", "HYC00"},
    };
    return TABLE[static_cast<int>(in_kind)];
}

// Whether a call of in_kind may be refused (HY010) for a state of its handle that calls which ended
// left, and that the model does not follow: a fetch on a statement never executed, SQLParamData and
// SQLPutData outside need data (a cancel or a refused step ended it), the version of an environment
// that has connections, the free of a connection still connected or of an environment with connections
// (an execute only by SQLExecute: Observation::m_isExecuteOfPrepared). No teardown of a statement or
// descriptor, no binding and no attribute has such a state.
inline bool IsRefusedByState(CallKind in_kind)
{
    switch (in_kind)
    {
        case CallKind::FETCH:
        case CallKind::NEED_DATA:
        case CallKind::ENV_ATTR:
        case CallKind::FREE_DBC:
        case CallKind::FREE_ENV:
            return true;
        default:
            return false;
    }
}

// The return codes a call of each kind may answer. Every kind may answer SQL_INVALID_HANDLE (judged on its
// own) and SQL_ERROR; SQL_NO_DATA, SQL_NEED_DATA and SQL_STILL_EXECUTING only where the call can mean them
// (the fuzzer polls every asynchronous run to its end, so no answer it judges is SQL_STILL_EXECUTING).
inline const std::vector<SQLRETURN>& AllowedReturns(CallKind in_kind)
{
    static const std::vector<SQLRETURN> PLAIN{SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_ERROR, SQL_INVALID_HANDLE};
    // An execute of a statement whose parameter another thread bound at execution asks for its data; one
    // of a statement that counts no rows (the fake's latched statement) answers SQL_NO_DATA.
    static const std::vector<SQLRETURN> EXECUTES{SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_ERROR, SQL_INVALID_HANDLE,
                                                 SQL_NEED_DATA, SQL_NO_DATA};
    // A fetch past the last row, SQLGetData of a column read to its end.
    static const std::vector<SQLRETURN> FETCHES{SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_ERROR, SQL_INVALID_HANDLE,
                                                SQL_NO_DATA};
    // SQLParamData asks for the next parameter.
    static const std::vector<SQLRETURN> NEED_DATA{SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_ERROR, SQL_INVALID_HANDLE,
                                                  SQL_NEED_DATA};
    // SQLGetDescField of a record beyond the count, a diagnostic record that is not there.
    static const std::vector<SQLRETURN> READS{SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_ERROR, SQL_INVALID_HANDLE,
                                              SQL_NO_DATA};
    // A free has nothing to warn of: it goes through or is refused.
    static const std::vector<SQLRETURN> FREES{SQL_SUCCESS, SQL_ERROR, SQL_INVALID_HANDLE};
    switch (in_kind)
    {
        case CallKind::EXECUTE: return EXECUTES;
        case CallKind::FETCH: return FETCHES;
        case CallKind::NEED_DATA: return NEED_DATA;
        case CallKind::DESC_FIELD:
        case CallKind::DIAGNOSTICS: return READS;
        case CallKind::FREE_IMPLICIT_DESC:
        case CallKind::FREE_STMT:
        case CallKind::FREE_DESC:
        case CallKind::FREE_DBC:
        case CallKind::FREE_ENV: return FREES;
        default: return PLAIN;
    }
}

// Whether some call of the fuzzer may leave a record of in_state: a state of a kind's table, a cancel's
// HY008, a refusal, a query timeout's HYT00, or a warning (of a call that answered SQL_SUCCESS_WITH_INFO).
inline bool IsAnyCallsState(const std::string& in_state)
{
    if (("HY008" == in_state) || ("HY010" == in_state) || ("HYT00" == in_state) || (0 == in_state.rfind("01", 0)))
    {
        return true;
    }
    for (int kind = 0; kind < static_cast<int>(CallKind::COUNT); ++kind)
    {
        const std::vector<std::string>& allowed = AllowedStates(static_cast<CallKind>(kind));
        if (std::find(allowed.begin(), allowed.end(), in_state) != allowed.end())
        {
            return true;
        }
    }
    return false;
}

inline bool IsValidReturn(SQLRETURN in_result)
{
    switch (in_result)
    {
        case SQL_SUCCESS:
        case SQL_SUCCESS_WITH_INFO:
        case SQL_ERROR:
        case SQL_INVALID_HANDLE:
        case SQL_NO_DATA:
        case SQL_STILL_EXECUTING:
        case SQL_NEED_DATA:
            return true;
        default:
            return false;
    }
}

// What the model knew of one call once it ended.
struct Observation
{
    CallKind m_kind = CallKind::STMT_ATTR;
    SQLRETURN m_result = SQL_SUCCESS;
    // The records of the handle the call posts on (its own handle), read after it answered SQL_ERROR or
    // SQL_SUCCESS_WITH_INFO (empty: none), and the reads' answer:
    // the first's (SQL_NO_DATA when there was none to read), or SQL_INVALID_HANDLE when a later read
    // found the handle gone and left them cut short.
    std::vector<std::string> m_states;
    SQLRETURN m_recordsRead = SQL_SUCCESS;
    // A handle the call named was freed with success before it began (or never was).
    bool m_isHandleGone = false;
    // A descriptor it took as a value was freed before it began.
    bool m_isValueGone = false;
    // A teardown of its own handle that went through overlapped the call: it may have ended it.
    bool m_isEndedDuring = false;
    // One of the other handles it named (a descriptor it took as a value, a copy's source) was ended by a
    // teardown that went through while it ran: the call may answer as on a freed one, SQL_INVALID_HANDLE
    // or its kind's refusal of the value, but with its own record still.
    bool m_isOtherEndedDuring = false;
    // Another call on its handle overlapped it: that call's records may come before its own.
    bool m_isShared = false;
    // Another call on its handle may have cleared its records before they were read: a cancel that came
    // after it returned (a cancel that finds no call under way is a call of its own there) or, when the
    // driver numbers no exits and clears, one still under way when it returned, or a teardown of a child.
    // Its records may then be none, or another's.
    bool m_isClearable = false;
    // The driver's numbers, in one sequence, when it has a witness: the call's exit from the driver (0:
    // not numbered), and the latest clear of the records read after it, numbered before the read ended
    // (0: none). A clear numbered after the exit is a later call's and may have taken its records; one
    // numbered before it came while the call was still in the driver, and takes nothing of its own.
    std::uint64_t m_exitNumber = 0;
    std::uint64_t m_clearNumber = 0;
    // For a report: the thread that made that clear.
    std::string m_clearBy;
    // A cancel on its handle (on its connection, for a connect) was made while it ran, or while the run
    // it fetches from ran.
    bool m_isCancelDuring = false;
    // A cancel reached its run while the run could not end by itself (a latched run that no release
    // could open before the cancel returned): the run must end with HY008.
    bool m_isCancelReachingRun = false;
    // Refused (HY010) after a run began on its statement: the records before its own may be the run's and
    // those of other calls refused beside it.
    bool m_isBesideRun = false;
    // A run's end, taken by a poll that no other call of the run shares: its records come first.
    bool m_isRunEnd = false;
    // The run went on past its bound after a cancel that reached it (a cancel lost).
    bool m_isCancelLost = false;
    // A cancel made in need data returned, with nothing since that could start need data again: the
    // call (a SQLPutData) finds need data ended.
    bool m_isNeedDataEnded = false;
    // Another cancel was made while that call itself ran (m_isCancelDuring counts those made while the
    // calls that overlapped it ran, too): it may end that call with HY008.
    bool m_isCancelWhileItRan = false;
    // What may refuse it (HY010), as the model saw it. Another call overlapped it on its handle, or on a
    // handle its teardown deletes (a statement's implicit descriptors): a run, a call waiting for one, or
    // a teardown meets it there. Unlike m_isShared, only calls that ran while it ran.
    bool m_isCallBeside = false;
    // A teardown that deletes or resets its handle (its own, its statement's, its connection's) was under
    // way while it ran: its marks refuse the calls that meet them.
    bool m_isTeardownDuring = false;
    // The handles whose state refuses it were busy while it ran: for a descriptor, a call on a statement
    // that may use it (its own statement's, for an implicit one; any of its connection's, for an explicit
    // one: need data there refuses a change, a run a copy from its IRD or IPD); for a connection or an
    // environment, a call on a statement or connection of its own.
    bool m_isUserBusy = false;
    // Of those calls, one that refuses the kinds a synchronous call of a sibling statement does not: an
    // asynchronous run under way, or need data (which the model does not tell from another call of the
    // statement). An allocation of a statement and a get of a connection attribute wait for a sibling's run
    // instead, and a descriptor's field is refused only beside such a run or need data of a statement that uses it.
    bool m_isUserRunPending = false;
    // Its statement (for a descriptor or a connection, one that may use it or is its own) was left
    // waiting while it ran by a call that ended: need data that no cancel ended, an asynchronous run whose
    // poll was refused and that no poll took the end of since.
    bool m_isStateLeft = false;
    // For an execute: its statement counts rows (an UPDATE) instead of answering them, and may find none
    // (SQL_NO_DATA).
    bool m_isRowCount = false;
    // For an execute: by SQLExecute, which finds the statement unprepared when another thread's execute
    // came between its SQLPrepare and it.
    bool m_isExecuteOfPrepared = false;
    // For an execute on a statement that may have held a query timeout as it began: the timeout may end a
    // run the data source holds, or the call's wait for its turn behind another thread's run (HYT00), even
    // after a cancel reached it.
    bool m_mayTimeOut = false;
    // A statement of its connection held a query timeout that was not zero at some time before its records
    // were read: a run there may have ended at that timeout, and its HYT00 be read before this call's own
    // record. Without one no call on these handles answers HYT00.
    bool m_mayRunTimeOut = false;
    // The model knows its handle out of every state by which the driver refuses a call of its kind (a get
    // of an environment attribute, which no state refuses): no such state excuses its refusal.
    bool m_isStateKnownReady = false;
    // For a diagnostics call: the text it read was cut short by its buffer (the length it answered is at
    // least the buffer's), which SQL_SUCCESS_WITH_INFO tells.
    bool m_isTextCutShort = false;
};

// What made a refusal (HY010) legitimate, as a short text for a report; empty when nothing did. Calls
// on the same handle or on the handles that refuse it, a teardown that meets it, a state left by a call
// that ended, or, for the few kinds whose function the driver refuses by such a state, that state.
inline std::string RefusalCause(const Observation& in_call)
{
    // A cancel runs as usual beside any call and any teardown's marks: nothing refuses it.
    if (CallKind::CANCEL == in_call.m_kind)
    {
        return std::string();
    }
    if (in_call.m_isCallBeside)
    {
        return "a call beside it on its handle";
    }
    if (in_call.m_isTeardownDuring)
    {
        return "a teardown of its handle";
    }
    if (in_call.m_isStateLeft)
    {
        return "a state left waiting";
    }
    switch (in_call.m_kind)
    {
        // A teardown of a statement refuses only for a call of its own statement or of a handle it deletes;
        // a binding or a statement attribute gives way to a teardown of its statement, and need data of
        // its own statement refuses it.
        case CallKind::FREE_STMT:
        case CallKind::CLOSE:
        case CallKind::STMT_ATTR:
        case CallKind::SET_APP_DESC:
        case CallKind::STMT_OPTION:
        case CallKind::CURSOR_NAME:
        case CallKind::BIND:
            return std::string();
        default:
            break;
    }
    // A sibling statement's synchronous call refuses none of these: they wait for it, or go through.
    const bool isRefusedByRunOnly = (CallKind::ALLOCATE == in_call.m_kind) || (CallKind::CONN_ATTR == in_call.m_kind) ||
                                    (CallKind::DESC_FIELD == in_call.m_kind);
    if (isRefusedByRunOnly ? in_call.m_isUserRunPending : in_call.m_isUserBusy)
    {
        return "a call on a handle that uses it";
    }
    const bool isByState = (IsRefusedByState(in_call.m_kind) && !in_call.m_isStateKnownReady) ||
                           ((CallKind::EXECUTE == in_call.m_kind) && in_call.m_isExecuteOfPrepared);
    return isByState ? "its handle's state" : std::string();
}

inline std::string Joined(const std::vector<std::string>& in_states)
{
    std::string text;
    for (const std::string& state : in_states)
    {
        text += (text.empty() ? "" : ",") + state;
    }
    return text.empty() ? "(no record)" : text;
}

inline std::string ResultName(SQLRETURN in_result)
{
    switch (in_result)
    {
        case SQL_SUCCESS: return "SQL_SUCCESS";
        case SQL_SUCCESS_WITH_INFO: return "SQL_SUCCESS_WITH_INFO";
        case SQL_ERROR: return "SQL_ERROR";
        case SQL_INVALID_HANDLE: return "SQL_INVALID_HANDLE";
        case SQL_NO_DATA: return "SQL_NO_DATA";
        case SQL_STILL_EXECUTING: return "SQL_STILL_EXECUTING";
        case SQL_NEED_DATA: return "SQL_NEED_DATA";
        default: return std::to_string(in_result);
    }
}

// The rules an answer broke, each a line of the finding (none when the answer is allowed). The names in
// brackets are the rules', for a report and for the table that shows each firing.
inline std::vector<std::string> Judge(const Observation& in_call)
{
    std::vector<std::string> broken;
    const std::string answer = ResultName(in_call.m_result) +
                               ((SQL_ERROR == in_call.m_result) ? " " + Joined(in_call.m_states) : std::string());
    if (!IsValidReturn(in_call.m_result))
    {
        broken.push_back("[return] answered " + answer + ", no SQLRETURN");
        return broken;
    }
    if (in_call.m_isHandleGone)
    {
        if (SQL_INVALID_HANDLE != in_call.m_result)
        {
            broken.push_back("[gone] on a freed handle answered " + answer + " instead of SQL_INVALID_HANDLE");
        }
        return broken;
    }
    if (in_call.m_isValueGone && SQL_SUCCEEDED(in_call.m_result))
    {
        broken.push_back("[gone-value] took a freed descriptor (answered " + answer + ")");
    }
    if ((SQL_INVALID_HANDLE == in_call.m_result) && !in_call.m_isEndedDuring &&
        !in_call.m_isOtherEndedDuring && !in_call.m_isValueGone)
    {
        broken.push_back("[live] answered SQL_INVALID_HANDLE on handles that no successful free ended");
    }
    const bool hasRecords = (SQL_ERROR == in_call.m_result) || (SQL_SUCCESS_WITH_INFO == in_call.m_result);
    if (hasRecords && (SQL_INVALID_HANDLE == in_call.m_recordsRead) && !in_call.m_isEndedDuring)
    {
        broken.push_back("[live] its records, read after it, answered SQL_INVALID_HANDLE on a handle that no "
                         "successful free ended");
    }
    const std::vector<SQLRETURN>& returns = AllowedReturns(in_call.m_kind);
    if (std::find(returns.begin(), returns.end(), in_call.m_result) == returns.end())
    {
        broken.push_back("[return-kind] a " + std::string(KindName(in_call.m_kind)) + " answered " + answer);
    }
    // Records that could not be read say nothing of the call.
    const bool isRead = (SQL_SUCCESS == in_call.m_recordsRead) || (SQL_NO_DATA == in_call.m_recordsRead);
    const std::vector<std::string>& states = in_call.m_states;
    auto has = [&states](const std::string& in_state)
    { return std::find(states.begin(), states.end(), in_state) != states.end(); };
    const bool hasCancelState = has("HY008");
    // Its records as they were left: read, and no teardown or other call after its return may have taken
    // them since.
    const bool isClearedAfterExit = (0 != in_call.m_exitNumber) && (in_call.m_clearNumber > in_call.m_exitNumber);
    const bool isClearable = in_call.m_isClearable || isClearedAfterExit;
    const bool isShared = in_call.m_isShared || isClearable;
    // A call after it may have replaced its records with its own, cancelled after this one returned.
    if ((SQL_ERROR == in_call.m_result) && hasCancelState && !in_call.m_isCancelDuring && !isClearable)
    {
        broken.push_back("[cancel-made] answered " + answer + " with no cancel made while it ran");
    }
    if (in_call.m_isCancelLost)
    {
        broken.push_back("[cancel-lost] its run went on past its bound after a cancel that came once it had entered");
    }
    // Once the cancel ended the run, a free may delete the statement before the poll takes the end.
    const bool isFreedAfterItsEnd = in_call.m_isEndedDuring && (SQL_INVALID_HANDLE == in_call.m_result);
    if (in_call.m_isNeedDataEnded && (SQL_ERROR != in_call.m_result) && (SQL_INVALID_HANDLE != in_call.m_result))
    {
        broken.push_back("[need-data-end] a cancel in need data returned, and the call after it answered " + answer +
                         ": need data went on");
    }
    if (in_call.m_isCancelReachingRun && !isFreedAfterItsEnd && (SQL_ERROR != in_call.m_result))
    {
        broken.push_back("[cancel-reached] a cancel reached its run, which answered " + answer + ", not HY008");
    }
    // SQL_NO_DATA from an execute says a count found no row: a statement that answers rows has none to
    // count.
    if ((CallKind::EXECUTE == in_call.m_kind) && (SQL_NO_DATA == in_call.m_result) && !in_call.m_isRowCount)
    {
        broken.push_back("[no-data] an execute of a statement that answers rows answered SQL_NO_DATA");
    }
    // What made a refusal legitimate (empty: nothing did).
    const std::string refusalCause = RefusalCause(in_call);
    if ((SQL_ERROR == in_call.m_result) && isRead && !in_call.m_isEndedDuring && !isClearable)
    {
        // Its own record: after a cancel in need data, HY010; after a cancel that reached its run, HY008;
        // refused beside a run, HY010; otherwise one of its kind's states (HY008 only for the kinds a
        // cancel ends, which [cancel-made] judges: a teardown's HY008 is another call's). Records of
        // calls that overlapped it, or of the run it was refused beside, may come before it, never in
        // its place.
        const std::vector<std::string>& allowed = AllowedStates(in_call.m_kind);
        const bool isBesideRun = in_call.m_isBesideRun && !in_call.m_isNeedDataEnded && !in_call.m_isCancelReachingRun;
        auto isOwn = [&](const std::string& in_state)
        {
            if ("HY010" == in_state)
            {
                // SQLPutData finds need data ended; any other refusal by what made it.
                return in_call.m_isNeedDataEnded || (!in_call.m_isCancelReachingRun && !refusalCause.empty());
            }
            if ("HYT00" == in_state)
            {
                // Only a run that a query timeout may end.
                return (CallKind::EXECUTE == in_call.m_kind) && in_call.m_mayTimeOut;
            }
            if (in_call.m_isNeedDataEnded || isBesideRun)
            {
                // A cancel made while the call after need data ran may end that call itself.
                return in_call.m_isNeedDataEnded && in_call.m_isCancelWhileItRan && ("HY008" == in_state);
            }
            if (in_call.m_isCancelReachingRun)
            {
                return "HY008" == in_state;
            }
            return std::find(allowed.begin(), allowed.end(), in_state) != allowed.end();
        };
        const bool isRefusalUnexplained =
            has("HY010") && refusalCause.empty() && !in_call.m_isNeedDataEnded && !in_call.m_isCancelReachingRun;
        const std::string rule = in_call.m_isNeedDataEnded       ? "[need-data-end]"
                                 : in_call.m_isCancelReachingRun ? "[cancel-reached]"
                                 : states.empty()                ? "[record]"
                                 : isRefusalUnexplained          ? "[refusal]"
                                                                 : "[state]";
        // A refusal that nothing made: no call beside it, no teardown, no state left.
        const std::string unexplained =
            isRefusalUnexplained ? " (HY010 with no call beside it, no teardown of its handle and no state left)"
                                 : std::string();
        const bool isOwnFirst = !states.empty() && isOwn(states.front());
        const bool hasOwn = std::any_of(states.begin(), states.end(), isOwn);
        if (isShared && !hasOwn)
        {
            // Another call overlapped it and left it no record of its own, though none cleared them after it
            // returned (after its exit from the driver, when numbered): that call's clear or post replaced its
            // records while it still ran.
            broken.push_back("[record-lost] answered SQL_ERROR with " + Joined(states) + ": none is its own (" + rule +
                             "), and only a call that overlapped it took them" +
                             ((0 != in_call.m_exitNumber)
                                  ? " (latest clear " + std::to_string(in_call.m_clearNumber) +
                                        (in_call.m_clearBy.empty() ? std::string() : " on " + in_call.m_clearBy) +
                                        ", its exit " + std::to_string(in_call.m_exitNumber) + ")"
                                  : std::string()));
        }
        else if (!isShared && !isBesideRun && !isOwnFirst)
        {
            broken.push_back(rule + " answered SQL_ERROR with " + Joined(states) + ": " +
                             (states.empty() ? std::string("no record") : states.front()) + " is not its own" +
                             unexplained);
        }
        else if (!hasOwn)
        {
            broken.push_back(rule + " answered SQL_ERROR with " + Joined(states) + ": none is its own" + unexplained);
        }
    }
    if ((SQL_ERROR == in_call.m_result) && (in_call.m_isRunEnd || !isShared) && hasCancelState &&
        in_call.m_isCancelDuring && (states.front() != "HY008"))
    {
        broken.push_back("[cancel-first] the cancelled run's end answered " + Joined(states) +
                         ": another record before its HY008");
    }
    // The diagnostics functions answer SQL_SUCCESS_WITH_INFO only for a text they cut short (01004, which
    // they post nowhere): the handle's records say nothing of it.
    if ((CallKind::DIAGNOSTICS == in_call.m_kind) && (SQL_SUCCESS_WITH_INFO == in_call.m_result) &&
        !in_call.m_isTextCutShort)
    {
        broken.push_back("[warning] a diagnostics call answered SQL_SUCCESS_WITH_INFO with no text cut short");
    }
    // A warning is its own record, as an error's is.
    if ((SQL_SUCCESS_WITH_INFO == in_call.m_result) && isRead && !in_call.m_isEndedDuring && !isClearable &&
        (CallKind::DIAGNOSTICS != in_call.m_kind) &&
        std::none_of(states.begin(), states.end(),
                     [](const std::string& in_state) { return 0 == in_state.rfind("01", 0); }))
    {
        broken.push_back("[warning] answered SQL_SUCCESS_WITH_INFO with " + Joined(states) +
                         ": no warning (01xxx)");
    }
    // Whoever posted them, the records read are those of calls the fuzzer makes: even a call whose own
    // record another call may have taken reads none that no call may leave, and a query timeout's only
    // where a statement held one.
    if (broken.empty() && hasRecords && isRead && has("HYT00") && !in_call.m_mayTimeOut && !in_call.m_mayRunTimeOut)
    {
        broken.push_back("[timeout] answered " + ResultName(in_call.m_result) + " with " + Joined(states) +
                         ": HYT00 where no statement held a query timeout");
    }
    if (broken.empty() && hasRecords && isRead)
    {
        const auto foreign =
            std::find_if(states.begin(), states.end(),
                         [](const std::string& in_state) { return !IsAnyCallsState(in_state); });
        if (foreign != states.end())
        {
            broken.push_back("[state] answered " + ResultName(in_call.m_result) + " with " + Joined(states) +
                             ": " + *foreign + " is no call's state");
        }
    }
    return broken;
}

// One set of a value on a handle, by the model's order stamps: taken before the driver was called and
// once it had answered (0 while it runs), so that a set whose end comes before a read's beginning
// returned before the read was made.
template <typename Value>
struct ValueSet
{
    std::uint64_t m_begin = 0;
    std::uint64_t m_end = 0;
    Value m_value{};
    // Its answer, once it returned: a set that failed changed nothing.
    bool m_hasSucceeded = false;
    // A step the driver may or may not have made a set by (a connect, which applies an autocommit off
    // refused before it): its value is possible, and the value before it too.
    bool m_isUnsure = false;
};

// The values a read made between in_begin and in_end may answer, by the sets of its handle: that of the
// latest set that returned before the read began (of each of them, when such sets overlapped; in_base
// when none did), that of an unsure set after it, and that of every set under way at some time during
// the read.
template <typename Value>
std::vector<Value> PossibleValues(const std::vector<ValueSet<Value>>& in_sets, std::uint64_t in_begin,
                                  std::uint64_t in_end, const Value& in_base)
{
    auto isBefore = [in_begin](const ValueSet<Value>& in_set)
    { return (0 != in_set.m_end) && (in_set.m_end < in_begin) && in_set.m_hasSucceeded; };
    // A set that began once another had returned, both before the read, left its value over the other's.
    std::uint64_t latestBegin = 0;
    bool isAnyBefore = false;
    for (const ValueSet<Value>& set : in_sets)
    {
        if (isBefore(set) && !set.m_isUnsure)
        {
            latestBegin = std::max(latestBegin, set.m_begin);
            isAnyBefore = true;
        }
    }
    std::vector<Value> possible;
    auto add = [&possible](const Value& in_value)
    {
        if (std::find(possible.begin(), possible.end(), in_value) == possible.end())
        {
            possible.push_back(in_value);
        }
    };
    if (!isAnyBefore)
    {
        add(in_base);
    }
    for (const ValueSet<Value>& set : in_sets)
    {
        const bool isLatestBefore = isBefore(set) && (set.m_end > latestBegin);
        const bool isBeside =
            (set.m_begin < in_end) && ((0 == set.m_end) || ((set.m_end > in_begin) && set.m_hasSucceeded));
        if (isLatestBefore || isBeside)
        {
            add(set.m_value);
        }
    }
    return possible;
}

// A connect of a connection whose autocommit sets are in_sets begins at in_begin: whether an off was
// asked before it and refused (HYC00, not connected yet: the connection remembers it for its connect) or
// is still under way. A connect that goes through then applies it before it returns.
inline bool IsAutocommitOffPending(const std::vector<ValueSet<SQLULEN>>& in_sets, std::uint64_t in_begin)
{
    return std::any_of(in_sets.begin(), in_sets.end(),
                       [in_begin](const ValueSet<SQLULEN>& in_set)
                       {
                           return (SQL_AUTOCOMMIT_OFF == in_set.m_value) && !in_set.m_isUnsure &&
                                  (in_set.m_begin < in_begin) && ((0 == in_set.m_end) || !in_set.m_hasSucceeded);
                       });
}

// Adds to in_sets the off that a connect beginning at in_begin may apply, under way from its beginning
// (ConnectApplied ends it): a read beside the connect may find it. Answers whether it added one.
inline bool ConnectBegins(std::vector<ValueSet<SQLULEN>>& io_sets, std::uint64_t in_begin)
{
    if (!IsAutocommitOffPending(io_sets, in_begin))
    {
        return false;
    }
    ValueSet<SQLULEN> connect;
    connect.m_begin = in_begin;
    connect.m_value = SQL_AUTOCOMMIT_OFF;
    connect.m_isUnsure = true;
    io_sets.push_back(connect);
    return true;
}

// The connect that began at in_begin returned at in_end, and went through or not: only one that went
// through applied the off, and one that began before a refused off was asked may apply it too.
inline void ConnectReturned(std::vector<ValueSet<SQLULEN>>& io_sets, std::uint64_t in_begin, std::uint64_t in_end,
                            bool in_hasSucceeded)
{
    for (ValueSet<SQLULEN>& set : io_sets)
    {
        if (set.m_isUnsure && (in_begin == set.m_begin) && (0 == set.m_end))
        {
            set.m_end = in_end;
            set.m_hasSucceeded = in_hasSucceeded;
            return;
        }
    }
    if (in_hasSucceeded && IsAutocommitOffPending(io_sets, in_end))
    {
        ValueSet<SQLULEN> connect;
        connect.m_begin = in_begin;
        connect.m_end = in_end;
        connect.m_value = SQL_AUTOCOMMIT_OFF;
        connect.m_hasSucceeded = true;
        connect.m_isUnsure = true;
        io_sets.push_back(connect);
    }
}

// The values a statement's attribute read between in_begin and in_end may answer: its own sets and its
// connection's (which the connection passes on to its statements as they return) in one order, from
// in_base.
template <typename Value>
std::vector<Value> StatementValues(const std::vector<ValueSet<Value>>& in_own,
                                   const std::vector<ValueSet<Value>>& in_connection, std::uint64_t in_begin,
                                   std::uint64_t in_end, const Value& in_base)
{
    std::vector<ValueSet<Value>> sets = in_own;
    sets.insert(sets.end(), in_connection.begin(), in_connection.end());
    return PossibleValues(sets, in_begin, in_end, in_base);
}

// A value a getter answered, against the values the model allows (PossibleValues, and for a statement
// what its connection may have passed on to it); empty when it is one of them.
inline std::string JudgeValue(const std::string& in_what, SQLULEN in_read, const std::vector<SQLULEN>& in_possible)
{
    if (std::find(in_possible.begin(), in_possible.end(), in_read) != in_possible.end())
    {
        return std::string();
    }
    std::string possible;
    for (SQLULEN value : in_possible)
    {
        possible += (possible.empty() ? "" : ", ") + std::to_string(value);
    }
    return "[value] " + in_what + " read " + std::to_string(in_read) + ", not a value it may hold (" +
           possible + ")";
}

// The name the driver gives a statement until a name is set: SQL_CUR and its handle's number, a prefix no
// application may give.
inline std::string ImplicitCursorName(SQLHANDLE in_stmt)
{
    return "SQL_CUR" + std::to_string(reinterpret_cast<std::uintptr_t>(in_stmt));
}

// A cursor name a statement answered, against the names it may hold (PossibleValues of its sets, from its
// implicit name); empty when it is one of them.
inline std::string JudgeCursorName(const std::string& in_read, const std::vector<std::string>& in_possible)
{
    if (std::find(in_possible.begin(), in_possible.end(), in_read) != in_possible.end())
    {
        return std::string();
    }
    std::string possible;
    for (const std::string& name : in_possible)
    {
        possible += (possible.empty() ? "" : ", ") + name;
    }
    return "[value] the cursor name read \"" + in_read + "\" is not one the statement may hold (" + possible +
           ")";
}

// Two statements of one connection, by the names each may hold now that the sets of the first returned:
// a name both surely hold (each may hold no other) is held twice. Empty when none is.
inline std::string JudgeCursorNamesApart(const std::vector<std::string>& in_named,
                                         const std::vector<std::string>& in_sibling)
{
    if ((1 != in_named.size()) || (in_named != in_sibling))
    {
        return std::string();
    }
    return "[value] the cursor name \"" + in_named.front() + "\" is held by two statements of the connection";
}

// The rows a fetch of every row read, against the rows the fake was given (each a row's cells joined by
// ","); empty when they agree.
inline std::string JudgeRows(const std::vector<std::string>& in_expected, const std::vector<std::string>& in_read)
{
    if (in_expected == in_read)
    {
        return std::string();
    }
    std::string expected;
    std::string read;
    for (const std::string& row : in_expected)
    {
        expected += "[" + row + "]";
    }
    for (const std::string& row : in_read)
    {
        read += "[" + row + "]";
    }
    return "[rows] read " + (read.empty() ? std::string("no row") : read) + ", the fake was given " + expected;
}

}  // namespace HandleFuzz
