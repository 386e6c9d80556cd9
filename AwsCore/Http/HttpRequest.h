#pragma once

#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "AwsCore/Core.h"
#include "AwsCore/Http/HttpTypes.h"
#include "AwsCore/Http/URI.h"

namespace Aws
{
namespace Http
{
// Asked while a request waits (on the connection or between attempts): false gives it up at once,
// with a USER_CANCELLED error that is not retried.
using ContinueRequestHandler = std::function<bool()>;
// Called on the sending thread as an attempt's transfer begins: from then on the endpoint may receive the
// request. Before it, the request (given up, or waiting for a connection) has surely not reached it.
using SendingHandler = std::function<void()>;
// Asked when a transfer has gone the request timeout without progress: true lets it wait on past the
// timeout (its continue handler still ends it); false, or none, ends it as timed out.
using PastTimeoutHandler = std::function<bool()>;

class HttpRequest
{
public:
    HttpRequest(const URI& in_uri, HttpMethod in_method) : m_uri(in_uri), m_method(in_method) {}

    const URI& GetUri() const { return m_uri; }
    URI& GetUri() { return m_uri; }
    HttpMethod GetMethod() const { return m_method; }

    // Header names are stored in lower case; a header set again replaces the earlier value.
    void SetHeaderValue(const std::string& in_name, const std::string& in_value);
    std::string GetHeaderValue(const std::string& in_name) const;
    bool HasHeader(const std::string& in_name) const;
    void DeleteHeader(const std::string& in_name);
    const HeaderValueCollection& GetHeaders() const { return m_headers; }

    void AddContentBody(const std::shared_ptr<std::iostream>& in_body) { m_body = in_body; }
    const std::shared_ptr<std::iostream>& GetContentBody() const { return m_body; }
    // The whole body as text (empty without a body); the stream's read position is kept.
    std::string ReadBody() const;

    // A shorter limit than the client's connect timeout for this request alone; 0 keeps the client's.
    void SetConnectTimeoutMs(long in_timeoutMs) { m_connectTimeoutMs = in_timeoutMs; }
    long GetConnectTimeoutMs() const { return m_connectTimeoutMs; }

    void SetContinueRequestHandler(const ContinueRequestHandler& in_handler)
    {
        m_continueHandler = in_handler;
    }
    const ContinueRequestHandler& GetContinueRequestHandler() const { return m_continueHandler; }

    void SetSendingHandler(const SendingHandler& in_handler) { m_sendingHandler = in_handler; }
    const SendingHandler& GetSendingHandler() const { return m_sendingHandler; }

    void SetPastTimeoutHandler(const PastTimeoutHandler& in_handler) { m_pastTimeoutHandler = in_handler; }
    const PastTimeoutHandler& GetPastTimeoutHandler() const { return m_pastTimeoutHandler; }

    // Makes the stream the response's body is written into (none: the response's own).
    void SetResponseStreamFactory(const Aws::IOStreamFactory& in_factory)
    {
        m_responseStreamFactory = in_factory;
    }
    const Aws::IOStreamFactory& GetResponseStreamFactory() const { return m_responseStreamFactory; }

private:
    URI m_uri;
    HttpMethod m_method;
    HeaderValueCollection m_headers;
    std::shared_ptr<std::iostream> m_body;
    long m_connectTimeoutMs = 0;
    ContinueRequestHandler m_continueHandler;
    SendingHandler m_sendingHandler;
    PastTimeoutHandler m_pastTimeoutHandler;
    Aws::IOStreamFactory m_responseStreamFactory;
};
}  // namespace Http
}  // namespace Aws
