// The handle fuzzer's judge, fed wrong answers: each of its rules fires on the answer it forbids, and lets
// the answers the model allows pass.
#include "integration/HandleFuzz/HandleFuzzJudge.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

using HandleFuzz::CallKind;
using HandleFuzz::Observation;

// One row of the judge's table. The call is judged by itself, so everything the judge is to know
// about other calls has to be in the observation's flags and numbers.
struct JudgeCase
{
    // Printed only when the row fails, as the loop's sole way to tell which row it was. Keep the
    // names distinct.
    const char* m_name;
    Observation m_call;
    // The rule the answer breaks, "" when it is allowed.
    const char* m_rule;
};

// Builds the plain form of a call: its kind, its return code and the SQLSTATEs read after it, in
// the order they were read. Every other field keeps the default Observation gives it, so a row
// that uses Call alone stands for a call with nothing noted beside it. Leaving out in_states gives
// an answer with no record, which is a case of its own: SQL_ERROR without a record breaks
// "[record]".
Observation Call(CallKind in_kind, SQLRETURN in_result, std::vector<std::string> in_states = {})
{
    Observation call;
    call.m_kind = in_kind;
    call.m_result = in_result;
    // The list was taken by value, so it can be moved from without touching the caller's.
    call.m_states = std::move(in_states);
    return call;
}

// Applies one change to a copy of the call and hands the copy back, so changes nest:
// With(With(Call(...), reached), endedDuring) carries the flags of both. The changes below only
// assign, and those nested together never assign different values to one field, so the order of
// nesting makes no difference. The change is a template parameter because each lambda has its own
// type.
template <typename Change>
Observation With(Observation in_call, Change in_change)
{
    // in_call is this function's own copy, so the change cannot leak into another row.
    in_change(in_call);
    return in_call;
}

// Runs each row through Judge on its own. An allowed answer must break no rule, and a forbidden
// one must break exactly one, the rule named in the row. A rule that fires too eagerly therefore
// fails this test just as one that stays silent does.
TEST(HandleFuzzJudgeTest, EachRuleFiresOnTheAnswerItForbidsAndOnlyThere)
{
    // The handle was freed before the call, so SQL_INVALID_HANDLE is the allowed answer and
    // SQL_SUCCESS breaks "[gone]".
    const auto gone = [](Observation& io_call) { io_call.m_isHandleGone = true; };
    // The same for a handle passed as a value, such as a copy's descriptor. It has a rule of its
    // own, "[gone-value]", so the report tells which of the two handles was stale.
    const auto valueGone = [](Observation& io_call) { io_call.m_isValueGone = true; };
    // Freed while the call ran, so SQL_INVALID_HANDLE is allowed both from the call and from
    // reading its records. It does not excuse a state that the call never answers: a close with
    // HY000 still breaks "[state]".
    const auto endedDuring = [](Observation& io_call) { io_call.m_isEndedDuring = true; };
    // A descriptor the call took as a value (or a copy's source) was freed while it ran.
    const auto otherEndedDuring = [](Observation& io_call) { io_call.m_isOtherEndedDuring = true; };
    // Another call on its handle overlapped it: its records may come first, and it may be refused.
    const auto shared = [](Observation& io_call)
    {
        // Two separate allowances are set together here. m_isShared lets another call's records
        // stand among those read, and m_isCallBeside explains an HY010. Changes such as runEnd and
        // clearable set the first without the second.
        io_call.m_isShared = true;
        io_call.m_isCallBeside = true;
    };
    // What may refuse a call (HY010), one at a time.
    const auto callBeside = [](Observation& io_call) { io_call.m_isCallBeside = true; };
    // A teardown overlapped the call. That explains the HY010 of a free, an attribute set or a
    // descriptor field set, but not that of a cancel.
    const auto teardownDuring = [](Observation& io_call) { io_call.m_isTeardownDuring = true; };
    // A call runs on a handle that uses this one. The table accepts that as the reason for an
    // HY010 from a disconnect, a descriptor copy or a connection's free. It refuses it for a
    // statement's free, close, attribute or binding, whose HY010 needs something on the statement
    // itself.
    const auto userBusy = [](Observation& io_call) { io_call.m_isUserBusy = true; };
    // A statement that uses it has an asynchronous run under way, or needs data.
    const auto userRunPending = [](Observation& io_call)
    {
        io_call.m_isUserBusy = true;
        // Set on top of m_isUserBusy, since a pending run is the stronger case. A descriptor field
        // set or a connection attribute set answering HY010 passes with both flags, and breaks
        // "[refusal]" with m_isUserBusy alone.
        io_call.m_isUserRunPending = true;
    };
    // An earlier call left the statement in a state, such as needing data, that refuses a free
    // with HY010 though nothing runs beside it. A cancel gets no such excuse.
    const auto stateLeft = [](Observation& io_call) { io_call.m_isStateLeft = true; };
    // The executed statement counts rows, as an update does, so SQL_NO_DATA is a proper answer to
    // it. Without the flag the same answer breaks "[no-data]".
    const auto rowCount = [](Observation& io_call) { io_call.m_isRowCount = true; };
    // For the diagnostics call a cut text is the whole reason to warn, and no record is asked for.
    // Without the flag its SQL_SUCCESS_WITH_INFO breaks "[warning]", even where a later call may
    // have taken the records.
    const auto textCutShort = [](Observation& io_call) { io_call.m_isTextCutShort = true; };
    // This call's own run may end by its query timeout, which makes HYT00 a state it can answer.
    // It holds for an execute; a fetch answering HYT00 breaks "[state]" even with the flag.
    const auto mayTimeOut = [](Observation& io_call) { io_call.m_mayTimeOut = true; };
    // Differs from mayTimeOut in whose HYT00 it explains: here one that belongs to another call
    // and was read among this call's records. Without it such a record breaks "[timeout]".
    const auto mayRunTimeOut = [](Observation& io_call) { io_call.m_mayRunTimeOut = true; };
    // This flag takes an excuse away instead of giving one. A fetch, an environment attribute or a
    // connection's free may answer HY010 for the handle's state, unless the model knows the handle
    // is out of that state. Then the HY010 breaks "[refusal]", if nothing else explains it.
    const auto stateKnownReady = [](Observation& io_call) { io_call.m_isStateKnownReady = true; };
    // Some cancel was made while the call was under way, the weakest of the cancel facts. It is
    // enough to explain HY008 from an execute or a connect, but it does not oblige the call to
    // answer HY008.
    const auto cancelled = [](Observation& io_call) { io_call.m_isCancelDuring = true; };
    const auto cancelledWhileItRan = [](Observation& io_call)
    {
        io_call.m_isCancelDuring = true;
        // Narrower than m_isCancelDuring. After need data was ended by its cancel, an HY008 from
        // the next call passes only with this flag; a cancel that was meant for another call
        // leaves it unset.
        io_call.m_isCancelWhileItRan = true;
    };
    // The cancel is known to have reached the run, so HY008 changes from an allowed answer to a
    // required one: SQL_SUCCESS, or an error with HY010 alone, breaks "[cancel-reached]". The
    // exceptions in the table are a handle freed meanwhile, a query timeout that could end the run
    // first, and records that a later call may have taken.
    const auto reached = [](Observation& io_call)
    {
        io_call.m_isCancelDuring = true;
        io_call.m_isCancelReachingRun = true;
    };
    // The answer is the end of a cancelled run, read beside another call. Here the order of the
    // records counts: HY008 then HY010 passes, while HY010 then HY008 breaks "[cancel-first]".
    const auto runEnd = [](Observation& io_call)
    {
        io_call.m_isCancelDuring = true;
        io_call.m_isShared = true;
        io_call.m_isRunEnd = true;
    };
    // Under this flag even a lone HY008 is wrong and breaks "[cancel-lost]". The same answer with
    // only m_isCancelDuring set passes, so the flag alone decides the verdict.
    const auto lost = [](Observation& io_call)
    {
        io_call.m_isCancelDuring = true;
        io_call.m_isShared = true;
        io_call.m_isCancelLost = true;
    };
    // The cancel already ended the need-data exchange, so the next call in it has to fail. HY010
    // is allowed, and so is HY008 where a later cancel came while that call ran. Success, no
    // record or a general error breaks "[need-data-end]".
    const auto needDataEnded = [](Observation& io_call) { io_call.m_isNeedDataEnded = true; };
    // Reading the call's records answered SQL_INVALID_HANDLE. That is a fault of its own,
    // "[live]", unless the handle was freed while the call ran. States may have been read before
    // that point, so a row can carry both a state and this flag.
    const auto unread = [](Observation& io_call) { io_call.m_recordsRead = SQL_INVALID_HANDLE; };
    // A later call on the handle may have cleared this call's records and left its own. A missing
    // record, or another call's alone, is therefore allowed, for an error and for a warning. What
    // was read must still be a state that some call answers: HY000 after a refused free breaks
    // "[state]".
    const auto clearable = [](Observation& io_call)
    {
        io_call.m_isShared = true;
        io_call.m_isClearable = true;
    };
    // A fresh thread's first execute, which a cancel reached, and which the fuzzer cancelled again: one
    // of those cancels may come as it returns, and clear its records.
    const auto reachedAgain = [](Observation& io_call)
    {
        io_call.m_isCancelDuring = true;
        io_call.m_isCancelReachingRun = true;
        // With the records open to clearing, this execute may come back without its HY008,
        // although m_isCancelReachingRun would otherwise require it.
        io_call.m_isShared = true;
        io_call.m_isClearable = true;
    };
    // A run was on the statement, so its record may stand before the call's own. It does not
    // explain the refusal by itself: SET_APP_DESC with 24000 then HY010 passes with both this and
    // callBeside, breaks "[refusal]" without callBeside and "[state]" without this flag.
    const auto besideRun = [](Observation& io_call) { io_call.m_isBesideRun = true; };
    // Beside another call, the driver's numbers: the call's exit 10, the latest clear of its records in_clear.
    const auto clearedAt = [](std::uint64_t in_clear)
    {
        // The number is captured by value because the returned lambda outlives the in_clear
        // parameter. A reference would dangle by the time With calls it.
        return [in_clear](Observation& io_call)
        {
            io_call.m_isShared = true;
            // The exit is fixed at 10, so in_clear alone decides. Clears at 7 and 9 came before
            // the exit and excuse nothing, 11 and 12 came after it and may have taken the records,
            // and 0 stands for no clear at all.
            io_call.m_exitNumber = 10;
            io_call.m_clearNumber = in_clear;
        };
    };
    // Many rows are near twins that differ in one flag or one state, which shows what tips the
    // verdict. A free with SQL_ERROR and no record breaks "[record]" alone, "[record-lost]" with
    // shared, and nothing with clearable. Where an answer looks wrong in two ways, the row also
    // fixes which rule is reported: an execute with HY000 breaks "[cancel-reached]" under reached,
    // but "[record-lost]" once shared is added. Add a forbidden row together with its allowed
    // neighbour where there is one.
    const JudgeCase cases[] = {
        {"no SQLRETURN", Call(CallKind::EXECUTE, 7), "[return]"},
        {"a freed handle answers", With(Call(CallKind::STMT_ATTR, SQL_SUCCESS), gone), "[gone]"},
        {"a freed handle is refused", With(Call(CallKind::STMT_ATTR, SQL_INVALID_HANDLE), gone), ""},
        {"a freed descriptor taken", With(Call(CallKind::COPY_DESC, SQL_SUCCESS), valueGone), "[gone-value]"},
        {"a freed descriptor refused", With(Call(CallKind::COPY_DESC, SQL_INVALID_HANDLE), valueGone), ""},
        {"a live handle refused", Call(CallKind::DIAGNOSTICS, SQL_INVALID_HANDLE), "[live]"},
        {"a live handle refused beside a refused teardown", With(Call(CallKind::DIAGNOSTICS, SQL_INVALID_HANDLE), shared),
         "[live]"},
        {"a handle freed during the call", With(Call(CallKind::FETCH, SQL_INVALID_HANDLE), endedDuring), ""},
        {"HY008 with no cancel", Call(CallKind::EXECUTE, SQL_ERROR, {"HY008"}), "[cancel-made]"},
        {"HY008 read beside another call, no cancel", With(Call(CallKind::FETCH, SQL_ERROR, {"HY010", "HY008"}), shared),
         "[cancel-made]"},
        {"HY008 of a cancel made meanwhile", With(Call(CallKind::EXECUTE, SQL_ERROR, {"HY008"}), cancelled), ""},
        {"a connect cancelled", With(Call(CallKind::CONNECT, SQL_ERROR, {"HY008"}), cancelled), ""},
        {"a cancel reached a run that succeeded", With(Call(CallKind::EXECUTE, SQL_SUCCESS), reached), "[cancel-reached]"},
        {"a cancel reached a run that answered another error", With(Call(CallKind::EXECUTE, SQL_ERROR, {"HY010"}), reached),
         "[cancel-reached]"},
        {"a cancel reached a run that it ended", With(Call(CallKind::EXECUTE, SQL_ERROR, {"HY008"}), reached), ""},
        {"a cancel reached a run, whose statement a free took before the poll",
         With(With(Call(CallKind::EXECUTE, SQL_INVALID_HANDLE), reached), endedDuring), ""},
        {"a cancel reached a connect that it ended", With(Call(CallKind::CONNECT, SQL_ERROR, {"HY008"}), reached), ""},
        {"SQL_ERROR with no record", Call(CallKind::FREE_STMT, SQL_ERROR), "[record]"},
        {"SQL_ERROR with no record, another call beside", With(Call(CallKind::FREE_STMT, SQL_ERROR), shared),
         "[record-lost]"},
        {"SQL_ERROR with no record, a cancel made meanwhile", With(Call(CallKind::FREE_STMT, SQL_ERROR), cancelled),
         "[record]"},
        {"SQL_ERROR with no record, a call after it took them", With(Call(CallKind::FREE_STMT, SQL_ERROR), clearable), ""},
        {"another call's records only, that call after it took its own",
         With(Call(CallKind::FREE_STMT, SQL_ERROR, {"24000"}), clearable), ""},
        // A clear numbered before the call's exit came while it was still in the driver: it excuses nothing.
        {"no record, another call's clear numbered before its exit", With(Call(CallKind::FREE_STMT, SQL_ERROR), clearedAt(7)),
         "[record-lost]"},
        {"no record, its exit numbered and no clear", With(Call(CallKind::FREE_STMT, SQL_ERROR), clearedAt(0)), "[record-lost]"},
        {"another call's record only, the clear before its exit",
         With(Call(CallKind::STMT_ATTR, SQL_ERROR, {"24000"}), clearedAt(9)), "[record-lost]"},
        {"no record, a later call's clear numbered after its exit",
         With(Call(CallKind::FREE_STMT, SQL_ERROR), clearedAt(12)), ""},
        {"another call's record only, that call's clear after its exit",
         With(Call(CallKind::STMT_ATTR, SQL_ERROR, {"24000"}), clearedAt(11)), ""},
        // The kind's return codes.
        {"a free answering SQL_NO_DATA", Call(CallKind::FREE_STMT, SQL_NO_DATA), "[return-kind]"},
        {"a free answering SQL_STILL_EXECUTING", Call(CallKind::FREE_DBC, SQL_STILL_EXECUTING), "[return-kind]"},
        {"a disconnect answering SQL_NEED_DATA", Call(CallKind::DISCONNECT, SQL_NEED_DATA), "[return-kind]"},
        {"a cancel answering SQL_NO_DATA", Call(CallKind::CANCEL, SQL_NO_DATA), "[return-kind]"},
        {"an attribute answering SQL_NEED_DATA", With(Call(CallKind::STMT_ATTR, SQL_NEED_DATA), shared), "[return-kind]"},
        {"a fetch past the last row", Call(CallKind::FETCH, SQL_NO_DATA), ""},
        {"an execute asking for data", Call(CallKind::EXECUTE, SQL_NEED_DATA), ""},
        {"a descriptor record beyond the count", Call(CallKind::DESC_FIELD, SQL_NO_DATA), ""},
        {"a cursor name another statement holds", Call(CallKind::CURSOR_NAME, SQL_ERROR, {"3C000"}), ""},
        {"a cursor name answering SQL_NO_DATA", Call(CallKind::CURSOR_NAME, SQL_NO_DATA), "[return-kind]"},
        // Beside other calls, its own record is among those read.
        {"beside another call, only a state it never answers",
         With(Call(CallKind::FREE_STMT, SQL_ERROR, {"24000"}), shared), "[record-lost]"},
        {"beside another call, another call's record before its own",
         With(Call(CallKind::FREE_STMT, SQL_ERROR, {"24000", "HY010"}), shared), ""},
        {"beside another call, an execute's general error", With(Call(CallKind::EXECUTE, SQL_ERROR, {"HY000"}), shared),
         "[record-lost]"},
        {"beside another call, its own record behind the other's", With(Call(CallKind::EXECUTE, SQL_ERROR, {"HY010", "24000"}), shared),
         ""},
        {"a refused teardown with an HY008 that no cancel explains",
         With(Call(CallKind::FREE_DBC, SQL_ERROR, {"HY010", "HY008"}), shared), "[cancel-made]"},
        {"a refused teardown reading only a cancelled call's records",
         With(With(Call(CallKind::FREE_DBC, SQL_ERROR, {"HY008", "08003"}), shared), cancelled), "[record-lost]"},
        {"a close answering only HY008", With(Call(CallKind::CLOSE, SQL_ERROR, {"HY008"}), cancelled), "[state]"},
        {"HY008 of a call after it, whose clear came after its exit",
         With(Call(CallKind::CLOSE, SQL_ERROR, {"HY008"}), clearedAt(12)), ""},
        {"a teardown refused beside a cancelled run, behind its HY008",
         With(With(With(Call(CallKind::FREE_STMT, SQL_ERROR, {"HY008", "HY010"}), besideRun), cancelled), callBeside), ""},
        {"a teardown refused after a run that ended before it began, behind its HY008",
         With(With(Call(CallKind::FREE_STMT, SQL_ERROR, {"HY008", "HY010"}), besideRun), cancelled), "[refusal]"},
        {"a teardown refused beside a run, its HY010 missing",
         With(With(Call(CallKind::FREE_STMT, SQL_ERROR, {"HY008"}), besideRun), cancelled), "[state]"},
        // A cancel that reached a run: a fresh thread's first execute that the fuzzer did not cancel again
        // is no other call's.
        {"a cancel reached a first execute, which answered a general error",
         With(Call(CallKind::EXECUTE, SQL_ERROR, {"HY000"}), reached), "[cancel-reached]"},
        {"a cancel reached a first execute, which answered no record", With(Call(CallKind::EXECUTE, SQL_ERROR), reached),
         "[cancel-reached]"},
        {"a cancel reached a run beside another call, which answered a general error",
         With(With(Call(CallKind::EXECUTE, SQL_ERROR, {"HY000"}), reached), shared), "[record-lost]"},
        {"a cancel reached a run beside another call, its HY008 behind that call's record",
         With(With(Call(CallKind::EXECUTE, SQL_ERROR, {"HY010", "HY008"}), reached), shared), ""},
        {"a first execute cancelled again, with no record", With(Call(CallKind::EXECUTE, SQL_ERROR), reachedAgain), ""},
        {"a cancel reached a run, whose records a cancel after it took",
         With(With(Call(CallKind::EXECUTE, SQL_ERROR), reached), clearable), ""},
        {"need data ended by its cancel, the call after it a general error",
         With(Call(CallKind::NEED_DATA, SQL_ERROR, {"HY000"}), needDataEnded), "[need-data-end]"},
        {"need data ended by its cancel, the call after it with no record",
         With(Call(CallKind::NEED_DATA, SQL_ERROR), needDataEnded), "[need-data-end]"},
        {"a state the call never answers", Call(CallKind::DIAGNOSTICS, SQL_ERROR, {"HY000"}), "[state]"},
        {"a refusal beside a run, behind another refused call's record",
         With(With(Call(CallKind::SET_APP_DESC, SQL_ERROR, {"24000", "HY010"}), besideRun), callBeside), ""},
        {"a refusal after a run that ended, behind another call's record",
         With(Call(CallKind::SET_APP_DESC, SQL_ERROR, {"24000", "HY010"}), besideRun), "[refusal]"},
        {"another call's record first, no run",
         With(Call(CallKind::SET_APP_DESC, SQL_ERROR, {"24000", "HY010"}), callBeside), "[state]"},
        {"a disconnect refused for its transaction", Call(CallKind::DISCONNECT, SQL_ERROR, {"25000"}), ""},
        {"a free refused for its transaction", Call(CallKind::FREE_STMT, SQL_ERROR, {"25000"}), "[state]"},
        {"a refused teardown", Call(CallKind::FREE_DBC, SQL_ERROR, {"HY010"}), ""},
        {"a cancelled poll's records behind a refusal's", With(Call(CallKind::EXECUTE, SQL_ERROR, {"HY010", "HY008"}), runEnd),
         "[cancel-first]"},
        {"a cancel on a first call lost, the run ended by a later one", With(Call(CallKind::EXECUTE, SQL_ERROR, {"HY008"}), lost),
         "[cancel-lost]"},
        {"need data going on after its cancel", With(Call(CallKind::NEED_DATA, SQL_SUCCESS), needDataEnded), "[need-data-end]"},
        {"need data ended by its cancel", With(Call(CallKind::NEED_DATA, SQL_ERROR, {"HY010"}), needDataEnded), ""},
        {"need data ended by its cancel, the call after it ended by a later cancel",
         With(With(Call(CallKind::NEED_DATA, SQL_ERROR, {"HY008"}), needDataEnded), cancelledWhileItRan), ""},
        {"need data ended by its cancel, the call after it answering HY008 for a cancel of another call",
         With(With(Call(CallKind::NEED_DATA, SQL_ERROR, {"HY008"}), needDataEnded), cancelled), "[need-data-end]"},
        {"the records of a live handle refused", With(Call(CallKind::FREE_DBC, SQL_ERROR), unread), "[live]"},
        {"the records of a handle freed meanwhile", With(With(Call(CallKind::FREE_DBC, SQL_ERROR), unread), endedDuring), ""},
        // Cut short: a first record of another call's, then the handle gone before its own was read.
        {"records cut short on a live handle", With(With(Call(CallKind::FREE_STMT, SQL_ERROR, {"24000"}), unread), shared),
         "[live]"},
        {"records cut short by a free", With(With(With(Call(CallKind::FREE_STMT, SQL_ERROR, {"24000"}), unread), shared), endedDuring),
         ""},
        {"a cancelled poll's own end first", With(Call(CallKind::EXECUTE, SQL_ERROR, {"HY008", "HY010"}), runEnd), ""},
        // A free goes through or is refused: it has nothing to warn of.
        {"a free answering SQL_SUCCESS_WITH_INFO",
         Call(CallKind::FREE_STMT, SQL_SUCCESS_WITH_INFO, {"01000"}), "[return-kind]"},
        {"a free of a descriptor answering SQL_SUCCESS_WITH_INFO",
         Call(CallKind::FREE_DESC, SQL_SUCCESS_WITH_INFO, {"01000"}), "[return-kind]"},
        {"a free of a connection answering SQL_SUCCESS_WITH_INFO",
         Call(CallKind::FREE_DBC, SQL_SUCCESS_WITH_INFO, {"01000"}), "[return-kind]"},
        {"a free of an environment answering SQL_SUCCESS_WITH_INFO",
         Call(CallKind::FREE_ENV, SQL_SUCCESS_WITH_INFO, {"01000"}), "[return-kind]"},
        {"a disconnect's warning", Call(CallKind::DISCONNECT, SQL_SUCCESS_WITH_INFO, {"01002"}), ""},
        // A warning is its own record.
        {"SQL_SUCCESS_WITH_INFO with no record",
         Call(CallKind::STMT_ATTR, SQL_SUCCESS_WITH_INFO), "[warning]"},
        {"SQL_SUCCESS_WITH_INFO with an error's record only",
         Call(CallKind::CONN_ATTR, SQL_SUCCESS_WITH_INFO, {"HY010"}), "[warning]"},
        {"SQL_SUCCESS_WITH_INFO beside another call, no warning",
         With(Call(CallKind::CONNECT, SQL_SUCCESS_WITH_INFO, {"HY010"}), shared), "[warning]"},
        {"SQL_SUCCESS_WITH_INFO with its warning",
         Call(CallKind::STMT_ATTR, SQL_SUCCESS_WITH_INFO, {"01S02"}), ""},
        {"SQL_SUCCESS_WITH_INFO beside another call, its warning behind that call's record",
         With(Call(CallKind::STMT_ATTR, SQL_SUCCESS_WITH_INFO, {"HY010", "01S02"}), shared), ""},
        {"SQL_SUCCESS_WITH_INFO whose records a call after it took",
         With(Call(CallKind::STMT_ATTR, SQL_SUCCESS_WITH_INFO), clearable), ""},
        // The diagnostics warn only of a text their buffer cut short.
        {"a diagnostic record's text cut short", With(Call(CallKind::DIAGNOSTICS, SQL_SUCCESS_WITH_INFO), textCutShort), ""},
        {"a count of records warning, no text cut short", Call(CallKind::DIAGNOSTICS, SQL_SUCCESS_WITH_INFO), "[warning]"},
        {"a diagnostics warning beside another call, no text cut short",
         With(Call(CallKind::DIAGNOSTICS, SQL_SUCCESS_WITH_INFO, {"HY010"}), clearable), "[warning]"},
        // An execute finds no row only where it counts them.
        {"an execute of a query answering SQL_NO_DATA", Call(CallKind::EXECUTE, SQL_NO_DATA), "[no-data]"},
        {"an execute of a query beside another call answering SQL_NO_DATA",
         With(Call(CallKind::EXECUTE, SQL_NO_DATA), shared), "[no-data]"},
        {"an execute of an update counting no row", With(Call(CallKind::EXECUTE, SQL_NO_DATA), rowCount), ""},
        // A refusal, by what made it: a free, a close, a binding or an attribute only for a call or a
        // teardown of its own statement, or a state a call that ended left it in.
        {"an idle free refused", Call(CallKind::FREE_STMT, SQL_ERROR, {"HY010"}), "[refusal]"},
        {"an idle close refused", Call(CallKind::CLOSE, SQL_ERROR, {"HY010"}), "[refusal]"},
        {"an idle free refused while a sibling sharing its descriptor runs",
         With(Call(CallKind::FREE_STMT, SQL_ERROR, {"HY010"}), userBusy), "[refusal]"},
        {"an idle close refused while a sibling sharing its descriptor runs",
         With(Call(CallKind::CLOSE, SQL_ERROR, {"HY010"}), userBusy), "[refusal]"},
        {"a free refused beside a call on its statement", With(Call(CallKind::FREE_STMT, SQL_ERROR, {"HY010"}), callBeside), ""},
        {"a close refused beside a call on its statement", With(Call(CallKind::CLOSE, SQL_ERROR, {"HY010"}), callBeside), ""},
        {"a free refused beside another teardown", With(Call(CallKind::FREE_STMT, SQL_ERROR, {"HY010"}), teardownDuring), ""},
        {"a free refused for need data left", With(Call(CallKind::FREE_STMT, SQL_ERROR, {"HY010"}), stateLeft), ""},
        {"an attribute set refused, nothing beside it", Call(CallKind::STMT_ATTR, SQL_ERROR, {"HY010"}), "[refusal]"},
        {"an attribute set refused while a sibling sharing its descriptor runs",
         With(Call(CallKind::STMT_ATTR, SQL_ERROR, {"HY010"}), userBusy), "[refusal]"},
        {"an attribute set giving way to its statement's teardown",
         With(Call(CallKind::STMT_ATTR, SQL_ERROR, {"HY010"}), teardownDuring), ""},
        {"an attribute set refused beside its statement's run", With(Call(CallKind::STMT_ATTR, SQL_ERROR, {"HY010"}), callBeside),
         ""},
        {"a descriptor field set refused, nothing beside it", Call(CallKind::DESC_FIELD, SQL_ERROR, {"HY010"}), "[refusal]"},
        {"a descriptor field set refused while its statement needs data",
         With(Call(CallKind::DESC_FIELD, SQL_ERROR, {"HY010"}), userRunPending), ""},
        // A sibling statement's synchronous call refuses neither a descriptor's field, an allocation nor a
        // connection attribute: they wait for it or go through.
        {"a descriptor field set refused beside a sibling's synchronous call",
         With(Call(CallKind::DESC_FIELD, SQL_ERROR, {"HY010"}), userBusy), "[refusal]"},
        {"an allocation refused beside a sibling's synchronous call",
         With(Call(CallKind::ALLOCATE, SQL_ERROR, {"HY010"}), userBusy), "[refusal]"},
        {"a connection attribute refused beside a sibling's synchronous call",
         With(Call(CallKind::CONN_ATTR, SQL_ERROR, {"HY010"}), userBusy), "[refusal]"},
        {"a connection attribute's set refused beside a sibling's asynchronous run",
         With(Call(CallKind::CONN_ATTR, SQL_ERROR, {"HY010"}), userRunPending), ""},
        {"a descriptor field set giving way to its statement's teardown",
         With(Call(CallKind::DESC_FIELD, SQL_ERROR, {"HY010"}), teardownDuring), ""},
        {"a binding refused, nothing beside it", Call(CallKind::BIND, SQL_ERROR, {"HY010"}), "[refusal]"},
        {"a binding refused while a sibling sharing its descriptor runs",
         With(Call(CallKind::BIND, SQL_ERROR, {"HY010"}), userBusy), "[refusal]"},
        {"a binding refused beside need data", With(Call(CallKind::BIND, SQL_ERROR, {"HY010"}), callBeside), ""},
        {"an adoption refused, nothing beside it", Call(CallKind::SET_APP_DESC, SQL_ERROR, {"HY010"}), "[refusal]"},
        {"a cursor name refused, nothing beside it", Call(CallKind::CURSOR_NAME, SQL_ERROR, {"HY010"}), "[refusal]"},
        {"a disconnect refused, nothing beside it", Call(CallKind::DISCONNECT, SQL_ERROR, {"HY010"}), "[refusal]"},
        {"a disconnect refused while a statement of it runs", With(Call(CallKind::DISCONNECT, SQL_ERROR, {"HY010"}), userBusy),
         ""},
        {"a connection's attribute refused, nothing beside it", Call(CallKind::CONN_ATTR, SQL_ERROR, {"HY010"}), "[refusal]"},
        {"a copy refused while the run of its source's statement goes",
         With(Call(CallKind::COPY_DESC, SQL_ERROR, {"HY010"}), userBusy), ""},
        {"a copy refused, nothing beside it", Call(CallKind::COPY_DESC, SQL_ERROR, {"HY010"}), "[refusal]"},
        {"a fetch refused on a statement never executed", Call(CallKind::FETCH, SQL_ERROR, {"HY010"}), ""},
        // A query timeout ends only a run that one may end, even after a cancel reached it.
        {"a held run ended by its query timeout", With(Call(CallKind::EXECUTE, SQL_ERROR, {"HYT00"}), mayTimeOut), ""},
        {"a run with no query timeout answering HYT00", Call(CallKind::EXECUTE, SQL_ERROR, {"HYT00"}), "[state]"},
        {"a fetch answering HYT00", With(Call(CallKind::FETCH, SQL_ERROR, {"HYT00"}), mayTimeOut), "[state]"},
        {"a cancel reached a held run that its query timeout ended first",
         With(With(Call(CallKind::EXECUTE, SQL_ERROR, {"HYT00"}), reached), mayTimeOut), ""},
        {"a cancel reached a held run with no query timeout, which answered HYT00",
         With(Call(CallKind::EXECUTE, SQL_ERROR, {"HYT00"}), reached), "[cancel-reached]"},
        {"a direct execute refused, nothing beside it", Call(CallKind::EXECUTE, SQL_ERROR, {"HY010"}), "[refusal]"},
        {"an execute of a statement another execute left unprepared",
         With(Call(CallKind::EXECUTE, SQL_ERROR, {"HY010"}), [](Observation& io_call) { io_call.m_isExecuteOfPrepared = true; }),
         ""},
        {"a cancel refused, nothing beside it", Call(CallKind::CANCEL, SQL_ERROR, {"HY010"}), "[refusal]"},
        // A cancel runs beside the call it ends and beside a teardown's marks: nothing refuses it.
        {"a cancel refused beside the call it should end", With(Call(CallKind::CANCEL, SQL_ERROR, {"HY010"}), callBeside),
         "[refusal]"},
        {"a cancel refused beside a teardown's marks", With(Call(CallKind::CANCEL, SQL_ERROR, {"HY010"}), teardownDuring),
         "[refusal]"},
        {"a cancel refused beside a call on a handle that uses it",
         With(Call(CallKind::CANCEL, SQL_ERROR, {"HY010"}), userBusy), "[refusal]"},
        {"a cancel refused for a state left", With(Call(CallKind::CANCEL, SQL_ERROR, {"HY010"}), stateLeft), "[refusal]"},
        // A refusal by state only where the model does not know the handle out of that state.
        {"an environment attribute's get refused by state", With(Call(CallKind::ENV_ATTR, SQL_ERROR, {"HY010"}), stateKnownReady),
         "[refusal]"},
        {"an environment attribute's set refused once connections exist", Call(CallKind::ENV_ATTR, SQL_ERROR, {"HY010"}), ""},
        {"a fetch refused on a statement known to hold a cursor",
         With(Call(CallKind::FETCH, SQL_ERROR, {"HY010"}), stateKnownReady), "[refusal]"},
        {"a free of a connection known disconnected, refused by state",
         With(Call(CallKind::FREE_DBC, SQL_ERROR, {"HY010"}), stateKnownReady), "[refusal]"},
        {"a free of a connection known disconnected, refused beside a call",
         With(With(Call(CallKind::FREE_DBC, SQL_ERROR, {"HY010"}), stateKnownReady), userBusy), ""},
        // Another call's HYT00 only where a statement held a query timeout.
        {"another call's HYT00 first, no query timeout ever set",
         With(Call(CallKind::FREE_STMT, SQL_ERROR, {"HYT00", "HY010"}), shared), "[timeout]"},
        {"another call's HYT00 first, a query timeout set on the connection",
         With(With(Call(CallKind::FREE_STMT, SQL_ERROR, {"HYT00", "HY010"}), shared), mayRunTimeOut), ""},
        {"a call whose records a later call took, that call's HYT00 with no query timeout",
         With(Call(CallKind::STMT_ATTR, SQL_ERROR, {"HYT00"}), clearable), "[timeout]"},
        {"SQL_SUCCESS_WITH_INFO whose records read answered SQL_INVALID_HANDLE",
         With(Call(CallKind::STMT_ATTR, SQL_SUCCESS_WITH_INFO), unread), "[live]"},
        // A descriptor taken as a value, freed while the call ran, excuses the value's refusal, never a
        // missing or foreign record of the call's own handle.
        {"an adoption of a descriptor freed meanwhile, a general error",
         With(Call(CallKind::SET_APP_DESC, SQL_ERROR, {"HY000"}), otherEndedDuring), "[state]"},
        {"an adoption of a descriptor freed meanwhile, no record",
         With(Call(CallKind::SET_APP_DESC, SQL_ERROR), otherEndedDuring), "[record]"},
        {"an adoption of a descriptor freed meanwhile, refused",
         With(Call(CallKind::SET_APP_DESC, SQL_ERROR, {"HY024"}), otherEndedDuring), ""},
        {"an adoption of a descriptor freed meanwhile, the descriptor's number refused",
         With(Call(CallKind::SET_APP_DESC, SQL_INVALID_HANDLE), otherEndedDuring), ""},
        {"an adoption of a descriptor freed meanwhile, its statement's records unread",
         With(With(Call(CallKind::SET_APP_DESC, SQL_ERROR), unread), otherEndedDuring), "[live]"},
        {"a copy whose source was freed meanwhile, no record",
         With(Call(CallKind::COPY_DESC, SQL_ERROR), otherEndedDuring), "[record]"},
        {"a copy whose source was freed meanwhile, the source's number refused",
         With(Call(CallKind::COPY_DESC, SQL_INVALID_HANDLE), otherEndedDuring), ""},
        // Records another call may have taken are still some call's.
        {"a refused free whose records a cancel after it took, a general error",
         With(Call(CallKind::FREE_STMT, SQL_ERROR, {"HY000"}), clearable), "[state]"},
        {"a refused free whose records a cancel after it took, a general error behind a refusal",
         With(Call(CallKind::FREE_STMT, SQL_ERROR, {"HY010", "HY000"}), clearable), "[state]"},
        {"a call whose handle a free ended meanwhile, a general error",
         With(Call(CallKind::CLOSE, SQL_ERROR, {"HY000"}), endedDuring), "[state]"},
        {"a refused free whose records a call after it took, that call's cancel and warning",
         With(Call(CallKind::FREE_STMT, SQL_ERROR, {"HY008", "01S02"}), clearable), ""},
    };
    for (const JudgeCase& test : cases)
    {
        // One line for each broken rule, each beginning with the rule's name in brackets. An empty
        // list means the answer is allowed.
        const std::vector<std::string> broken = HandleFuzz::Judge(test.m_call);
        // Joined only for the failure message, so that a row which breaks an unexpected rule shows
        // all that fired.
        std::string rules;
        for (const std::string& line : broken)
        {
            rules += line + "; ";
        }
        // The allowed rows need a branch of their own. Searching for an empty string finds it at
        // position 0 of any text, so the check below would pass whatever rule had been broken.
        if (std::string(test.m_rule).empty())
        {
            EXPECT_TRUE(broken.empty()) << test.m_name << ": " << rules;
        }
        else
        {
            // EXPECT rather than ASSERT lets the loop go on to the remaining rows after a failure.
            // It also means the next line runs when the list is empty.
            EXPECT_EQ(1u, broken.size()) << test.m_name << ": " << rules;
            // Position 0 means that the line starts with the rule. The closing bracket is part of
            // the match, so "[record]" does not accept a "[record-lost]" line, nor "[return]" a
            // "[return-kind]" one. An empty list has no broken[0] to read, so npos stands in and
            // the comparison fails with the row's name.
            EXPECT_EQ(0u, broken.empty() ? std::string::npos : broken[0].find(test.m_rule)) << test.m_name << ": " << rules;
        }
    }
}

// A read between two stamps, against a handle's sets (each begun and returned at its stamps, 0 while it
// runs), and the rule the answer breaks, "" when it is allowed.
struct ValueCase
{
    const char* m_name;
    // The sets made on the handle, with stamps from the same clock as the read's. Two sets are in
    // a known order only when one returned before the other began.
    std::vector<HandleFuzz::ValueSet<SQLULEN>> m_sets;
    // The read's own two stamps. A set whose span overlaps them is beside the read, and may or may
    // not have been seen by it.
    std::uint64_t m_begin;
    std::uint64_t m_end;
    SQLULEN m_read;
    const char* m_rule;
};

// Makes one set on the clock. An in_end of 0 means it has not returned yet, so Set(4, 0, ON) is
// still under way for a read at 5-6. With in_hasSucceeded false the set was refused, and its value
// is not one a read may find.
HandleFuzz::ValueSet<SQLULEN> Set(std::uint64_t in_begin, std::uint64_t in_end, SQLULEN in_value,
                                  bool in_hasSucceeded = true)
{
    HandleFuzz::ValueSet<SQLULEN> set;
    set.m_begin = in_begin;
    set.m_end = in_end;
    set.m_value = in_value;
    set.m_hasSucceeded = in_hasSucceeded;
    return set;
}

// A connect after an autocommit off refused before it, which the driver applies.
HandleFuzz::ValueSet<SQLULEN> Unsure(std::uint64_t in_begin, std::uint64_t in_end, SQLULEN in_value)
{
    // Starts as a set that went through, then is marked as one that may not have changed the
    // value. The value before it stays possible: after ON at 3-4 and an unsure OFF at 5-6, a read
    // at 7-8 may find either. A sure set that follows it settles the value again.
    HandleFuzz::ValueSet<SQLULEN> set = Set(in_begin, in_end, in_value);
    set.m_isUnsure = true;
    return set;
}

// PossibleValues gathers what a read between two stamps may find, and JudgeValue checks the value
// read against that. Sets at 1-2 and 3-4 are in order, so a read at 5-6 finds only the second.
// Sets at 1-4 and 2-3 overlap, so either may have come last and both values pass.
TEST(HandleFuzzJudgeTest, AValueReadIsTheLastSetsOrOneBesideIt)
{
    // Held as SQLULEN, the value type of the sets, so that the default handed to PossibleValues
    // has the same type as theirs.
    const SQLULEN OFF = SQL_AUTOCOMMIT_OFF;
    const SQLULEN ON = SQL_AUTOCOMMIT_ON;
    // ON is also the default here. The row that sets ON and then OFF and reads ON shows that
    // neither the default nor an older value comes back once a later set has returned. A set at
    // 4-7 lies beside the read at 5-6, while one at 7-8 begins after it and cannot be what it
    // found.
    const ValueCase cases[] = {
        {"the default, nothing set", {}, 1, 2, ON, ""},
        {"another value, nothing set", {}, 1, 2, OFF, "[value]"},
        {"set off, then on, read back off", {Set(1, 2, OFF), Set(3, 4, ON)}, 5, 6, OFF, "[value]"},
        {"set off, then on, read back on", {Set(1, 2, OFF), Set(3, 4, ON)}, 5, 6, ON, ""},
        {"set off, then on, read as the default", {Set(1, 2, ON), Set(3, 4, OFF)}, 5, 6, ON, "[value]"},
        {"two sets that overlapped, read as the first", {Set(1, 4, OFF), Set(2, 3, ON)}, 5, 6, OFF, ""},
        {"two sets that overlapped, read as the second", {Set(1, 4, OFF), Set(2, 3, ON)}, 5, 6, ON, ""},
        {"a set beside the read, read as the value before it",
         {Set(1, 2, OFF), Set(4, 7, ON)}, 5, 6, OFF, ""},
        {"a set beside the read, read as its value", {Set(1, 2, OFF), Set(4, 7, ON)}, 5, 6, ON, ""},
        {"a set still under way, read as its value", {Set(1, 2, OFF), Set(4, 0, ON)}, 5, 6, ON, ""},
        {"a set that failed, read as its value", {Set(1, 2, OFF), Set(3, 4, ON, false)}, 5, 6, ON, "[value]"},
        {"a set beside the read that failed, read as its value",
         {Set(1, 2, OFF), Set(4, 7, ON, false)}, 5, 6, ON, "[value]"},
        {"a set made after the read, read as its value",
         {Set(1, 2, OFF), Set(7, 8, ON)}, 5, 6, ON, "[value]"},
        {"a connect that may apply off, read as its value",
         {Set(1, 2, OFF, false), Set(3, 4, ON), Unsure(5, 6, OFF)}, 7, 8, OFF, ""},
        {"a connect that may apply off, read as the value before it",
         {Set(1, 2, OFF, false), Set(3, 4, ON), Unsure(5, 6, OFF)},
         7, 8, ON, ""},
        {"a connect that may apply off, then a set on, read off",
         {Unsure(1, 2, OFF), Set(3, 4, ON)}, 5, 6, OFF, "[value]"},
    };
    for (const ValueCase& test : cases)
    {
        // An empty text means the value is allowed; otherwise the text begins with the broken
        // rule. The last argument, ON, is the value that counts while nothing has been set.
        const std::string wrong = HandleFuzz::JudgeValue(
            "AUTOCOMMIT", test.m_read, HandleFuzz::PossibleValues(test.m_sets, test.m_begin, test.m_end, ON));
        if (std::string(test.m_rule).empty())
        {
            EXPECT_EQ("", wrong) << test.m_name;
        }
        else
        {
            EXPECT_EQ(0u, wrong.find(test.m_rule)) << test.m_name << ": " << wrong;
        }
    }
}

// A statement's attribute, set on it and on its connection (which passes its sets on to its statements):
// the latest set of either that returned before the read, or one beside it.
TEST(HandleFuzzJudgeTest, AStatementsValueOrdersItsConnectionsSetsWithItsOwn)
{
    using Sets = std::vector<HandleFuzz::ValueSet<SQLULEN>>;
    // The two histories are kept apart, as they belong to two handles, but their stamps come from
    // one clock. That is what lets a set on the connection be placed before or after one on the
    // statement.
    struct StatementCase
    {
        const char* m_name;
        Sets m_own;
        Sets m_connection;
        SQLULEN m_read;
        const char* m_rule;
    };
    // Each read is at 5-6 and the default is 0. With the connection set to 2 at 1-2 and the
    // statement to 0 at 3-4, the latest set is the statement's, so 0 passes and 2 breaks
    // "[value]"; with the two swapped, the connection's wins. In Set(4, 0, 0) the first 0 says the
    // set is still under way and the second is its value.
    const StatementCase cases[] = {
        {"nothing set, the default", {}, {}, 0, ""},
        {"set on the connection, its value", {}, {Set(1, 2, 2)}, 2, ""},
        {"set on the connection, then on the statement, the connection's", {Set(3, 4, 0)}, {Set(1, 2, 2)}, 2, "[value]"},
        {"set on the connection, then on the statement, the statement's", {Set(3, 4, 0)}, {Set(1, 2, 2)}, 0, ""},
        {"set on the statement, then on the connection, the statement's", {Set(1, 2, 2)}, {Set(3, 4, 0)}, 2, "[value]"},
        {"set on the statement, then on the connection, the connection's", {Set(1, 2, 2)}, {Set(3, 4, 0)}, 0, ""},
        {"set on the connection twice, the first", {}, {Set(1, 2, 2), Set(3, 4, 0)}, 2, "[value]"},
        {"set on the connection beside a set on the statement, either",
         {Set(1, 4, 2)}, {Set(2, 3, 0)}, 2, ""},
        {"set on the connection beside the read, its value", {Set(1, 2, 2)}, {Set(4, 0, 0)}, 0, ""},
        {"a set on the connection that failed, its value", {Set(1, 2, 2)}, {Set(3, 4, 0, false)}, 0, "[value]"},
    };
    for (const StatementCase& test : cases)
    {
        // The value type is named outright because the default is passed as a plain int 0, while
        // the sets hold SQLULEN.
        const std::string wrong = HandleFuzz::JudgeValue(
            "QUERY_TIMEOUT", test.m_read, HandleFuzz::StatementValues<SQLULEN>(test.m_own, test.m_connection, 5, 6, 0));
        if (std::string(test.m_rule).empty())
        {
            EXPECT_EQ("", wrong) << test.m_name;
        }
        else
        {
            EXPECT_EQ(0u, wrong.find(test.m_rule)) << test.m_name << ": " << wrong;
        }
    }
}

// A connect applies an autocommit off refused before it (and remembered) before it returns: a read
// beside the connect may find it off, one after a connect that failed may not. The sets are made as the
// fuzzer makes them: an off asked at 1-2, then the connect's beginning at 3 and its answer at in_end (0:
// still under way); the read at 4-5.
TEST(HandleFuzzJudgeTest, AReadBesideAConnectMayFindTheOffItApplies)
{
    const SQLULEN OFF = SQL_AUTOCOMMIT_OFF;
    const SQLULEN ON = SQL_AUTOCOMMIT_ON;
    struct ConnectCase
    {
        const char* m_name;
        // An off asked at 1-2, and whether it was refused.
        bool m_isOffAsked;
        bool m_isOffRefused;
        // 0 while the connect is still under way. The other value used, 6, lies past the read's
        // end at 5, so the read is beside the connect in every row.
        std::uint64_t m_connectEnd;
        // Used only once the connect has returned. In the rows where m_connectEnd is 0 it is a
        // filler that nothing reads.
        bool m_hasConnected;
        SQLULEN m_read;
        const char* m_rule;
    };
    // The same read of OFF at 4-5 passes when the connect returned at 6 connected, and breaks
    // "[value]" when it failed at 6. The last two rows leave the connect nothing to apply: an off
    // that went through is already the value, so ON is wrong, and with no off asked the default ON
    // stands, so OFF is wrong.
    const ConnectCase cases[] = {
        {"a connect under way after a refused off, read beside it as off", true, true, 0, false, OFF, ""},
        {"a connect under way after a refused off, read beside it as on", true, true, 0, false, ON, ""},
        {"a connect after a refused off that returned beside the read, off", true, true, 6, true, OFF, ""},
        {"a connect after a refused off that failed beside the read, off", true, true, 6, false, OFF, "[value]"},
        {"a connect after an off that went through, read as on", true, false, 0, false, ON, "[value]"},
        {"a connect with no off asked, read as off", false, false, 0, false, OFF, "[value]"},
    };
    for (const ConnectCase& test : cases)
    {
        // A fresh history for each row, as the connect's two steps below work on this list.
        std::vector<HandleFuzz::ValueSet<SQLULEN>> sets;
        if (test.m_isOffAsked)
        {
            // A refused off stays in the history as a set that failed. It is not a value a read
            // may find by itself, but it is what the connect then has to apply.
            sets.push_back(Set(1, 2, OFF, !test.m_isOffRefused));
        }
        // Must come after the off is recorded, since what the connect may apply depends on the
        // sets made before it. From stamp 3 on, a refused off becomes a value that a read beside
        // the connect may find.
        HandleFuzz::ConnectBegins(sets, 3);
        // With an end of 0 the connect has not answered, so the history is left as its beginning
        // made it and the read is judged with the outcome open.
        if (0 != test.m_connectEnd)
        {
            // Gives the same beginning, 3, together with the answer, so that the outcome settles
            // the connect begun above. A failed one takes back the OFF it had made possible, even
            // for a read that lay inside its span.
            HandleFuzz::ConnectReturned(sets, 3, test.m_connectEnd, test.m_hasConnected);
        }
        // Judged after the connect's answer is in the history, although the read at 4-5 ended
        // before the connect returned at 6. The verdict rests on how the connect turned out, not
        // on what was known at the time of the read.
        const std::string wrong =
            HandleFuzz::JudgeValue("AUTOCOMMIT", test.m_read, HandleFuzz::PossibleValues(sets, 4, 5, ON));
        if (std::string(test.m_rule).empty())
        {
            EXPECT_EQ("", wrong) << test.m_name;
        }
        else
        {
            EXPECT_EQ(0u, wrong.find(test.m_rule)) << test.m_name << ": " << wrong;
        }
    }
}

// Names follow the same rule of stamps as the other values, except that the value before any set
// is no shared constant: it is the implicit name made from the statement's own handle. A sibling's
// implicit name is therefore wrong. The end of the test checks the rule between two statements,
// that they may not both surely hold one name.
TEST(HandleFuzzJudgeTest, ACursorNameIsTheStatementsOwnAndHeldOnce)
{
    using Names = std::vector<HandleFuzz::ValueSet<std::string>>;
    // The counterpart of Set for names. It covers only sets that went through, as no row here has
    // one that was refused.
    auto named = [](std::uint64_t in_begin, std::uint64_t in_end, const std::string& in_name)
    {
        HandleFuzz::ValueSet<std::string> set;
        set.m_begin = in_begin;
        set.m_end = in_end;
        set.m_value = in_name;
        set.m_hasSucceeded = true;
        return set;
    };
    // No object lives at this address; the handle serves as a number from which the name is made.
    const std::string implicit = HandleFuzz::ImplicitCursorName(reinterpret_cast<SQLHANDLE>(0x1234));
    // The number is written in decimal: 0x1234 is 4096 + 512 + 48 + 4 = 4660.
    EXPECT_EQ("SQL_CUR4660", implicit);
    struct NameCase
    {
        const char* m_name;
        Names m_sets;
        std::string m_read;
        const char* m_rule;
    };
    // SQL_CUR4661 would be the implicit name of the handle 0x1235, so it differs from the right
    // one by a single digit. Once a name has been set and its call has returned, the implicit name
    // is no longer allowed, but while the set at 4-7 overlaps the read at 5-6 it still is.
    const NameCase cases[] = {
        {"never named, its implicit name", {}, implicit, ""},
        {"never named, a sibling's implicit name", {}, "SQL_CUR4661", "[value]"},
        {"never named, a name another statement was given", {}, "fuzz_cur_1", "[value]"},
        {"never named, no name", {}, "", "[value]"},
        {"named, its name", {named(1, 2, "fuzz_cur_1")}, "fuzz_cur_1", ""},
        {"named, its implicit name", {named(1, 2, "fuzz_cur_1")}, implicit, "[value]"},
        {"named twice, the first name",
         {named(1, 2, "fuzz_cur_1"), named(3, 4, "fuzz_cur_2")}, "fuzz_cur_1", "[value]"},
        {"named beside the read, its implicit name", {named(4, 7, "fuzz_cur_1")}, implicit, ""},
    };
    for (const NameCase& test : cases)
    {
        // The implicit name goes in as the default, so a statement that was never named has
        // exactly one possible name, and an empty one is not it.
        const std::string wrong =
            HandleFuzz::JudgeCursorName(test.m_read, HandleFuzz::PossibleValues(test.m_sets, 5, 6, implicit));
        if (std::string(test.m_rule).empty())
        {
            EXPECT_EQ("", wrong) << test.m_name;
        }
        else
        {
            EXPECT_EQ(0u, wrong.find(test.m_rule)) << test.m_name << ": " << wrong;
        }
    }
    // Two statements that each surely hold one name, once their sets returned.
    EXPECT_EQ(0u, HandleFuzz::JudgeCursorNamesApart({"fuzz_cur_0"}, {"fuzz_cur_0"}).find("[value]"));
    EXPECT_EQ("", HandleFuzz::JudgeCursorNamesApart({"fuzz_cur_0"}, {"fuzz_cur_1"}));
    // Each list holds the names a statement may have at that moment. The second statement may hold
    // its implicit name instead, so the common fuzz_cur_0 proves nothing, and no rule is broken
    // until both lists are down to the same single name.
    EXPECT_EQ("", HandleFuzz::JudgeCursorNamesApart({"fuzz_cur_0"}, {"fuzz_cur_0", "SQL_CUR4660"}));
    // The same doubt on the first statement's side, so the check must look at both lists.
    EXPECT_EQ("", HandleFuzz::JudgeCursorNamesApart({"fuzz_cur_0", "SQL_CUR4661"}, {"fuzz_cur_0"}));
}

// Compares the rows fetched with the rows the fake gave, taking both their order and their number
// into account.
TEST(HandleFuzzJudgeTest, RowsAreTheFakesInOrder)
{
    const std::vector<std::string> given{"a,1", "b,2", "c,3"};
    EXPECT_EQ("", HandleFuzz::JudgeRows(given, given));
    // All three rows are there, but the last two are swapped, which a comparison that ignored
    // order would let through.
    EXPECT_EQ(0u, HandleFuzz::JudgeRows(given, {"a,1", "c,3", "b,2"}).find("[rows]"));
    // The rows that came are right and in order, but the last is missing, so matching the
    // beginning alone is not enough.
    EXPECT_EQ(0u, HandleFuzz::JudgeRows(given, {"a,1", "b,2"}).find("[rows]"));
    // Fetching nothing where three rows were given is a fault too. A comparison that only walked
    // the fetched rows would find nothing to object to.
    EXPECT_EQ(0u, HandleFuzz::JudgeRows(given, {}).find("[rows]"));
}

}  // namespace
