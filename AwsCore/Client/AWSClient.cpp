/*
 * Sends service requests with signing, retries and cancellation, and turns the answers into
 * outcomes that hold either a result or an error. The MakeRequest forms hand over to
 * AttemptExhaustively, which repeats AttemptOneRequest until it succeeds, is cancelled or may not
 * be retried. Each attempt builds and signs a new HTTP request from the same service request. The
 * JSON and XML clients share this path and differ in how they parse a good answer and how
 * BuildAWSError reads a bad one.
 */
#include "AwsCore/Client/AWSClient.h"

#include <chrono>

#include "AwsCore/Client/AWSErrorMarshaller.h"
#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/Client/RetryStrategy.h"
#include "AwsCore/Client/UnansweredSpellBudget.h"
#include "AwsCore/Http/ContinueScope.h"
#include "AwsCore/Http/HttpClient.h"
#include "AwsCore/Http/HttpRequest.h"
#include "AwsCore/Utils/Logging/AWSLogging.h"
#include "AwsCore/Utils/StringUtils.h"
#include "Support/CancelCheck.h"

namespace Aws
{
namespace Client
{
namespace
{
const char* const s_logTag = "AWSClient";

// Redirects count as failures too: 204 is a success, 304 is not.
bool IsSuccessCode(Http::HttpResponseCode in_code)
{
    const int code = static_cast<int>(in_code);
    return code >= 200 && code < 300;
}

// Makes the error for an answer that came with a success code but cannot be parsed. It is marked
// as not retryable and keeps headers and code, so the caller can still see what the service sent.
AWSError<CoreErrors> UnreadableAnswer(const std::shared_ptr<Http::HttpResponse>& in_response,
                                      const char* in_kind, const std::string& in_detail)
{
    AWSError<CoreErrors> error(CoreErrors::UNKNOWN, "",
                               std::string("The service's answer is not valid ") + in_kind + ": " + in_detail,
                               false);
    error.SetResponseHeaders(in_response->GetHeaders());
    error.SetResponseCode(in_response->GetResponseCode());
    return error;
}

HttpResponseOutcome Cancelled()
{
    return HttpResponseOutcome(
        AWSError<CoreErrors>(CoreErrors::USER_CANCELLED, "", "The request was cancelled", false));
}

}  // namespace

// Registers the null signer first, so a given signer that reports the same name takes its place.
// The error marshaller is used without a null check later on, hence the JSON one as a default.
AWSClient::AWSClient(const ClientConfiguration& in_configuration,
                     const std::shared_ptr<AWSAuthSigner>& in_signer,
                     const std::shared_ptr<AWSErrorMarshaller>& in_errorMarshaller)
    : m_httpClient(Http::CreateHttpClient(in_configuration)),
      m_errorMarshaller(in_errorMarshaller),
      m_retryStrategy(in_configuration.retryStrategy),
      m_connectTimeoutMs(in_configuration.connectTimeoutMs),
      m_requestTimeoutMs(in_configuration.requestTimeoutMs),
      m_userAgent(in_configuration.userAgent)
{
    m_signers[Auth::NULL_SIGNER] = std::make_shared<AWSNullSigner>();
    if (in_signer)
    {
        m_signers[in_signer->GetName()] = in_signer;
    }
    if (!m_errorMarshaller)
    {
        m_errorMarshaller = std::make_shared<JsonErrorMarshaller>();
    }
}

AWSClient::~AWSClient() = default;

// The map keeps ownership: the pointer is valid only as long as the client holds that signer. An
// unknown name gives null, which AttemptOneRequest turns into an error.
AWSAuthSigner* AWSClient::GetSignerByName(const char* in_name) const
{
    auto found = m_signers.find(in_name ? in_name : "");
    return found == m_signers.end() ? nullptr : found->second.get();
}

// Copies the service request's headers, body and query parameters into the HTTP request. It must
// run before signing, because the signer covers headers, body and query as it finds them.
void AWSClient::BuildHttpRequest(const ZazireWebServiceRequest& in_request,
                                 const std::shared_ptr<Http::HttpRequest>& io_httpRequest) const
{
    for (const auto& header : in_request.GetHeaders())
    {
        io_httpRequest->SetHeaderValue(header.first, header.second);
    }
    const Http::HttpMethod method = io_httpRequest->GetMethod();
    // GET and HEAD carry no body: a length announced without the bytes would leave the server waiting.
    const bool mayHaveBody = method != Http::HttpMethod::HTTP_GET && method != Http::HttpMethod::HTTP_HEAD;
    const std::shared_ptr<Aws::IOStream> body = mayHaveBody ? in_request.GetBody() : nullptr;
    if (body)
    {
        io_httpRequest->AddContentBody(body);
        // The length is counted from the bytes of the body itself and set after the copied
        // headers.
        io_httpRequest->SetHeaderValue("content-length", std::to_string(io_httpRequest->ReadBody().size()));
    }
    else if (method == Http::HttpMethod::HTTP_POST || method == Http::HttpMethod::HTTP_PUT ||
             method == Http::HttpMethod::HTTP_PATCH)
    {
        // These methods normally carry a body, so its absence is stated with a zero length. A
        // DELETE without a body gets no length header at all.
        io_httpRequest->SetHeaderValue("content-length", "0");
    }
    in_request.AddQueryStringParameters(io_httpRequest->GetUri());
}

// Makes one complete attempt: build, sign, send and classify. Starting from a new request each
// time gives every retry a fresh signing time and keeps query parameters from piling up. The
// connect timeout is a parameter because the caller may change it from one attempt to the next.
HttpResponseOutcome AWSClient::AttemptOneRequest(const Http::URI& in_uri,
                                                 const ZazireWebServiceRequest& in_request,
                                                 Http::HttpMethod in_method, const char* in_signerName,
                                                 long in_connectTimeoutMs, Unanswered& out_unanswered) const
{
    // Cleared first, so the early returns below report neither an unreachable endpoint nor a
    // stall.
    out_unanswered = Unanswered();
    auto httpRequest = std::make_shared<Http::HttpRequest>(in_uri, in_method);
    httpRequest->SetConnectTimeoutMs(in_connectTimeoutMs);
    httpRequest->SetContinueRequestHandler(in_request.GetContinueRequestHandler());
    httpRequest->SetSendingHandler(in_request.GetSendingHandler());
    httpRequest->SetPastTimeoutHandler(in_request.GetPastTimeoutHandler());
    httpRequest->SetResponseStreamFactory(in_request.GetResponseStreamFactory());
    BuildHttpRequest(in_request, httpRequest);
    // Set after the request's own headers have been copied. The signer leaves user-agent out of
    // the signature.
    if (!m_userAgent.empty())
    {
        httpRequest->SetHeaderValue("user-agent", m_userAgent);
    }
    AWSAuthSigner* signer = GetSignerByName(in_signerName);
    if (!signer)
    {
        return HttpResponseOutcome(
            AWSError<CoreErrors>(CoreErrors::INVALID_PARAMETER_VALUE, "",
                                 std::string("No signer is registered under the name ") +
                                     (in_signerName ? in_signerName : "(null)"),
                                 false));
    }
    // The inner block ends the scope right after signing; the sending itself has the handler set
    // on the HTTP request.
    bool isSigned = false;
    {
        // The credentials are fetched for this request: their requests end with it.
        const Http::ContinueScope forThisRequest(in_request.GetContinueRequestHandler());
        isSigned = signer->SignRequest(*httpRequest, in_request.SignBody());
    }
    if (!isSigned)
    {
        return HttpResponseOutcome(
            AWSError<CoreErrors>(CoreErrors::UNKNOWN, "", "Request signing failed", false));
    }
    // The response is used at once without a null check, so MakeRequest must return an object even
    // when no answer came; such failures show as a client error in it.
    std::shared_ptr<Http::HttpResponse> response = m_httpClient->MakeRequest(httpRequest);
    // Both flags need a client error. An answer such as 503 leaves them false, since the endpoint
    // was reached and did reply.
    out_unanswered.m_isUnreachable = response->HasClientError() && response->IsEndpointUnreachable();
    out_unanswered.m_isStalled = response->HasClientError() && response->IsStalled();
    if (!response->HasClientError() && IsSuccessCode(response->GetResponseCode()))
    {
        return HttpResponseOutcome(std::move(response));
    }
    return HttpResponseOutcome(BuildAWSError(response));
}

// Repeats the request until an attempt succeeds, the retry strategy declines, a time budget is
// used up or the handler asks to stop. The strategy is asked first and the budgets can only end
// the retries sooner. On giving up, the caller gets the error of the last attempt; on cancellation
// it gets USER_CANCELLED instead.
HttpResponseOutcome AWSClient::AttemptExhaustively(const Http::URI& in_uri,
                                                   const ZazireWebServiceRequest& in_request,
                                                   Http::HttpMethod in_method,
                                                   const char* in_signerName) const
{
    const char* const name = in_request.GetServiceRequestName() ? in_request.GetServiceRequestName() : "";
    const Http::ContinueRequestHandler& requestHandler = in_request.GetContinueRequestHandler();
    // Asked on this thread only, while the call runs.
    const Http::ContinueRequestHandler handler = [&requestHandler]()
    { return Http::ShouldContinue(requestHandler); };
    // Two separate budgets, one for failures to connect and one for stalled connections, so that
    // time lost to one kind is not charged to the other.
    UnansweredSpellBudget unreachable(m_connectTimeoutMs);
    // A stall may use twice the request timeout: 3000 ms gives a budget of 6000 ms. A timeout of
    // zero or less is passed on as 0.
    UnansweredSpellBudget stalled(m_requestTimeoutMs > 0 ? 2 * m_requestTimeoutMs : 0);
    // Counts the retries made so far, not the attempts: the first failure is judged with 0, and
    // the log messages add 1 to get the number of attempts.
    for (long retries = 0;; ++retries)
    {
        // Asked before the first attempt as well, so a request cancelled early is never sent.
        if (!handler())
        {
            return Cancelled();
        }
        // Taken before the attempt, because the budgets below need the time the attempt itself
        // used as well as the coming delay.
        const UnansweredSpellBudget::Clock::time_point attemptStart = UnansweredSpellBudget::Clock::now();
        Unanswered unanswered;
        HttpResponseOutcome outcome =
            AttemptOneRequest(in_uri, in_request, in_method, in_signerName,
                              unreachable.ConnectTimeoutMs(attemptStart), unanswered);
        if (outcome.IsSuccess())
        {
            return outcome;
        }
        // Refers into outcome, which therefore must not be moved or replaced before the last use
        // of error in this round.
        const AWSError<CoreErrors>& error = outcome.GetError();
        // Without a retry strategy the first failure is final.
        if (!m_retryStrategy || !m_retryStrategy->ShouldRetry(error, retries))
        {
            return outcome;
        }
        const long delayMs = m_retryStrategy->CalculateDelayBeforeNextRetry(error, retries);
        const UnansweredSpellBudget::Clock::time_point now = UnansweredSpellBudget::Clock::now();
        // The budget covers an unbroken run of such failures. After two failed connects and then a
        // 503, the next failed connect starts a new run.
        if (!unanswered.m_isUnreachable)
        {
            unreachable.Reset();
        }
        else if (!unreachable.AllowsRetry(attemptStart, delayMs, now))
        {
            AWSCORE_LOG(
                Utils::Logging::LogLevel::Warn, s_logTag,
                "Request " << name << " gives up after " << (retries + 1)
                           << " attempts: the endpoint took no connection within the connect timeout of "
                           << m_connectTimeoutMs << " ms");
            return outcome;
        }
        // The same rule for stalls, kept apart: a failed connect that is no stall ends a run of
        // stalls, and a stall that is not also unreachable has just ended a run of failed
        // connects.
        if (!unanswered.m_isStalled)
        {
            stalled.Reset();
        }
        else if (!stalled.AllowsRetry(attemptStart, delayMs, now))
        {
            AWSCORE_LOG(Utils::Logging::LogLevel::Warn, s_logTag,
                        "Request " << name << " gives up after " << (retries + 1)
                                   << " attempts: the connection stalled beyond the request timeout of "
                                   << m_requestTimeoutMs << " ms");
            return outcome;
        }
        AWSCORE_LOG(Utils::Logging::LogLevel::Warn, s_logTag,
                    "Request " << name << " failed with code " << static_cast<int>(error.GetErrorType())
                               << " (" << error.GetExceptionName() << "); retry " << (retries + 1) << " in "
                               << delayMs << " ms");
        // A request given up meanwhile ends without sitting out the wait.
        if ((delayMs > 0) && !Orlek::Support::SleepWhile(std::chrono::milliseconds(delayMs), handler))
        {
            return Cancelled();
        }
    }
}

// Returns the body as a stream for the caller to read, with no parsing. Ownership of the stream
// moves out of the response into the result, while headers and code are still taken from the
// response.
StreamOutcome AWSClient::MakeRequestWithUnparsedResponse(const Http::URI& in_uri,
                                                         const ZazireWebServiceRequest& in_request,
                                                         Http::HttpMethod in_method,
                                                         const char* in_signerName) const
{
    HttpResponseOutcome outcome = AttemptExhaustively(in_uri, in_request, in_method, in_signerName);
    if (!outcome.IsSuccess())
    {
        return StreamOutcome(std::move(outcome.GetError()));
    }
    const std::shared_ptr<Http::HttpResponse>& response = outcome.GetResult();
    std::unique_ptr<std::iostream> body = response->SwapResponseStreamOwnership();
    // Filling the stream may have left an end or failure flag set, and seekg does nothing on a
    // failed stream. So the flags are cleared first, then the read position goes back to the
    // start.
    body->clear();
    body->seekg(0, std::ios_base::beg);
    return StreamOutcome(ZazireWebServiceResult<Utils::Stream::ResponseStream>(
        Utils::Stream::ResponseStream(std::move(body)), response->GetHeaders(), response->GetResponseCode()));
}

// Builds the errors that need no look into a body: client errors and answers with an empty body.
// With out_handled false the returned error is only a placeholder, and the caller has to read the
// body through its marshaller.
AWSError<CoreErrors> AWSClient::BuildCommonError(const std::shared_ptr<Http::HttpResponse>& in_response,
                                                 bool& out_handled) const
{
    out_handled = true;
    if (in_response->HasClientError())
    {
        AWSError<CoreErrors> error(in_response->GetClientErrorType(), "",
                                   in_response->GetClientErrorMessage(),
                                   in_response->IsClientErrorRetryable());
        error.SetResponseHeaders(in_response->GetHeaders());
        error.SetResponseCode(in_response->GetResponseCode());
        return error;
    }
    // Moving the write position to the end makes tellp give the size of the body. The test for
    // less than 1 also catches the -1 that tellp returns on a failed stream.
    in_response->GetResponseBody().seekp(0, std::ios_base::end);
    if (in_response->GetResponseBody().tellp() < 1)
    {
        AWSError<CoreErrors> error =
            m_errorMarshaller->FindErrorByHttpResponseCode(in_response->GetResponseCode());
        error.SetMessage("No response body.");
        error.SetResponseHeaders(in_response->GetHeaders());
        error.SetResponseCode(in_response->GetResponseCode());
        return error;
    }
    out_handled = false;
    return AWSError<CoreErrors>();
}

// Tries the common cases first and leaves the rest to the marshaller, which here may also replace
// an error already built from the status code.
AWSError<CoreErrors> AWSJsonClient::BuildAWSError(
    const std::shared_ptr<Http::HttpResponse>& in_response) const
{
    bool handled = false;
    AWSError<CoreErrors> error = BuildCommonError(in_response, handled);
    if (!handled)
    {
        // The error type can also come in a header, with or without a body.
        error = GetErrorMarshaller()->Marshall(*in_response);
    }
    else if (!in_response->HasClientError() && in_response->HasHeader("x-amzn-ErrorType"))
    {
        // An answer to HEAD has no body, for example, yet its header can name the error more
        // exactly than the status code. Marshalling builds a new error, so the message has to be
        // set again.
        error = GetErrorMarshaller()->Marshall(*in_response);
        error.SetMessage("No response body.");
    }
    return error;
}

// Runs the request and parses the body as JSON. Parsing comes after the retry loop, so an answer
// that cannot be read is reported and not requested again, which matters when the call has already
// taken effect at the service.
JsonOutcome AWSJsonClient::MakeRequest(const Http::URI& in_uri, const ZazireWebServiceRequest& in_request,
                                       Http::HttpMethod in_method, const char* in_signerName) const
{
    HttpResponseOutcome outcome = AttemptExhaustively(in_uri, in_request, in_method, in_signerName);
    if (!outcome.IsSuccess())
    {
        return JsonOutcome(std::move(outcome.GetError()));
    }
    const std::shared_ptr<Http::HttpResponse>& response = outcome.GetResult();
    const std::string body = response->ReadBody();
    // A success with nothing but whitespace in the body, such as a 204, is a valid result with an
    // empty value; the parser is not asked about it.
    if (Utils::StringUtils::Trim(body.c_str()).empty())
    {
        return JsonOutcome(ZazireWebServiceResult<Utils::Json::JsonValue>(
            Utils::Json::JsonValue(), response->GetHeaders(), response->GetResponseCode()));
    }
    Utils::Json::JsonValue payload(body);
    if (!payload.WasParseSuccessful())
    {
        return JsonOutcome(UnreadableAnswer(response, "JSON", payload.GetErrorMessage()));
    }
    return JsonOutcome(ZazireWebServiceResult<Utils::Json::JsonValue>(
        std::move(payload), response->GetHeaders(), response->GetResponseCode()));
}

// For an answer without a body the error from the status code stands; unlike in the JSON client,
// no header is consulted for the type.
AWSError<CoreErrors> AWSXMLClient::BuildAWSError(const std::shared_ptr<Http::HttpResponse>& in_response) const
{
    bool handled = false;
    AWSError<CoreErrors> error = BuildCommonError(in_response, handled);
    return handled ? error : GetErrorMarshaller()->Marshall(*in_response);
}

// Follows the same steps as the JSON form: failures of the call pass through unchanged, and a
// document that cannot be parsed becomes an error without another attempt.
XmlOutcome AWSXMLClient::MakeRequest(const Http::URI& in_uri, const ZazireWebServiceRequest& in_request,
                                     Http::HttpMethod in_method, const char* in_signerName) const
{
    HttpResponseOutcome outcome = AttemptExhaustively(in_uri, in_request, in_method, in_signerName);
    if (!outcome.IsSuccess())
    {
        return XmlOutcome(std::move(outcome.GetError()));
    }
    const std::shared_ptr<Http::HttpResponse>& response = outcome.GetResult();
    const std::string body = response->ReadBody();
    // An empty body gives an empty document and still counts as success, so callers must not
    // expect a root element in every result.
    if (Utils::StringUtils::Trim(body.c_str()).empty())
    {
        return XmlOutcome(ZazireWebServiceResult<Utils::Xml::XmlDocument>(
            Utils::Xml::XmlDocument(), response->GetHeaders(), response->GetResponseCode()));
    }
    Utils::Xml::XmlDocument payload = Utils::Xml::XmlDocument::CreateFromXmlString(body);
    if (!payload.WasParseSuccessful())
    {
        return XmlOutcome(UnreadableAnswer(response, "XML", payload.GetErrorMessage()));
    }
    return XmlOutcome(ZazireWebServiceResult<Utils::Xml::XmlDocument>(
        std::move(payload), response->GetHeaders(), response->GetResponseCode()));
}
}  // namespace Client
}  // namespace Aws
