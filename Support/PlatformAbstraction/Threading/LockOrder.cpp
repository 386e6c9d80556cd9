#include "LockOrder.h"

namespace Orlek
{
namespace Support
{
namespace
{
const char* const KIND_NAMES[] = {
#define ORLEK_LOCK_KIND_NAME(name) #name,
    ORLEK_LOCK_KINDS(ORLEK_LOCK_KIND_NAME)
#undef ORLEK_LOCK_KIND_NAME
};
constexpr std::size_t KIND_COUNT = sizeof(KIND_NAMES) / sizeof(KIND_NAMES[0]);

// The order, outermost first, and why each lock stands where it stands. A lock's place is after every
// lock that some thread holds while it takes it: a Debug build stops the first thread that takes one
// out of this order (LockOrderCheck.cpp), and ORLEK_LOCK_PAIRS_FILE lists the pairs a run saw.
constexpr LockRank ORDER[] = {
    // The driver's list of environments: freeing the last environment retires the driver under it.
    LockRank::DRIVER,
    // The driver's creation: built, with its settings, messages and log, on the first allocation.
    LockRank::DRIVER_CREATION,
    // An environment's calls: allocating a connection builds it under this lock.
    LockRank::ENVIRONMENT_FUNCTION,
    // A connection's calls, and a statement call that runs one at a time per connection: everything of
    // the connection and its statements is reached beneath it.
    LockRank::CONNECTION,
    // The one process-wide lock over a connect's construction, taken by the connect under its
    // connection's lock; clients, credentials and settings are built beneath it.
    LockRank::CONNECT_CONSTRUCTION,
    // A connection's non-cancelable section: held for the whole of a connection call that a cancel
    // must not reach, which reaches the connection's statements and stores.
    LockRank::CONNECTION_CANCEL,
    // The handle table's slots, written by allocations and frees made under a connection's call.
    LockRank::HANDLE_SLOTS,
    // The connection's statement list: a connection-wide change (a commit, the execution mode, a
    // disconnect) holds it while it reaches each statement, so it comes before every statement lock.
    LockRank::CONNECTION_STATEMENTS,
    // The connection's explicit descriptors, walked before any statement of theirs is reached.
    LockRank::CONNECTION_APP_DESCRIPTORS,
    // The connection's cached information and its attribute store: a change of a statement attribute on
    // the connection passes on to every statement's store while it holds its own.
    LockRank::CONNECTION_INFO,
    LockRank::CONNECTION_ATTRIBUTES,
    LockRank::CONNECTION_LOCALE,
    // One statement's calls: held for the whole call, executions included.
    LockRank::STATEMENT,
    // A statement's non-cancelable section, inside the statement's call; a cancel takes it alone.
    LockRank::STATEMENT_CANCEL,
    // The connection's counts of cursors, statements and states, kept by its statements' calls.
    LockRank::CONNECTION_STATE,
    // The explicit cursor names of a connection's statements: a statement checks its new name here
    // while it holds its own lock, so this comes after every statement's, never before.
    LockRank::CURSOR_NAMES,
    // A statement's descriptors: its calls bind and read them under the statement's lock, and an
    // execution holds its APD, then its IPD, while it fills its IRD.
    LockRank::APP_DESCRIPTOR,
    LockRank::IMPL_PARAM_DESCRIPTOR,
    LockRank::IMPL_ROW_DESCRIPTOR,
    // The statements that use an explicit descriptor: a statement adopts or drops it without its lock,
    // which an execution holds for the whole run.
    LockRank::APP_DESCRIPTOR_LISTENERS,
    // The environment's attributes and transaction count, read by executions and commits.
    LockRank::ENVIRONMENT_ATTRIBUTES,
    LockRank::CONNECTION_TRANSACTION,
    LockRank::ENVIRONMENT_TRANSACTION,
    // A statement's data-at-execution mark, its attribute store (read by an execution that holds its
    // parameter descriptors), and its run's task.
    LockRank::NEED_DATA_MARK,
    LockRank::STATEMENT_ATTRIBUTES,
    LockRank::TASK_CONDITION,
    LockRank::CONNECTION_CHILD_COUNTERS,
    LockRank::TASK,
    // Records: any call posts one while it holds its handle's locks.
    LockRank::DIAGNOSTICS,
    LockRank::WARNING_LISTENER,
    // The data source's property stores, reached by the layer's calls and stores.
    LockRank::DSI_ENVIRONMENT,
    LockRank::DSI_CONNECTION,
    // The data source's client and what its requests share: a request takes its client's state, then
    // the start, stop, result and credential state it needs, then the HTTP layer's.
    LockRank::CLIENT_SDK,
    LockRank::CLIENT,
    LockRank::PENDING_STOPS,
    LockRank::RESULT_BUFFERS,
    LockRank::STREAM_ERROR,
    LockRank::QUEUED_TASKS,
    LockRank::CREDENTIALS_PROFILE,
    LockRank::CREDENTIALS_RESOLVE,
    LockRank::START_UNDER_WAY,
    LockRank::CREDENTIALS_CACHE,
    LockRank::CREDENTIALS_RELOAD,
    LockRank::SECURITY_CONTEXT,
    LockRank::GSSAPI,
    LockRank::SIGNER_KEYS,
    LockRank::HTTP_POOL,
    LockRank::CA_STORE,
    LockRank::AWS_INIT,
    LockRank::AWS_EXECUTOR,
    LockRank::AWS_ENUMS,
    LockRank::AWS_LOGGING,
    // Threads and queues: started and fed under any of the locks above, and take none of them.
    LockRank::THREAD_POOL,
    LockRank::THREAD_POOL_WORK,
    LockRank::THREAD,
    LockRank::STREAM_ROWS,
    LockRank::QUEUE,
    LockRank::PROCESS_BARRIER,
    // Process-wide state built on first use, from under any call's locks; each reads settings, files
    // and messages beneath it.
    LockRank::SHARED_SINGLETONS,
    LockRank::ODBC_INI,
    LockRank::DRIVER_WIDE_SETTINGS,
    LockRank::PRODUCT_INFO,
    LockRank::DRIVER_ID,
    LockRank::COLUMN_METADATA,
    LockRank::MESSAGES,
    LockRank::MESSAGE_CACHE,
    LockRank::DSI_DRIVER,
    LockRank::PLATFORM,
    LockRank::STRING_CONVERSION,
    LockRank::C_DATA,
    LockRank::LOG_PREFIX,
    LockRank::SETTINGS,
    LockRank::FILE_SYSTEM,
    // The values of an attribute or property store: looked up, copied out or replaced under it, from
    // under any lock, and nothing is called while it is held.
    LockRank::ATTRIBUTE_VALUES,
    // The log and the trace: any code writes them under any lock, and they take nothing.
    LockRank::LOG,
    LockRank::TRACE,
    // A test's own bookkeeping, called from inside the driver's calls (a recording logger, say).
    LockRank::TEST,
};
static_assert(sizeof(ORDER) / sizeof(ORDER[0]) == KIND_COUNT, "every kind of lock has one place in the order");

struct Places
{
    std::size_t m_place[KIND_COUNT];

    constexpr Places() : m_place()
    {
        for (std::size_t i = 0; i < KIND_COUNT; ++i)
        {
            m_place[static_cast<std::size_t>(ORDER[i])] = i;
        }
    }
};
constexpr Places PLACES;

constexpr bool IsEachKindPlacedOnce()
{
    bool seen[KIND_COUNT] = {};
    for (std::size_t i = 0; i < KIND_COUNT; ++i)
    {
        const std::size_t kind = static_cast<std::size_t>(ORDER[i]);
        if (seen[kind])
        {
            return false;
        }
        seen[kind] = true;
    }
    return true;
}
static_assert(IsEachKindPlacedOnce(), "a kind of lock stands once in the order");
}  // namespace

const char* GetLockRankName(LockRank in_rank)
{
    const std::size_t index = static_cast<std::size_t>(in_rank);
    return (index < KIND_COUNT) ? KIND_NAMES[index] : "?";
}

std::size_t GetLockOrderPlace(LockRank in_rank)
{
    return PLACES.m_place[static_cast<std::size_t>(in_rank)];
}
}  // namespace Support
}  // namespace Orlek
