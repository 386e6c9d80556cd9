// Failed Divero calls turned into the driver's one diagnostic, and stored fetch errors rethrown.
#include "Divero/API/AOClientErrors.h"

#include "AwsCore/Client/CoreErrors.h"
#include "Divero/AOErrors.h"
#include "Divero/AOTextConversion.h"
#include "Divero/API/AOExecutionContext.h"
#include "Divero/API/AOResultSetBuffer.h"
#include "Support/MessageKey.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace Divero
{
namespace
{
using Aws::Client::CoreErrors;

// The core error types the error marshaller gives to the authentication
// failures of a Divero request.
bool IsAuthenticationError(std::int32_t in_errorType)
{
    // Only the type is judged here. Whether it counts as a failed login also depends on the
    // connection state, which StateOf checks.
    return IsCoreErrorOneOf(in_errorType,
                            {CoreErrors::INCOMPLETE_SIGNATURE, CoreErrors::MISSING_AUTHENTICATION_TOKEN,
                             CoreErrors::UNRECOGNIZED_CLIENT, CoreErrors::INVALID_SIGNATURE,
                             CoreErrors::SIGNATURE_DOES_NOT_MATCH, CoreErrors::INVALID_ACCESS_KEY_ID});
}

Support::DiagState StateOf(std::int32_t in_errorType, const std::string& in_message, bool in_isConnected)
{
    if (Support::DoesStringBeginWithCI(in_message, "SYNTAX_ERROR"))
    {
        return Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION;
    }
    if (IsAuthenticationError(in_errorType) && !in_isConnected)
    {
        return Support::DIAG_INVALID_AUTH_SPEC;
    }
    // The endpoint could not be reached while connecting: the application's cue to check the
    // address or the network rather than the query.
    if (IsCoreErrorOneOf(in_errorType, {CoreErrors::NETWORK_CONNECTION}) && !in_isConnected)
    {
        return Support::DIAG_UNABLE_TO_CONNECT;
    }
    return Support::DIAG_GENERAL_ERROR;
}
}  // namespace

// Compares plain integers, so callers can pass the error type of Glue or Divero after a cast. An
// empty list matches nothing.
bool IsCoreErrorOneOf(std::int32_t in_errorType, std::initializer_list<Aws::Client::CoreErrors> in_types)
{
    for (Aws::Client::CoreErrors type : in_types)
    {
        if (static_cast<std::int32_t>(type) == in_errorType)
        {
            return true;
        }
    }
    return false;
}

// For 15, 403, "Denied" and "no" it appends "Divero Error No: 15, HTTP Response Code: 403,
// Exception Name: Denied, Error Message: no". With -1, -1 and an empty name, only "Error Message:
// no" is added.
void CreateErrorMessage(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                        const std::string& in_exceptionName, const std::string& in_message,
                        std::string& io_text)
{
    if (in_errorType > 0)
    {
        io_text += "Divero Error No: " + std::to_string(in_errorType) + ", ";
    }
    if (in_httpResponseCode > 0)
    {
        io_text += "HTTP Response Code: " + std::to_string(in_httpResponseCode) + ", ";
    }
    if (!in_exceptionName.empty())
    {
        io_text += "Exception Name: " + in_exceptionName + ", ";
    }
    // Written even for an empty message, so the text does not end in the separator of an earlier
    // part.
    io_text += "Error Message: " + in_message;
}

std::string ComposeErrorText(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                             const std::string& in_exceptionName, const std::string& in_message,
                             const AOExecutionContext* in_context)
{
    std::string text;
    CreateErrorMessage(in_errorType, in_httpResponseCode, in_exceptionName, in_message, text);
    // A null context means that no execution belongs to the error. A context whose id is still
    // empty does add the suffix, with nothing after the colon.
    if (nullptr != in_context)
    {
        text += " [Execution ID: " + in_context->m_queryExecutionId + "]";
    }
    return text;
}

// in_isConnected affects only the SQLSTATE, not the text. The text is composed in UTF-8 and
// converted once, when it becomes the message parameter.
void ThrowDiveroClientError(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                            const std::string& in_exceptionName, const std::string& in_message,
                            const AOExecutionContext* in_context, bool in_isConnected)
{
    ThrowAOError(StateOf(in_errorType, in_message, in_isConnected), MSG_KEY("AODiveroClientError"),
                 {FromUtf8(ComposeErrorText(in_errorType, in_httpResponseCode, in_exceptionName, in_message,
                                            in_context))});
}

void CheckAndThrowFetchError(AOResultSetBuffer& io_buffer)
{
    // Detach passes ownership of the stored error to this local pointer, so it is freed on leaving
    // the function, by the throw as well. With no stored error the function simply returns.
    Support::AutoPtr<Support::ErrorException> error(io_buffer.GetFetchError().Detach());
    if (nullptr != error.Get())
    {
        // Throws a copy, because the original is destroyed while the stack unwinds.
        ORLEK_THROW(Support::ErrorException(*error));
    }
}
}  // namespace Divero
}  // namespace Orlek
