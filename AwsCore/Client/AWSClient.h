// The base of every service client: builds, signs and sends a request, retries it by the configured
// strategy and turns the answer into a result or an error.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "AwsCore/Client/AWSAuthSigner.h"
#include "AwsCore/Client/AWSError.h"
#include "AwsCore/Client/CoreErrors.h"
#include "AwsCore/Http/HttpResponse.h"
#include "AwsCore/Http/HttpTypes.h"
#include "AwsCore/Http/URI.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/Utils/Outcome.h"
#include "AwsCore/Utils/Stream/ResponseStream.h"
#include "AwsCore/Utils/Xml/XmlSerializer.h"
#include "AwsCore/ZazireWebServiceRequest.h"
#include "AwsCore/ZazireWebServiceResult.h"

namespace Aws
{
namespace Http
{
class HttpClient;
class HttpRequest;
}  // namespace Http

namespace Client
{
struct ClientConfiguration;
class AWSErrorMarshaller;
class RetryStrategy;

using HttpResponseOutcome = Utils::Outcome<std::shared_ptr<Http::HttpResponse>, AWSError<CoreErrors>>;
using StreamOutcome =
    Utils::Outcome<ZazireWebServiceResult<Utils::Stream::ResponseStream>, AWSError<CoreErrors>>;
using JsonOutcome = Utils::Outcome<ZazireWebServiceResult<Utils::Json::JsonValue>, AWSError<CoreErrors>>;
using XmlOutcome = Utils::Outcome<ZazireWebServiceResult<Utils::Xml::XmlDocument>, AWSError<CoreErrors>>;

class AWSClient
{
public:
    // The signer is registered under its name beside the null signer; the configuration is copied.
    AWSClient(const ClientConfiguration& in_configuration, const std::shared_ptr<AWSAuthSigner>& in_signer,
              const std::shared_ptr<AWSErrorMarshaller>& in_errorMarshaller);
    AWSClient(const AWSClient&) = delete;
    AWSClient& operator=(const AWSClient&) = delete;
    virtual ~AWSClient();

    // The service's name for monitoring; null when a client gives none.
    virtual const char* GetServiceClientName() const { return nullptr; }

protected:
    virtual AWSError<CoreErrors> BuildAWSError(
        const std::shared_ptr<Http::HttpResponse>& in_response) const = 0;
    // Copies the request's headers, body and query parameters into the HTTP request.
    virtual void BuildHttpRequest(const ZazireWebServiceRequest& in_request,
                                  const std::shared_ptr<Http::HttpRequest>& io_httpRequest) const;

    // Sends until the answer is a success, the error is not retryable or the strategy stops; the raw answer.
    // An endpoint that takes no connection is given up once the connect timeout has passed in all, a
    // connection that stalls once twice the request timeout has; the request's continue handler can
    // give it up at any time.
    HttpResponseOutcome AttemptExhaustively(const Http::URI& in_uri,
                                            const ZazireWebServiceRequest& in_request,
                                            Http::HttpMethod in_method, const char* in_signerName) const;
    // The body of a successful answer handed back unparsed, with its headers and status.
    StreamOutcome MakeRequestWithUnparsedResponse(const Http::URI& in_uri,
                                                  const ZazireWebServiceRequest& in_request,
                                                  Http::HttpMethod in_method = Http::HttpMethod::HTTP_POST,
                                                  const char* in_signerName = Auth::SIGV4_SIGNER) const;

    // Errors common to every protocol: transport failures and answers without a body.
    AWSError<CoreErrors> BuildCommonError(const std::shared_ptr<Http::HttpResponse>& in_response,
                                          bool& out_handled) const;
    const std::shared_ptr<AWSErrorMarshaller>& GetErrorMarshaller() const { return m_errorMarshaller; }
    AWSAuthSigner* GetSignerByName(const char* in_name) const;

private:
    // How an attempt went unanswered, if it did.
    struct Unanswered
    {
        bool m_isUnreachable = false;  // no connection to the endpoint came about
        bool m_isStalled = false;      // the connection went the request timeout without a byte
    };

    // in_connectTimeoutMs: a shorter connect timeout for this attempt (0: the configured one).
    HttpResponseOutcome AttemptOneRequest(const Http::URI& in_uri, const ZazireWebServiceRequest& in_request,
                                          Http::HttpMethod in_method, const char* in_signerName,
                                          long in_connectTimeoutMs, Unanswered& out_unanswered) const;

    std::shared_ptr<Http::HttpClient> m_httpClient;
    std::map<std::string, std::shared_ptr<AWSAuthSigner>> m_signers;
    std::shared_ptr<AWSErrorMarshaller> m_errorMarshaller;
    std::shared_ptr<RetryStrategy> m_retryStrategy;
    long m_connectTimeoutMs;
    long m_requestTimeoutMs;
    std::string m_userAgent;
};

// JSON protocols: the answer body is parsed as JSON, errors are read by a JSON error marshaller.
class AWSJsonClient : public AWSClient
{
public:
    using AWSClient::AWSClient;

protected:
    AWSError<CoreErrors> BuildAWSError(const std::shared_ptr<Http::HttpResponse>& in_response) const override;
    JsonOutcome MakeRequest(const Http::URI& in_uri, const ZazireWebServiceRequest& in_request,
                            Http::HttpMethod in_method = Http::HttpMethod::HTTP_POST,
                            const char* in_signerName = Auth::SIGV4_SIGNER) const;
};

// Query and XML protocols: the answer body is parsed as XML, errors are read by an XML error marshaller.
class AWSXMLClient : public AWSClient
{
public:
    using AWSClient::AWSClient;

protected:
    AWSError<CoreErrors> BuildAWSError(const std::shared_ptr<Http::HttpResponse>& in_response) const override;
    XmlOutcome MakeRequest(const Http::URI& in_uri, const ZazireWebServiceRequest& in_request,
                           Http::HttpMethod in_method = Http::HttpMethod::HTTP_POST,
                           const char* in_signerName = Auth::SIGV4_SIGNER) const;
};
}  // namespace Client
}  // namespace Aws
