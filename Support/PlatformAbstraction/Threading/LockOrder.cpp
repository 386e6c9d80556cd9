#include "LockOrder.h"

#include <cstddef>
#include <initializer_list>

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

// Kinds of lock that share one place in the order: none of them is ever taken while another of them is
// held, and the check holds them to that, as it does two locks of one kind (a lock is taken only above the
// place of every lock held).
struct Tier
{
    static constexpr std::size_t MOST = 16;

    constexpr Tier(std::initializer_list<LockRank> in_kinds)
    {
        for (LockRank kind : in_kinds)
        {
            m_kinds[m_count++] = kind;
        }
    }

    LockRank m_kinds[MOST] = {};
    std::size_t m_count = 0;
};

// The order, outermost first, and why each lock stands where it stands. A lock's place is after every
// lock that some thread holds while it takes it: a Debug build stops the first thread that takes one
// out of this order (LockOrderCheck.cpp), and ORLEK_LOCK_PAIRS_FILE lists the pairs a run saw.
constexpr Tier ORDER[] = {
    // The driver's list of environments: freeing the last environment retires the driver under it.
    {LockRank::DRIVER},
    // The driver's creation: built, with its settings, messages and log, on the first allocation.
    {LockRank::DRIVER_CREATION},
    // An environment's calls: allocating a connection builds it under this lock.
    {LockRank::ENVIRONMENT_FUNCTION},
    // A connection's calls, and a statement call that runs one at a time per connection: everything of
    // the connection and its statements is reached beneath it.
    {LockRank::CONNECTION},
    // The one process-wide lock over a connect's construction, taken by the connect under its
    // connection's lock; clients, credentials and settings are built beneath it.
    {LockRank::CONNECT_CONSTRUCTION},
    // A connection's non-cancelable section: held for the whole of a connection call that a cancel
    // must not reach, which reaches the connection's statements and stores.
    {LockRank::CONNECTION_CANCEL},
    // The handle table's slots, written by allocations and frees made under a connection's call.
    {LockRank::HANDLE_SLOTS},
    // The connection's statement list: a connection-wide change (a commit, the execution mode, a
    // disconnect) holds it while it reaches each statement, so it comes before every statement lock.
    {LockRank::CONNECTION_STATEMENTS},
    // The connection's explicit descriptors, walked before any statement of theirs is reached.
    {LockRank::CONNECTION_APP_DESCRIPTORS},
    // The connection's cached information and its attribute store: a change of a statement attribute on
    // the connection passes on to every statement's store while it holds its own.
    {LockRank::CONNECTION_INFO},
    {LockRank::CONNECTION_ATTRIBUTES},
    {LockRank::CONNECTION_LOCALE},
    // One statement's calls: held for the whole call, executions included.
    {LockRank::STATEMENT},
    // A statement's non-cancelable section, inside the statement's call; a cancel takes it alone.
    {LockRank::STATEMENT_CANCEL},
    // The connection's counts of cursors, statements and states, kept by its statements' calls.
    {LockRank::CONNECTION_STATE},
    // The explicit cursor names of a connection's statements: a statement checks its new name here
    // while it holds its own lock, so this comes after every statement's, never before.
    {LockRank::CURSOR_NAMES},
    // A statement's descriptors: its calls bind and read them under the statement's lock, and an
    // execution holds its APD, then its IPD, while it fills its IRD.
    {LockRank::APP_DESCRIPTOR},
    {LockRank::IMPL_PARAM_DESCRIPTOR},
    {LockRank::IMPL_ROW_DESCRIPTOR},
    // The statements that use an explicit descriptor: a statement adopts or drops it without its lock,
    // which an execution holds for the whole run.
    {LockRank::APP_DESCRIPTOR_LISTENERS},
    // The environment's attributes and transaction count, read by executions and commits.
    {LockRank::ENVIRONMENT_ATTRIBUTES},
    {LockRank::CONNECTION_TRANSACTION},
    {LockRank::ENVIRONMENT_TRANSACTION},
    // A statement's data-at-execution mark, its attribute store (read by an execution that holds its
    // parameter descriptors), and its run's task.
    {LockRank::NEED_DATA_MARK},
    {LockRank::STATEMENT_ATTRIBUTES},
    {LockRank::TASK_CONDITION},
    {LockRank::CONNECTION_CHILD_COUNTERS},
    {LockRank::TASK},
    // Records: any call posts one while it holds its handle's locks.
    {LockRank::DIAGNOSTICS},
    {LockRank::WARNING_LISTENER},
    // The data source's property stores, reached by the layer's calls and stores.
    {LockRank::DSI_ENVIRONMENT},
    {LockRank::DSI_CONNECTION},
    // The data source's client, its credentials and the AWS layer beneath them. A tier per line; why each
    // comes after the one before:
    // - CLIENT_SDK: a connect builds its clients (credential providers, HTTP clients, the AWS layer's
    //   start) and runs its checks under it, and a client's end stops the AWS layer under it: every lock of
    //   this group but the security context is taken beneath it. SECURITY_CONTEXT, the GSS-API's use
    //   count, is taken only by the driver's start and end, and takes only GSSAPI: never under or over
    //   CLIENT_SDK, so it shares the place.
    {LockRank::CLIENT_SDK, LockRank::SECURITY_CONTEXT},
    // - CLIENT, the client's own state, which a connect's checks take under CLIENT_SDK and a cancel holds
    //   while it tells the start under way; AWS_INIT, the AWS layer's start and stop, which only CLIENT_SDK's
    //   holder takes. Neither takes the other. Before the credentials: a request made under either may
    //   resolve credentials to sign itself.
    {LockRank::CLIENT, LockRank::AWS_INIT},
    // - CREDENTIALS_PROFILE: a profile's resolution runs its plugin's resolution, or an assume-role
    //   request, under it.
    {LockRank::CREDENTIALS_PROFILE},
    // - CREDENTIALS_RESOLVE, a plugin's resolution (an identity provider's assertion, then an unsigned STS
    //   request), and CREDENTIALS_RELOAD, an AWS provider's reload (a file, the instance metadata): each
    //   sends its requests beneath it. A plugin never uses a reloading provider, nor one of those a
    //   plugin: never one under the other.
    {LockRank::CREDENTIALS_RESOLVE, LockRank::CREDENTIALS_RELOAD},
    // - The leaves, taken under any of the above (a request signs, takes a pooled connection and a CA
    //   store; a start's reader asks its continue handler from inside a nested credentials request) and
    //   taking no lock of this group themselves: none is ever taken under another. A query's pending
    //   stops, its result pages' count, its stream's error, the queued tasks' count, the start under way,
    //   a plugin's cached credentials, the GSS-API library, the signer's key, the HTTP pool, the CA
    //   stores, the AWS layer's executor and its overflow of enum names.
    {LockRank::PENDING_STOPS, LockRank::RESULT_BUFFERS, LockRank::STREAM_ERROR, LockRank::QUEUED_TASKS,
     LockRank::START_UNDER_WAY, LockRank::CREDENTIALS_CACHE, LockRank::GSSAPI, LockRank::SIGNER_KEYS,
     LockRank::HTTP_POOL, LockRank::CA_STORE, LockRank::AWS_EXECUTOR, LockRank::AWS_ENUMS},
    // - AWS_LOGGING, the AWS layer's log system: any code of the layer logs under any of its locks (the
    //   layer's start sets the log system under AWS_INIT).
    {LockRank::AWS_LOGGING},
    // Threads and queues: started and fed under any of the locks above, and take none of them.
    {LockRank::THREAD_POOL},
    {LockRank::THREAD_POOL_WORK},
    {LockRank::THREAD},
    {LockRank::STREAM_ROWS},
    {LockRank::QUEUE},
    {LockRank::PROCESS_BARRIER},
    // Process-wide state built on first use, from under any call's locks. A tier per line; why each comes
    // after the one before:
    // - SHARED_SINGLETONS: the driver's start builds the process-wide objects under it (the data source's
    //   driver, its messages, the product's identity), reaching every lock of this group.
    {LockRank::SHARED_SINGLETONS},
    // - ODBC_INI, the installer library's lookup of a DSN's keys; DRIVER_WIDE_SETTINGS, the driver-wide
    //   configuration file, loaded once; MESSAGES, the message files and their readers. Each reads
    //   settings, files or product facts beneath it, never one of the other two: one place.
    {LockRank::ODBC_INI, LockRank::DRIVER_WIDE_SETTINGS, LockRank::MESSAGES},
    // - PRODUCT_INFO, the product's names and paths, taken under DRIVER_WIDE_SETTINGS (the configuration
    //   file's path); MESSAGE_CACHE, the texts already looked up, taken under MESSAGES. Neither under the
    //   other.
    {LockRank::PRODUCT_INFO, LockRank::MESSAGE_CACHE},
    // - DSI_DRIVER, under which the data source driver makes its log on first use: the driver's start
    //   asks for that log under SHARED_SINGLETONS, a message lookup (to log a failure) under MESSAGES and
    //   MESSAGE_CACHE.
    {LockRank::DSI_DRIVER},
    // - LOG_PREFIX, the log files' name prefix, read as the driver's log is made under DSI_DRIVER.
    {LockRank::LOG_PREFIX},
    // - SETTINGS, the driver's setting reader: read under every lock above (the log prefix, the driver's
    //   properties, the message files' path, the product's facts, the installer's libraries).
    {LockRank::SETTINGS},
    // - The leaves, taken under any of the above and taking no lock of this group but the string
    //   conversion's: the identity file (DRIVER_ID), the default collation (COLUMN_METADATA), the
    //   platform's converters made on first use (PLATFORM), the pool of C data cells (C_DATA), the
    //   driver's folder (FILE_SYSTEM, asked by the setting reader). None is ever taken under another.
    {LockRank::DRIVER_ID, LockRank::COLUMN_METADATA, LockRank::PLATFORM, LockRank::C_DATA,
     LockRank::FILE_SYSTEM},
    // - STRING_CONVERSION, a converter's state: any code converts text under any lock (a path read
    //   under FILE_SYSTEM or DRIVER_ID among them), and a conversion takes no lock.
    {LockRank::STRING_CONVERSION},
    // The values of an attribute or property store: looked up, copied out or replaced under it, from
    // under any lock, and nothing is called while it is held.
    {LockRank::ATTRIBUTE_VALUES},
    // The list of statement calls waiting for a shared application descriptor's lock (TeardownYield):
    // named and looked up under it, from under a statement's locks or a teardown's, calling nothing.
    {LockRank::DESCRIPTOR_WAITS},
    // The log and the trace: any code writes them under any lock, and they take nothing.
    {LockRank::LOG},
    {LockRank::TRACE},
    // A test's own bookkeeping, called from inside the driver's calls (a recording logger, say).
    {LockRank::TEST},
};
constexpr std::size_t TIER_COUNT = sizeof(ORDER) / sizeof(ORDER[0]);

struct Places
{
    std::size_t m_place[KIND_COUNT];
    // How often the order names each kind: once, every one of them.
    std::size_t m_namings[KIND_COUNT];

    constexpr Places() : m_place(), m_namings()
    {
        for (std::size_t i = 0; i < TIER_COUNT; ++i)
        {
            for (std::size_t j = 0; j < ORDER[i].m_count; ++j)
            {
                const std::size_t kind = static_cast<std::size_t>(ORDER[i].m_kinds[j]);
                m_place[kind] = i;
                ++m_namings[kind];
            }
        }
    }
};
constexpr Places PLACES;

constexpr bool IsEachKindPlacedOnce()
{
    for (std::size_t kind = 0; kind < KIND_COUNT; ++kind)
    {
        if (1 != PLACES.m_namings[kind])
        {
            return false;
        }
    }
    return true;
}
static_assert(IsEachKindPlacedOnce(), "every kind of lock has one place in the order, and only one");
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
