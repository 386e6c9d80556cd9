/*
 * Checks how the two service clients pick their endpoint and build a request, how error names
 * become codes, how a result reads its update count, and what happens to queued calls that the
 * executor refuses. The endpoint tests run real client calls through subclasses that override
 * BuildHttpRequest: the base class builds the request, a copy is kept in captured, and the request
 * is then pointed at a loopback port. Those calls are therefore expected to fail, and the
 * assertions read captured afterwards. The other tests call the marshallers, the result class and
 * a plain client directly.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "AwsCore/Auth/SimpleAWSCredentialsProvider.h"
#include "AwsCore/Client/RetryStrategy.h"
#include "AwsCore/Http/HttpRequest.h"
#include "AwsCore/Utils/HashingUtils.h"
#include "AwsCore/Utils/Threading/Executor.h"
#include "ServiceClients/Common/RegionalHost.h"
#include "ServiceClients/Divero/DiveroClient.h"
#include "ServiceClients/Divero/DiveroEndpoint.h"
#include "ServiceClients/Divero/DiveroErrorMarshaller.h"
#include "ServiceClients/Divero/Model/DiveroRequests.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"
#include "ServiceClients/DiveroStreaming/DiveroStreamingClient.h"
#include "ServiceClients/DiveroStreaming/DiveroStreamingEndpoint.h"
#include "ServiceClients/DiveroStreaming/DiveroStreamingErrorMarshaller.h"

using Aws::Client::ClientConfiguration;
using Aws::Client::CoreErrors;
using Aws::Http::Scheme;

namespace
{
// Keeps the URI that a client built, then sends the request to a closed loopback port,
// so no name is resolved and nothing leaves the machine.
struct CapturedRequest
{
    // Holds the URI without its query string, which is kept apart in query with its leading
    // question mark.
    std::string uri;
    std::string path;
    std::string query;
    std::string body;
};

void CaptureAndDivert(const std::shared_ptr<Aws::Http::HttpRequest>& io_request,
                      CapturedRequest& out_captured)
{
    // GetUri gives a reference into the request, so the fields must be copied before the scheme,
    // authority and port are overwritten below.
    Aws::Http::URI& uri = io_request->GetUri();
    out_captured.uri = uri.GetURIString(false);
    out_captured.path = uri.GetPath();
    out_captured.query = uri.GetQueryString();
    // A request without a content body is recorded as an empty string, so ReadBody is not called
    // on it.
    out_captured.body = io_request->GetContentBody() ? io_request->ReadBody() : std::string();
    // Plain HTTP keeps a TLS handshake out of the test. Path and query stay as they were built.
    uri.SetScheme(Scheme::HTTP);
    uri.SetAuthority("127.0.0.1");
    uri.SetPort(1);
}

class CapturingDiveroClient : public Aws::Divero::DiveroClient
{
public:
    using DiveroClient::DiveroClient;
    // Mutable because BuildHttpRequest is const. Each request overwrites it, so a test must read
    // it before the next call on the same client.
    mutable CapturedRequest captured;

protected:
    void BuildHttpRequest(const Aws::ZazireWebServiceRequest& in_request,
                          const std::shared_ptr<Aws::Http::HttpRequest>& io_request) const override
    {
        // The base class must run first, since it fills in the request that is captured. Diverting
        // comes last so that the base cannot see the changed address.
        DiveroClient::BuildHttpRequest(in_request, io_request);
        CaptureAndDivert(io_request, captured);
    }
};

class CapturingStreamingClient : public Aws::DiveroStreaming::DiveroStreamingClient
{
public:
    using DiveroStreamingClient::DiveroStreamingClient;
    // Filled and overwritten as in the capturing client above, one request at a time.
    mutable CapturedRequest captured;

protected:
    void BuildHttpRequest(const Aws::ZazireWebServiceRequest& in_request,
                          const std::shared_ptr<Aws::Http::HttpRequest>& io_request) const override
    {
        DiveroStreamingClient::BuildHttpRequest(in_request, io_request);
        CaptureAndDivert(io_request, captured);
    }
};

std::shared_ptr<Aws::Auth::AWSCredentialsProvider> TestCredentials()
{
    // A fixed key pair keeps the tests independent of whatever credentials the machine has.
    return std::make_shared<Aws::Auth::SimpleAWSCredentialsProvider>("AKIDEXAMPLE", "secret");
}

ClientConfiguration Configuration(Scheme in_scheme, const std::string& in_region, bool in_dualStack,
                                  const std::string& in_override)
{
    ClientConfiguration configuration;
    configuration.scheme = in_scheme;
    configuration.region = in_region;
    configuration.useDualStack = in_dualStack;
    configuration.endpointOverride = in_override;
    // Zero retries: a diverted request fails after one attempt instead of being repeated with
    // growing delays.
    configuration.retryStrategy = std::make_shared<Aws::Client::DefaultRetryStrategy>(0, 1);
    // Limits the wait to half a second should the loopback port not refuse the connection at once.
    configuration.connectTimeoutMs = 500;
    return configuration;
}

bool EndsWith(const std::string& in_text, const std::string& in_suffix)
{
    // The size test must come first, as the subtraction is unsigned and would wrap for a text
    // shorter than the suffix.
    return in_text.size() >= in_suffix.size() &&
           in_text.compare(in_text.size() - in_suffix.size(), in_suffix.size(), in_suffix) == 0;
}
}  // namespace

TEST(DiveroEndpoint, HostNamesByRegion)
{
    using Aws::Divero::DiveroEndpoint::ForRegion;
    // Both China regions used here end in .com.cn, and dualstack goes before the region. The match
    // is case-sensitive, so CN-NORTH-1 gets the ordinary ending. An empty region is not rejected
    // and leaves two dots in a row.
    EXPECT_EQ("divero.eu-west-1.amazonaws.com", ForRegion("eu-west-1", false));
    EXPECT_EQ("divero.dualstack.eu-west-1.amazonaws.com", ForRegion("eu-west-1", true));
    EXPECT_EQ("divero.cn-north-1.amazonaws.com.cn", ForRegion("cn-north-1", false));
    EXPECT_EQ("divero.dualstack.cn-northwest-1.amazonaws.com.cn", ForRegion("cn-northwest-1", true));
    EXPECT_EQ("divero.CN-NORTH-1.amazonaws.com", ForRegion("CN-NORTH-1", false));
    EXPECT_EQ("divero..amazonaws.com", ForRegion("", false));
    EXPECT_EQ("diverostreaming.dualstack.cn-northwest-1.amazonaws.com.cn",
              Aws::DiveroStreaming::DiveroStreamingEndpoint::ForRegion("cn-northwest-1", true));
    EXPECT_EQ("diverostreaming.us-east-2.amazonaws.com",
              Aws::DiveroStreaming::DiveroStreamingEndpoint::ForRegion("us-east-2", false));
}

TEST(DiveroEndpoint, ClientChoosesItsEndpointFromTheConfiguration)
{
    struct Case
    {
        Scheme scheme;
        const char* region;
        bool dualStack;
        const char* endpointOverride;
        const char* expected;
    };
    // An empty override selects the regional host. Any other override replaces it, and the region
    // and dual-stack flag no longer count. A scheme inside the override beats the configured one,
    // which is added just where the override has none. A path such as /base gains a closing slash.
    const Case cases[] = {
        {Scheme::HTTPS, "eu-west-1", false, "", "https://divero.eu-west-1.amazonaws.com/"},
        {Scheme::HTTPS, "eu-west-1", true, "", "https://divero.dualstack.eu-west-1.amazonaws.com/"},
        {Scheme::HTTP, "cn-north-1", false, "", "http://divero.cn-north-1.amazonaws.com.cn/"},
        {Scheme::HTTP, "eu-west-1", false, "https://h", "https://h/"},
        {Scheme::HTTPS, "eu-west-1", true, "127.0.0.1:9000", "https://127.0.0.1:9000/"},
        {Scheme::HTTP, "eu-west-1", false, "127.0.0.1:9000", "http://127.0.0.1:9000/"},
        {Scheme::HTTPS, "eu-west-1", false, "http://127.0.0.1:9000/base", "http://127.0.0.1:9000/base/"},
    };
    for (const Case& c : cases)
    {
        CapturingDiveroClient client(TestCredentials(),
                                     Configuration(c.scheme, c.region, c.dualStack, c.endpointOverride));
        auto outcome = client.GetCatalogs(Aws::Divero::Model::GetCatalogsRequest());
        EXPECT_FALSE(outcome.IsSuccess());
        // The network error comes from the diverted port, while captured.uri was recorded before
        // the diversion.
        EXPECT_EQ(Aws::Divero::DiveroErrors::NETWORK_CONNECTION, outcome.GetError().GetErrorType());
        EXPECT_EQ(c.expected, client.captured.uri) << c.endpointOverride;
    }
}

// The prefix test is exact: a scheme written in upper case, or without its slashes, is no scheme.
TEST(DiveroEndpoint, OverrideKeepsOnlyAnExactSchemePrefix)
{
    using Aws::ServiceClients::EndpointWithScheme;
    const std::pair<const char*, const char*> cases[] = {
        {"https://h", "https://h"},
        {"http://h:1/base", "http://h:1/base"},
        {"127.0.0.1:9000", "http://127.0.0.1:9000"},
        {"HTTPS://h", "http://HTTPS://h"},
        {"Http://h", "http://Http://h"},
        {"http:/h", "http://http:/h"},
        {"", "http://"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, EndpointWithScheme("http", c.first)) << c.first;
    }
    EXPECT_EQ("https://HTTP://h", EndpointWithScheme("https", "HTTP://h"));
}

TEST(DiveroEndpoint, OverrideEndpointAppliesToLaterRequests)
{
    CapturingDiveroClient client(TestCredentials(), Configuration(Scheme::HTTPS, "eu-west-1", false, ""));
    // The client starts on the regional host and is redirected afterwards. The override has no
    // scheme, so HTTPS from the configuration is applied.
    client.OverrideEndpoint("other.example:8443/base");
    client.GetCatalogs(Aws::Divero::Model::GetCatalogsRequest());
    EXPECT_EQ("https://other.example:8443/base/", client.captured.uri);
    EXPECT_EQ("/base/", client.captured.path);
    EXPECT_STREQ("Divero", client.GetServiceClientName());
}

TEST(DiveroEndpoint, StreamingClientSendsTheSetMembersAsQueryParametersWithoutBody)
{
    CapturingStreamingClient client(TestCredentials(),
                                    Configuration(Scheme::HTTP, "eu-west-1", false, "127.0.0.1:7"));
    // Just the execution id is set at first, so neither NextToken nor MaxResults may show up in
    // the query.
    Aws::DiveroStreaming::Model::GetQueryResultsStreamRequest request;
    request.SetQueryExecutionId("q-1");
    auto outcome = client.GetQueryResultsStream(request);
    EXPECT_FALSE(outcome.IsSuccess());
    EXPECT_EQ("http://127.0.0.1:7/", client.captured.uri);
    EXPECT_EQ("?QueryExecutionId=q-1", client.captured.query);
    EXPECT_EQ("", client.captured.body);

    // The query has a fixed order: NextToken comes before MaxResults although it is set second.
    // The slash in the token is escaped as %2F.
    request.SetMaxResults(250);
    request.SetNextToken("t/2");
    client.GetQueryResultsStream(request);
    EXPECT_EQ("?QueryExecutionId=q-1&NextToken=t%2F2&MaxResults=250", client.captured.query);
    EXPECT_STREQ("diverostreaming", client.GetServiceClientName());

    CapturingStreamingClient regional(TestCredentials(),
                                      Configuration(Scheme::HTTPS, "cn-northwest-1", true, ""));
    // Sends the same request through a client without an override, to cover the regional
    // dual-stack host.
    regional.GetQueryResultsStream(request);
    EXPECT_EQ("https://diverostreaming.dualstack.cn-northwest-1.amazonaws.com.cn/", regional.captured.uri);
}

TEST(DiveroErrors, ServiceErrorNamesMapToTheirCodesAndAreNotRetryable)
{
    Aws::Client::DiveroErrorMarshaller marshaller;
    struct Case
    {
        const char* name;
        int code;
    };
    // The numbers are part of the check: reordering the enum or inserting a value in its middle
    // would shift them.
    const Case cases[] = {
        {"EntityNotFoundException", 129},  {"InternalServerException", 130},
        {"InternalServiceException", 131}, {"InvalidInputException", 132},
        {"InvalidRequestException", 133},  {"OperationTimeoutException", 134},
        {"TooManyRequestsException", 135},
    };
    for (const Case& c : cases)
    {
        auto error = marshaller.FindErrorByName(c.name);
        EXPECT_EQ(c.code, static_cast<int>(error.GetErrorType())) << c.name;
        EXPECT_FALSE(error.ShouldRetry()) << c.name;
        // A lookup by name yields the type and the retry flag but does not fill in the exception
        // name.
        EXPECT_EQ("", error.GetExceptionName());
        EXPECT_EQ(c.code,
                  static_cast<int>(Aws::Divero::DiveroErrorMapper::GetErrorForName(c.name).GetErrorType()));
    }
    // Asked directly, without the marshaller, the mapper answers 100 for a name outside the seven.
    EXPECT_EQ(100,
              static_cast<int>(Aws::Divero::DiveroErrorMapper::GetErrorForName("Throttling").GetErrorType()));
}

TEST(DiveroErrors, OtherNamesFallBackToTheCoreLookup)
{
    // The core marshaller is the reference that both service marshallers must agree with. The
    // colliding name works because the hash multiplies by 31: 'I' and 'n' give 73 * 31 + 110 =
    // 2373, 'J' and 'O' give 74 * 31 + 79 = 2373, and the remaining letters are equal. The hashes
    // are asserted first, since without a collision that name would prove nothing.
    Aws::Client::DiveroErrorMarshaller divero;
    Aws::Client::DiveroStreamingErrorMarshaller streaming;
    Aws::Client::JsonErrorMarshaller core;
    // "JOvalidRequestException" has the string hash of "InvalidRequestException"
    // ('I'+1, 'n'-31): only the whole name may select a service error.
    ASSERT_EQ(Aws::Utils::HashingUtils::HashString("InvalidRequestException"),
              Aws::Utils::HashingUtils::HashString("JOvalidRequestException"));
    for (const char* name :
         {"ThrottlingException", "AccessDeniedException", "NoSuchThing", "", "JOvalidRequestException"})
    {
        auto expected = core.FindErrorByName(name);
        EXPECT_EQ(expected.GetErrorType(), divero.FindErrorByName(name).GetErrorType()) << name;
        EXPECT_EQ(expected.ShouldRetry(), divero.FindErrorByName(name).ShouldRetry()) << name;
        EXPECT_EQ(expected.GetErrorType(), streaming.FindErrorByName(name).GetErrorType()) << name;
    }
    // Pins one result to a fixed value, as the loop merely compares the marshallers with each
    // other.
    EXPECT_EQ(CoreErrors::UNKNOWN, divero.FindErrorByName("NoSuchThing").GetErrorType());
}

TEST(DiveroErrors, StreamingErrorNamesMapToTheirCodes)
{
    // The streaming family numbers its errors on its own: InternalServerException is 129 here but
    // 130 in the other family. A code therefore has meaning only together with its enum.
    // EntityNotFoundException has no entry here and ends as UNKNOWN.
    Aws::Client::DiveroStreamingErrorMarshaller marshaller;
    EXPECT_EQ(129, static_cast<int>(marshaller.FindErrorByName("InternalServerException").GetErrorType()));
    EXPECT_EQ(130, static_cast<int>(marshaller.FindErrorByName("InvalidRequestException").GetErrorType()));
    auto throttled = marshaller.FindErrorByName("TooManyRequestsException");
    EXPECT_EQ(131, static_cast<int>(throttled.GetErrorType()));
    EXPECT_FALSE(throttled.ShouldRetry());
    EXPECT_EQ(CoreErrors::UNKNOWN, marshaller.FindErrorByName("EntityNotFoundException").GetErrorType());
}

TEST(DiveroErrors, CoreErrorsKeepEveryFieldInTheServiceFamily)
{
    // The marshallers return service codes inside the core type, so 133 is cast to CoreErrors
    // here. The conversion below must turn it into INVALID_REQUEST and carry over name, message,
    // response code and headers.
    Aws::Client::AWSError<CoreErrors> core(static_cast<CoreErrors>(133), "InvalidRequestException", "bad",
                                           false);
    core.SetResponseCode(Aws::Http::HttpResponseCode::BAD_REQUEST);
    core.SetResponseHeaders({{"x-amzn-requestid", "r1"}});
    Aws::Client::AWSError<Aws::Divero::DiveroErrors> divero(core);
    EXPECT_EQ(Aws::Divero::DiveroErrors::INVALID_REQUEST, divero.GetErrorType());
    EXPECT_EQ("InvalidRequestException", divero.GetExceptionName());
    EXPECT_EQ("bad", divero.GetMessage());
    EXPECT_EQ(Aws::Http::HttpResponseCode::BAD_REQUEST, divero.GetResponseCode());
    EXPECT_EQ("r1", divero.GetResponseHeaders().at("x-amzn-requestid"));
    // Leaves out the dual-stack argument, so its default is exercised too.
    EXPECT_TRUE(EndsWith(Aws::Divero::DiveroEndpoint::ForRegion("cn-north-1"), ".cn"));
}

TEST(DiveroStreamingResult, UpdateCountComesFromItsHeader)
{
    struct Case
    {
        Aws::Http::HeaderValueCollection headers;
        int64_t expected;
    };
    // A missing header, an empty value and trailing letters all give 0, so "12abc" is not read as
    // 12. 9007199254740993 is 2^53 + 1, which a double cannot hold, so parsing by way of floating
    // point would fail this row.
    const Case cases[] = {
        {{}, 0},
        {{{"x-amzn-divero-update-count", "17"}}, 17},
        {{{"x-amzn-divero-update-count", "9007199254740993"}}, 9007199254740993LL},
        {{{"x-amzn-divero-update-count", "12abc"}}, 0},
        {{{"x-amzn-divero-update-count", ""}}, 0},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<std::iostream> body(new std::stringstream("{\"line\":1}\n"));
        Aws::ZazireWebServiceResult<Aws::Utils::Stream::ResponseStream> response(
            Aws::Utils::Stream::ResponseStream(std::move(body)), c.headers);
        // The stream is moved from the body through the response into the result. Reading the line
        // afterwards shows that the payload survives the moves and that taking the count consumes
        // none of it.
        Aws::DiveroStreaming::Model::GetQueryResultsStreamResult result(std::move(response));
        EXPECT_EQ(c.expected, result.GetUpdateCount());
        std::string line;
        std::getline(result.GetPayload(), line);
        EXPECT_EQ("{\"line\":1}", line);
    }
}

namespace
{
class RefusingExecutor : public Aws::Utils::Threading::Executor
{
protected:
    // Returning false tells the base class that the task was not taken. The task is dropped here
    // without being run.
    bool SubmitToThread(std::function<void()>&&) override { return false; }
};
}  // namespace

TEST(DiveroQueuedCalls, RefusedTasksBreakTheirPromiseAndNeverCallTheHandler)
{
    ClientConfiguration configuration = Configuration(Scheme::HTTP, "eu-west-1", false, "127.0.0.1:1");
    configuration.executor = std::make_shared<RefusingExecutor>();
    // Declared outside the inner block because the handler captures it by reference. The client is
    // destroyed before the flag is checked.
    bool handled = false;
    {
        Aws::Divero::DiveroClient client(TestCredentials(), configuration);
        auto future = client.GetCatalogsCallable(Aws::Divero::Model::GetCatalogsRequest());
        try
        {
            // The dropped task destroys its promise unfulfilled, so get throws broken_promise
            // instead of blocking. The line after it is reached only if an outcome arrives.
            future.get();
            ADD_FAILURE() << "a refused task has no outcome";
        }
        catch (const std::future_error& error)
        {
            EXPECT_EQ(std::future_errc::broken_promise, error.code());
        }
        // The handler form returns no future, so a refusal shows up only as a handler that is not
        // called.
        client.GetCatalogsAsync(
            Aws::Divero::Model::GetCatalogsRequest(),
            [&](const Aws::Divero::DiveroClient*, const Aws::Divero::Model::GetCatalogsRequest&,
                const Aws::Divero::Model::GetCatalogsOutcome&,
                const std::shared_ptr<const Aws::Client::AsyncCallerContext>&) { handled = true; });
    }
    EXPECT_FALSE(handled);
}
