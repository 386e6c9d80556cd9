#pragma once

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "AwsCore/Client/CoreErrors.h"
#include "AwsCore/Core.h"
#include "AwsCore/Http/HttpTypes.h"
#include "AwsCore/Http/ResponseBody.h"

namespace Aws
{
namespace Http
{
class HttpResponse
{
public:
    HttpResponse() : m_body(new ResponseBodyStream) {}
    // The body is written into the stream in_bodyFactory makes; without a factory, or when it makes
    // none, into a fresh one.
    explicit HttpResponse(const Aws::IOStreamFactory& in_bodyFactory);

    HttpResponseCode GetResponseCode() const { return m_responseCode; }
    void SetResponseCode(HttpResponseCode in_code) { m_responseCode = in_code; }

    // Header names are stored in lower case.
    void AddHeader(const std::string& in_name, const std::string& in_value);
    std::string GetHeader(const std::string& in_name) const;
    bool HasHeader(const std::string& in_name) const;
    const HeaderValueCollection& GetHeaders() const { return m_headers; }
    void ClearHeaders() { m_headers.clear(); }

    std::iostream& GetResponseBody() const { return *m_body; }
    // Room for a body of in_bytes, taken before it is written (from its announced length).
    void ReserveBody(std::size_t in_bytes);
    // The whole body as text; the stream's read position is kept.
    std::string ReadBody() const { return ReadWholeStream(*m_body); }
    // Hands the body stream over; the response keeps an empty stream.
    std::unique_ptr<std::iostream> SwapResponseStreamOwnership();

    // A failure below HTTP (no connection, TLS, timeout): the request got no complete answer.
    bool HasClientError() const { return m_hasClientError; }
    Client::CoreErrors GetClientErrorType() const { return m_clientErrorType; }
    const std::string& GetClientErrorMessage() const { return m_clientErrorMessage; }
    // Whether sending the request again may succeed (not for certificate failures).
    bool IsClientErrorRetryable() const { return m_clientErrorRetryable; }
    void SetClientError(Client::CoreErrors in_type, const std::string& in_message, bool in_retryable);
    // Whether the client error is that no connection to the endpoint could be made (refused,
    // unresolved, connect timeout): the request never reached anyone.
    bool IsEndpointUnreachable() const { return m_endpointUnreachable; }
    void SetEndpointUnreachable() { m_endpointUnreachable = true; }
    // Whether the client error is that the connection went the request timeout without a byte.
    bool IsStalled() const { return m_stalled; }
    void SetStalled() { m_stalled = true; }

private:
    HttpResponseCode m_responseCode = HttpResponseCode::REQUEST_NOT_MADE;
    HeaderValueCollection m_headers;
    std::unique_ptr<std::iostream> m_body;
    bool m_hasClientError = false;
    Client::CoreErrors m_clientErrorType = Client::CoreErrors::UNKNOWN;
    std::string m_clientErrorMessage;
    bool m_clientErrorRetryable = false;
    bool m_endpointUnreachable = false;
    bool m_stalled = false;
};
}  // namespace Http
}  // namespace Aws
