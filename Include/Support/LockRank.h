// The names of the driver's locks, one per kind; Support/PlatformAbstraction/Threading/LockOrder.cpp
// ranks them in the one order in which threads take locks.
#pragma once

#include <cstdint>

// Debug builds check every lock taken against that order; Release builds carry no rank at all.
#if !defined(NDEBUG)
#define ORLEK_LOCK_ORDER_CHECKED 1
#endif

namespace Orlek
{
namespace Support
{
#define ORLEK_LOCK_KINDS(X)                                                                                  \
    X(DRIVER_CREATION)                                                                                      \
    X(DRIVER)                                                                                               \
    X(HANDLE_SLOTS)                                                                                         \
    X(ENVIRONMENT_FUNCTION)                                                                                 \
    X(ENVIRONMENT_TRANSACTION)                                                                              \
    X(ENVIRONMENT_ATTRIBUTES)                                                                               \
    X(CONNECTION)                                                                                           \
    X(CONNECT_CONSTRUCTION)                                                                                 \
    X(CONNECTION_TRANSACTION)                                                                               \
    X(CONNECTION_STATEMENTS)                                                                                \
    X(CONNECTION_APP_DESCRIPTORS)                                                                           \
    X(CONNECTION_CANCEL)                                                                                    \
    X(CONNECTION_STATE)                                                                                     \
    X(CONNECTION_CHILD_COUNTERS)                                                                            \
    X(CONNECTION_INFO)                                                                                      \
    X(CONNECTION_ATTRIBUTES)                                                                                \
    X(CONNECTION_LOCALE)                                                                                    \
    X(CURSOR_NAMES)                                                                                         \
    X(TASK_CONDITION)                                                                                       \
    X(TASK)                                                                                                 \
    X(STATEMENT)                                                                                            \
    X(STATEMENT_CANCEL)                                                                                     \
    X(NEED_DATA_MARK)                                                                                       \
    X(STATEMENT_ATTRIBUTES)                                                                                 \
    X(APP_DESCRIPTOR)                                                                                       \
    X(IMPL_PARAM_DESCRIPTOR)                                                                                \
    X(IMPL_ROW_DESCRIPTOR)                                                                                  \
    X(APP_DESCRIPTOR_LISTENERS)                                                                             \
    X(DIAGNOSTICS)                                                                                          \
    X(WARNING_LISTENER)                                                                                     \
    X(DSI_DRIVER)                                                                                           \
    X(DSI_ENVIRONMENT)                                                                                      \
    X(DSI_CONNECTION)                                                                                       \
    X(CLIENT)                                                                                               \
    X(CLIENT_SDK)                                                                                           \
    X(PENDING_STOPS)                                                                                        \
    X(START_UNDER_WAY)                                                                                      \
    X(RESULT_BUFFERS)                                                                                       \
    X(STREAM_ROWS)                                                                                          \
    X(STREAM_ERROR)                                                                                         \
    X(QUEUED_TASKS)                                                                                         \
    X(CREDENTIALS_CACHE)                                                                                    \
    X(CREDENTIALS_PROFILE)                                                                                  \
    X(CREDENTIALS_RESOLVE)                                                                                  \
    X(CREDENTIALS_RELOAD)                                                                                   \
    X(SECURITY_CONTEXT)                                                                                     \
    X(GSSAPI)                                                                                               \
    X(SIGNER_KEYS)                                                                                          \
    X(HTTP_POOL)                                                                                            \
    X(CA_STORE)                                                                                             \
    X(AWS_INIT)                                                                                             \
    X(AWS_EXECUTOR)                                                                                         \
    X(AWS_ENUMS)                                                                                            \
    X(AWS_LOGGING)                                                                                          \
    X(THREAD_POOL)                                                                                          \
    X(THREAD_POOL_WORK)                                                                                     \
    X(THREAD)                                                                                               \
    X(QUEUE)                                                                                                \
    X(PROCESS_BARRIER)                                                                                      \
    X(SHARED_SINGLETONS)                                                                                    \
    X(ODBC_INI)                                                                                             \
    X(SETTINGS)                                                                                             \
    X(DRIVER_WIDE_SETTINGS)                                                                                 \
    X(PRODUCT_INFO)                                                                                         \
    X(DRIVER_ID)                                                                                            \
    X(COLUMN_METADATA)                                                                                      \
    X(FILE_SYSTEM)                                                                                          \
    X(ATTRIBUTE_VALUES)                                                                                     \
    X(DESCRIPTOR_WAITS)                                                                                     \
    X(MESSAGES)                                                                                             \
    X(MESSAGE_CACHE)                                                                                        \
    X(PLATFORM)                                                                                             \
    X(STRING_CONVERSION)                                                                                    \
    X(C_DATA)                                                                                               \
    X(LOG_PREFIX)                                                                                           \
    X(LOG)                                                                                                  \
    X(TRACE)                                                                                                \
    X(TEST)

// Which lock a lock is, for its rank and for the checker's messages.
enum class LockRank : std::uint16_t
{
#define ORLEK_LOCK_KIND_ENUM(name) name,
    ORLEK_LOCK_KINDS(ORLEK_LOCK_KIND_ENUM)
#undef ORLEK_LOCK_KIND_ENUM
};

// The name as written in the list.
const char* GetLockRankName(LockRank in_rank);
}  // namespace Support
}  // namespace Orlek
