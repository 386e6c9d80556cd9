#pragma once

// The error codes common to every service, with their numbers. Each service's enumeration
// starts with these (AWS_CORE_ERROR_LIST(AWS_CORE_ERROR_ENUMERATOR)) so that a service code
// and the core code of the same name are one number; a service's own codes start above
// SERVICE_EXTENSION_START_RANGE.
// clang-format off
#define AWS_CORE_ERROR_LIST(X_)                 \
    X_(INCOMPLETE_SIGNATURE, 0)                 \
    X_(INTERNAL_FAILURE, 1)                     \
    X_(INVALID_ACTION, 2)                       \
    X_(INVALID_CLIENT_TOKEN_ID, 3)              \
    X_(INVALID_PARAMETER_COMBINATION, 4)        \
    X_(INVALID_QUERY_PARAMETER, 5)              \
    X_(INVALID_PARAMETER_VALUE, 6)              \
    X_(MISSING_ACTION, 7)                       \
    X_(MISSING_AUTHENTICATION_TOKEN, 8)         \
    X_(MISSING_PARAMETER, 9)                    \
    X_(OPT_IN_REQUIRED, 10)                     \
    X_(REQUEST_EXPIRED, 11)                     \
    X_(SERVICE_UNAVAILABLE, 12)                 \
    X_(THROTTLING, 13)                          \
    X_(VALIDATION, 14)                          \
    X_(ACCESS_DENIED, 15)                       \
    X_(RESOURCE_NOT_FOUND, 16)                  \
    X_(UNRECOGNIZED_CLIENT, 17)                 \
    X_(MALFORMED_QUERY_STRING, 18)              \
    X_(SLOW_DOWN, 19)                           \
    X_(REQUEST_TIME_TOO_SKEWED, 20)             \
    X_(INVALID_SIGNATURE, 21)                   \
    X_(SIGNATURE_DOES_NOT_MATCH, 22)            \
    X_(INVALID_ACCESS_KEY_ID, 23)               \
    X_(REQUEST_TIMEOUT, 24)                     \
    /* Temporary keys that ran out on the way: sent again, the request is signed with renewed keys. */ \
    X_(SESSION_TOKEN_EXPIRED, 25)               \
    X_(NETWORK_CONNECTION, 99)                  \
    X_(UNKNOWN, 100)                            \
    /* The caller gave the request up (its continue handler said no); never retried. */ \
    X_(USER_CANCELLED, 102)

#define AWS_CORE_ERROR_ENUMERATOR(N_, V_) N_ = V_,
// clang-format on

namespace Aws
{
namespace Client
{
enum class CoreErrors
{
    AWS_CORE_ERROR_LIST(AWS_CORE_ERROR_ENUMERATOR)
    SERVICE_EXTENSION_START_RANGE = 128
};
}  // namespace Client
}  // namespace Aws
