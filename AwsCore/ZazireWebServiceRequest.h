// The base of every service request: its body, headers and query parameters as the client sends them.
#pragma once

#include <iostream>
#include <memory>

#include "AwsCore/Core.h"
#include "AwsCore/Http/HttpRequest.h"
#include "AwsCore/Http/HttpTypes.h"
#include "AwsCore/Http/URI.h"

namespace Aws
{
class ZazireWebServiceRequest
{
public:
    ZazireWebServiceRequest() = default;
    ZazireWebServiceRequest(const ZazireWebServiceRequest&) = default;
    ZazireWebServiceRequest(ZazireWebServiceRequest&&) = default;
    ZazireWebServiceRequest& operator=(const ZazireWebServiceRequest&) = default;
    ZazireWebServiceRequest& operator=(ZazireWebServiceRequest&&) = default;
    virtual ~ZazireWebServiceRequest() = default;

    // The body to send, or null for none.
    virtual std::shared_ptr<Aws::IOStream> GetBody() const = 0;
    virtual Aws::Http::HeaderValueCollection GetHeaders() const = 0;
    virtual void AddQueryStringParameters(Aws::Http::URI& io_uri) const { (void)io_uri; }
    // Whether the body's hash goes into the signature (always over plain HTTP).
    virtual bool SignBody() const { return true; }
    virtual const char* GetServiceRequestName() const = 0;

    // Lets the caller give the request up while it waits, from another thread (none: never).
    void SetContinueRequestHandler(const Http::ContinueRequestHandler& in_handler)
    {
        m_continueHandler = in_handler;
    }
    const Http::ContinueRequestHandler& GetContinueRequestHandler() const { return m_continueHandler; }

    // Told when an attempt begins to send the request (none: nobody is told).
    void SetSendingHandler(const Http::SendingHandler& in_handler) { m_sendingHandler = in_handler; }
    const Http::SendingHandler& GetSendingHandler() const { return m_sendingHandler; }

    // Lets a transfer that went the request timeout without progress wait on (none: it times out).
    void SetPastTimeoutHandler(const Http::PastTimeoutHandler& in_handler)
    {
        m_pastTimeoutHandler = in_handler;
    }
    const Http::PastTimeoutHandler& GetPastTimeoutHandler() const { return m_pastTimeoutHandler; }

    // Where the answer's body is written, attempt by attempt (none: a fresh body stream each time).
    void SetResponseStreamFactory(const Aws::IOStreamFactory& in_factory)
    {
        m_responseStreamFactory = in_factory;
    }
    const Aws::IOStreamFactory& GetResponseStreamFactory() const { return m_responseStreamFactory; }

protected:
    virtual Aws::Http::HeaderValueCollection GetRequestSpecificHeaders() const { return {}; }

private:
    Http::ContinueRequestHandler m_continueHandler;
    Http::SendingHandler m_sendingHandler;
    Http::PastTimeoutHandler m_pastTimeoutHandler;
    Aws::IOStreamFactory m_responseStreamFactory;
};
}  // namespace Aws
