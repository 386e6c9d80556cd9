/*
 * Checks how JSON and XML error replies become AWSError objects, how such an error converts to a
 * service's own enum, and how core error names map to fixed numbers. Response builds a reply in
 * memory, a marshaller turns it into an error, and the table-driven tests compare that error with
 * the expected row. ServiceMarshaller puts one service name ahead of the core names. A service
 * code travels as a plain number inside CoreErrors until the error is converted, so the numbers of
 * both enums must not overlap.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AwsCore/Client/AWSError.h"
#include "AwsCore/Client/AWSErrorMarshaller.h"
#include "AwsCore/Client/CoreErrors.h"
#include "AwsCore/Http/HttpResponse.h"

using namespace Aws;
using Client::CoreErrors;

namespace
{
enum class ServiceErrors
{
    // Lies above SERVICE_EXTENSION_START_RANGE, which is 128, so it cannot be mistaken for a core
    // code.
    INVALID_REQUEST = 133
};

// A service marshaller as the service clients write them: its own names first, then the core names.
class ServiceMarshaller : public Client::JsonErrorMarshaller
{
public:
    Client::AWSError<CoreErrors> FindErrorByName(const char* in_name) const override
    {
        if (std::string(in_name) == "InvalidRequestException")
        {
            // CoreErrors has no enumerator for 133. The cast only carries the number through the
            // shared error type, and false marks the error as not retryable.
            return Client::AWSError<CoreErrors>(static_cast<CoreErrors>(133), false);
        }
        // Names the service does not know must still reach the core lookup, or throttling and
        // access errors would lose their codes.
        return Client::JsonErrorMarshaller::FindErrorByName(in_name);
    }
};

std::shared_ptr<Http::HttpResponse> Response(int in_status, const std::string& in_body,
                                             const std::string& in_errorTypeHeader = std::string())
{
    auto response = std::make_shared<Http::HttpResponse>();
    response->SetResponseCode(static_cast<Http::HttpResponseCode>(in_status));
    response->AddHeader("x-amzn-RequestId", "req-1");
    // An empty argument leaves the header out altogether, which lets the marshaller turn to the
    // type named in the body.
    if (!in_errorTypeHeader.empty())
    {
        response->AddHeader("X-Amzn-ErrorType", in_errorTypeHeader);
    }
    response->GetResponseBody() << in_body;
    return response;
}

struct JsonCase
{
    const char* name;
    int status;
    const char* header;
    const char* body;
    // Kept as an int because a row may expect a service code that CoreErrors does not name.
    int expectedCode;
    const char* expectedName;
    const char* expectedMessage;
    bool retryable;
};

class JsonErrors : public ::testing::TestWithParam<JsonCase>
{
};

TEST_P(JsonErrors, NameCodeMessageAndRetry)
{
    const JsonCase& c = GetParam();
    const auto response = Response(c.status, c.body, c.header);
    const Client::AWSError<CoreErrors> error = ServiceMarshaller().Marshall(*response);
    EXPECT_EQ(c.expectedCode, static_cast<int>(error.GetErrorType()));
    EXPECT_EQ(c.expectedName, error.GetExceptionName());
    EXPECT_EQ(c.expectedMessage, error.GetMessage());
    EXPECT_EQ(c.retryable, error.ShouldRetry());
    EXPECT_EQ(c.status, static_cast<int>(error.GetResponseCode()));
    // Response adds this header in mixed case, and it must be found under its lower-case name.
    EXPECT_TRUE(error.ResponseHeaderExists("x-amzn-requestid"));
}

// In the first row the type loses everything up to the hash and from the colon on, leaving
// InvalidRequestException, hence 133. The header beats the body's type, and "message" beats
// "Message". A name nobody knows gives 100 but is kept as the exception name. With no name the
// status decides: 500 gives code 1 and a retry. A body that is not JSON does the same for 502 and
// is quoted in the message.
const JsonCase s_jsonCases[] = {
    {"HeaderWithNamespaceAndSuffix", 400, "com.example#InvalidRequestException:http://x",
     "{\"message\":\"bad\"}", 133, "InvalidRequestException", "bad", false},
    {"BodyType", 400, "", "{\"__type\":\"com.example#InvalidRequestException\",\"Message\":\"upper\"}", 133,
     "InvalidRequestException", "upper", false},
    {"HeaderWinsOverBody", 400, "InvalidRequestException",
     "{\"__type\":\"ThrottlingException\",\"message\":\"m\"}", 133, "InvalidRequestException", "m", false},
    {"LowerCaseMessageFirst", 400, "",
     "{\"__type\":\"ValidationException\",\"message\":\"a\",\"Message\":\"b\"}", 14, "ValidationException",
     "a", false},
    {"CoreRetryableName", 400, "", "{\"__type\":\"ThrottlingException\",\"message\":\"slow\"}", 13,
     "ThrottlingException", "slow", true},
    {"CoreNameWithoutSuffix", 403, "", "{\"__type\":\"AccessDenied\",\"message\":\"no\"}", 15, "AccessDenied",
     "no", false},
    {"UnknownNameIsCoreUnknown", 400, "", "{\"__type\":\"SomethingElseException\",\"message\":\"x\"}", 100,
     "SomethingElseException", "x", false},
    {"NoNameUsesStatus", 500, "", "{\"message\":\"boom\"}", 1, "", "boom", true},
    {"MalformedBodyDoesNotThrow", 502, "", "<html>bad gateway", 1, "",
     "Failed to parse error payload: <html>bad gateway", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, JsonErrors, ::testing::ValuesIn(s_jsonCases),
                         [](const ::testing::TestParamInfo<JsonCase>& in_info)
                         { return in_info.param.name; });

TEST(JsonErrorMarshaller, UnknownServiceNameFallsBackToTheCoreCode)
{
    const auto response =
        Response(400, "{\"message\":\"bad\"}", "com.example#InvalidRequestException:http://x");
    // The base marshaller does not know the service's name, so the code is UNKNOWN where
    // ServiceMarshaller would give 133. The cleaned name and the message survive, so a caller can
    // still tell the error apart.
    const auto error = Client::JsonErrorMarshaller().Marshall(*response);
    EXPECT_EQ(CoreErrors::UNKNOWN, error.GetErrorType());
    EXPECT_EQ("InvalidRequestException", error.GetExceptionName());
    EXPECT_EQ("bad", error.GetMessage());
}

struct XmlCase
{
    const char* name;
    int status;
    const char* body;
    int expectedCode;
    const char* expectedName;
    const char* expectedMessage;
};

class XmlErrors : public ::testing::TestWithParam<XmlCase>
{
};

TEST_P(XmlErrors, CodeAndMessage)
{
    const XmlCase& c = GetParam();
    const auto error = Client::XmlErrorMarshaller().Marshall(*Response(c.status, c.body));
    EXPECT_EQ(c.expectedCode, static_cast<int>(error.GetErrorType()));
    EXPECT_EQ(c.expectedName, error.GetExceptionName());
    EXPECT_EQ(c.expectedMessage, error.GetMessage());
    EXPECT_EQ(c.status, static_cast<int>(error.GetResponseCode()));
}

// The error element is found inside ErrorResponse, inside Response and Errors, or as the root
// itself. The entity in the first message must be decoded to a plain ampersand. The last row
// cannot be parsed, so its code comes from status 503 and the raw text goes into the message.
const XmlCase s_xmlCases[] = {
    {"QueryProtocol", 403,
     "<ErrorResponse xmlns=\"https://sts.example.com/doc/2011-06-15/\"><Error><Type>Sender</Type>"
     "<Code>AccessDenied</Code><Message>not &amp; "
     "allowed</Message></Error><RequestId>r</RequestId></ErrorResponse>",
     15, "AccessDenied", "not & allowed"},
    {"ErrorsList", 400,
     "<Response><Errors><Error><Code>InvalidClientTokenId</Code><Message>bad token</Message></Error></Errors>"
     "</Response>",
     3, "InvalidClientTokenId", "bad token"},
    {"BareError", 400, "<Error><Code>ExpiredToken</Code><Message>expired</Message></Error>", 25,
     "ExpiredToken", "expired"},
    {"Malformed", 503, "<Error><Code>", 12, "", "Failed to parse error payload: <Error><Code>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, XmlErrors, ::testing::ValuesIn(s_xmlCases),
                         [](const ::testing::TestParamInfo<XmlCase>& in_info) { return in_info.param.name; });

TEST(AWSError, ConvertsBetweenErrorFamiliesKeepingEveryField)
{
    // Retry is set to true because a default error has false, so a conversion that dropped the
    // flag would show.
    Client::AWSError<CoreErrors> core(static_cast<CoreErrors>(133), "InvalidRequestException", "msg", true);
    core.SetResponseCode(Http::HttpResponseCode::BAD_REQUEST);
    core.SetResponseHeaders({{"x-amzn-requestid", "r1"}});
    // The code is carried over by number: 133 becomes INVALID_REQUEST.
    const Client::AWSError<ServiceErrors> service(core);
    EXPECT_EQ(ServiceErrors::INVALID_REQUEST, service.GetErrorType());
    EXPECT_EQ("InvalidRequestException", service.GetExceptionName());
    EXPECT_EQ("msg", service.GetMessage());
    EXPECT_TRUE(service.ShouldRetry());
    EXPECT_EQ(Http::HttpResponseCode::BAD_REQUEST, service.GetResponseCode());
    EXPECT_EQ("r1", service.GetResponseHeaders().at("x-amzn-requestid"));

    const Client::AWSError<ServiceErrors> empty;
    // A default error must be distinguishable from one that a server answered.
    EXPECT_EQ(Http::HttpResponseCode::REQUEST_NOT_MADE, empty.GetResponseCode());
    EXPECT_FALSE(empty.ShouldRetry());
}

TEST(CoreErrors, NumberingAndNames)
{
    // Errors are cast between enums by number, so a shifted core value would silently turn one
    // error into another. These rows pin the values.
    const struct
    {
        const char* name;
        CoreErrors type;
        int number;
    } rows[] = {
        {"IncompleteSignature", CoreErrors::INCOMPLETE_SIGNATURE, 0},
        {"InvalidClientTokenId", CoreErrors::INVALID_CLIENT_TOKEN_ID, 3},
        {"MissingAuthenticationTokenException", CoreErrors::MISSING_AUTHENTICATION_TOKEN, 8},
        {"AccessDeniedException", CoreErrors::ACCESS_DENIED, 15},
        {"UnrecognizedClientException", CoreErrors::UNRECOGNIZED_CLIENT, 17},
        {"InvalidSignatureException", CoreErrors::INVALID_SIGNATURE, 21},
        {"SignatureDoesNotMatch", CoreErrors::SIGNATURE_DOES_NOT_MATCH, 22},
        {"InvalidAccessKeyId", CoreErrors::INVALID_ACCESS_KEY_ID, 23},
        {"RequestTimeout", CoreErrors::REQUEST_TIMEOUT, 24},
        {"ExpiredTokenException", CoreErrors::SESSION_TOKEN_EXPIRED, 25},
        {"NetworkingError", CoreErrors::NETWORK_CONNECTION, 99},
        {"NoSuchName", CoreErrors::UNKNOWN, 100},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.number, static_cast<int>(row.type));
        // Checks the name lookup apart from the numbering. The last row shows that an unlisted
        // name gives UNKNOWN and does not fail.
        EXPECT_EQ(row.type, Client::CoreErrorsMapper::GetErrorForName(row.name).GetErrorType()) << row.name;
    }
    EXPECT_EQ(128, static_cast<int>(CoreErrors::SERVICE_EXTENSION_START_RANGE));
}
}  // namespace
