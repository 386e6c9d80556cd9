/*
 * Holds what came back for a request: headers under lower-case names, a body stream and a possible
 * client error. Both constructors and the ownership swap leave m_body non-null, which the
 * accessors rely on when they dereference it unchecked.
 */
#include "AwsCore/Http/HttpResponse.h"

#include "AwsCore/Utils/StringUtils.h"

namespace Aws
{
namespace Http
{
HttpResponse::HttpResponse(const Aws::IOStreamFactory& in_bodyFactory)
    : m_body(in_bodyFactory ? in_bodyFactory() : nullptr)
{
    if (!m_body)
    {
        m_body.reset(new ResponseBodyStream);
    }
}

void HttpResponse::AddHeader(const std::string& in_name, const std::string& in_value)
{
    m_headers[Utils::StringUtils::ToLower(in_name.c_str())] = in_value;
}

std::string HttpResponse::GetHeader(const std::string& in_name) const
{
    auto found = m_headers.find(Utils::StringUtils::ToLower(in_name.c_str()));
    return found == m_headers.end() ? std::string() : found->second;
}

bool HttpResponse::HasHeader(const std::string& in_name) const
{
    return m_headers.count(Utils::StringUtils::ToLower(in_name.c_str())) != 0;
}

std::unique_ptr<std::iostream> HttpResponse::SwapResponseStreamOwnership()
{
    // The replacement is made before the swap, so if its allocation throws, the response still has
    // its body.
    std::unique_ptr<std::iostream> body(new ResponseBodyStream);
    body.swap(m_body);
    return body;
}

void HttpResponse::ReserveBody(std::size_t in_bytes)
{
    // A factory's stream may be of another type; the cast then gives null and the reservation is
    // skipped, which costs only speed.
    auto* body = dynamic_cast<ResponseBodyStream*>(m_body.get());
    if (nullptr != body)
    {
        body->Reserve(in_bytes);
    }
}

void HttpResponse::SetClientError(Client::CoreErrors in_type, const std::string& in_message,
                                  bool in_retryable)
{
    m_hasClientError = true;
    m_clientErrorType = in_type;
    m_clientErrorMessage = in_message;
    m_clientErrorRetryable = in_retryable;
}
}  // namespace Http
}  // namespace Aws
