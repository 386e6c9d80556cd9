// The one shape of every failed Divero call: its composed text, its SQLSTATE and its diagnostic.
#pragma once

#include "AwsCore/Client/CoreErrors.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace Orlek
{
namespace Divero
{
struct AOExecutionContext;
class AOResultSetBuffer;

// The error type of a call that itself succeeded (a FAILED query, a bad page).
const std::int32_t AO_NO_ERROR_TYPE = -1;

// Whether an error type (of any service's enumeration) is one of these core types.
bool IsCoreErrorOneOf(std::int32_t in_errorType, std::initializer_list<Aws::Client::CoreErrors> in_types);

// Appends "Divero Error No: t, HTTP Response Code: c, Exception Name: n, Error
// Message: m", leaving out the type when not above 0, the code when not above
// 0 and the name when empty.
void CreateErrorMessage(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                        const std::string& in_exceptionName, const std::string& in_message,
                        std::string& io_text);

// The error text followed, when a context is given, by " [Execution ID: <id>]".
std::string ComposeErrorText(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                             const std::string& in_exceptionName, const std::string& in_message,
                             const AOExecutionContext* in_context);

// Throws HY000 (42000 for a service message beginning SYNTAX_ERROR; before the
// connection is up, 28000 for an authentication failure and 08001 for an
// endpoint that cannot be reached) "AODiveroClientError" with the composed
// text and, when a context is given, its execution id.
[[noreturn]] void ThrowDiveroClientError(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                                         const std::string& in_exceptionName, const std::string& in_message,
                                         const AOExecutionContext* in_context, bool in_isConnected);

// Throws, on the caller's thread, the error a fetch left in the buffer; the
// slot is empty afterwards.
void CheckAndThrowFetchError(AOResultSetBuffer& io_buffer);
}  // namespace Divero
}  // namespace Orlek
