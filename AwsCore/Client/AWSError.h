/*
 * Holds a failure as plain values, so that it can be copied, moved and handed from the core error
 * family to a service's own. The code and the retry flag have no setters: they come from
 * construction or from assigning a whole error, while name, message, headers and status can be
 * filled in later from an answer. The converting constructor reads its source through the getters
 * because each instantiation is a separate class, without access to another's private fields.
 */
#pragma once

#include <string>

#include "AwsCore/Http/HttpTypes.h"

namespace Aws
{
namespace Client
{
// A failed call: the error code of the service's error family, the service's exception name and message,
// the answer's headers and status, and whether the call may succeed when sent again.
template <typename ERROR_TYPE>
class AWSError
{
public:
    // The code is value-initialised to number 0, which in CoreErrors is INCOMPLETE_SIGNATURE and
    // not UNKNOWN.
    AWSError() : m_errorType(), m_isRetryable(false) {}
    AWSError(ERROR_TYPE in_errorType, bool in_isRetryable)
        : m_errorType(in_errorType), m_isRetryable(in_isRetryable)
    {
    }
    AWSError(ERROR_TYPE in_errorType, const std::string& in_exceptionName, const std::string& in_message,
             bool in_isRetryable)
        : m_errorType(in_errorType),
          m_exceptionName(in_exceptionName),
          m_message(in_message),
          m_isRetryable(in_isRetryable)
    {
    }

    // Carries every field over into another error family; the code keeps its number.
    template <typename OTHER_ERROR_TYPE>
    AWSError(const AWSError<OTHER_ERROR_TYPE>& in_other)
        : m_errorType(static_cast<ERROR_TYPE>(static_cast<int>(in_other.GetErrorType()))),
          m_exceptionName(in_other.GetExceptionName()),
          m_message(in_other.GetMessage()),
          m_responseHeaders(in_other.GetResponseHeaders()),
          m_responseCode(in_other.GetResponseCode()),
          m_isRetryable(in_other.ShouldRetry())
    {
    }

    // A constructor template never counts as a copy constructor, so same-type copies use these and
    // not the conversion above.
    AWSError(const AWSError&) = default;
    AWSError(AWSError&&) = default;
    AWSError& operator=(const AWSError&) = default;
    AWSError& operator=(AWSError&&) = default;

    ERROR_TYPE GetErrorType() const { return m_errorType; }
    const std::string& GetExceptionName() const { return m_exceptionName; }
    void SetExceptionName(const std::string& in_name) { m_exceptionName = in_name; }
    const std::string& GetMessage() const { return m_message; }
    void SetMessage(const std::string& in_message) { m_message = in_message; }
    bool ShouldRetry() const { return m_isRetryable; }
    const Http::HeaderValueCollection& GetResponseHeaders() const { return m_responseHeaders; }
    void SetResponseHeaders(const Http::HeaderValueCollection& in_headers) { m_responseHeaders = in_headers; }
    bool ResponseHeaderExists(const std::string& in_name) const
    {
        return m_responseHeaders.count(in_name) != 0;
    }
    Http::HttpResponseCode GetResponseCode() const { return m_responseCode; }
    void SetResponseCode(Http::HttpResponseCode in_code) { m_responseCode = in_code; }

private:
    ERROR_TYPE m_errorType;
    std::string m_exceptionName;
    std::string m_message;
    Http::HeaderValueCollection m_responseHeaders;
    // Stays REQUEST_NOT_MADE until a status is set, which marks errors that no answer stands
    // behind.
    Http::HttpResponseCode m_responseCode = Http::HttpResponseCode::REQUEST_NOT_MADE;
    bool m_isRetryable;
};
}  // namespace Client
}  // namespace Aws
