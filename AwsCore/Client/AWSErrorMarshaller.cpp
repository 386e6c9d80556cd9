/*
 * Reduces an error answer to a name and a message, then looks up the code and whether a resend may
 * help. Both Marshall methods end in BuildError, which goes by the name if there is one and by the
 * HTTP status if there is none, and then attaches the answer's details. Names pass through
 * BareErrorName first, since the table holds bare names only. The two lookups are virtual, so a
 * derived marshaller can put its own names ahead of the core table, which is shared by the whole
 * process and does not change once built.
 */
#include "AwsCore/Client/AWSErrorMarshaller.h"

#include <unordered_map>

#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/Utils/Xml/XmlSerializer.h"

namespace Aws
{
namespace Client
{
namespace
{
struct CoreErrorEntry
{
    CoreErrors type;
    bool retryable;
};

const std::unordered_map<std::string, CoreErrorEntry>& CoreErrorNames()
{
    // Built on the first call; the language makes that initialisation thread-safe, and the map is
    // only read afterwards, so lookups need no lock.
    static const std::unordered_map<std::string, CoreErrorEntry> s_names = []
    {
        const struct
        {
            const char* name;
            CoreErrors type;
            bool retryable;
        } table[] = {
            {"IncompleteSignature", CoreErrors::INCOMPLETE_SIGNATURE, false},
            {"InternalFailure", CoreErrors::INTERNAL_FAILURE, true},
            {"InternalServerError", CoreErrors::INTERNAL_FAILURE, true},
            {"InvalidAction", CoreErrors::INVALID_ACTION, false},
            {"InvalidClientTokenId", CoreErrors::INVALID_CLIENT_TOKEN_ID, false},
            {"InvalidParameterCombination", CoreErrors::INVALID_PARAMETER_COMBINATION, false},
            {"InvalidQueryParameter", CoreErrors::INVALID_QUERY_PARAMETER, false},
            {"InvalidParameterValue", CoreErrors::INVALID_PARAMETER_VALUE, false},
            {"MissingAction", CoreErrors::MISSING_ACTION, false},
            {"MissingAuthenticationToken", CoreErrors::MISSING_AUTHENTICATION_TOKEN, false},
            {"MissingParameter", CoreErrors::MISSING_PARAMETER, false},
            {"OptInRequired", CoreErrors::OPT_IN_REQUIRED, false},
            {"RequestExpired", CoreErrors::REQUEST_EXPIRED, true},
            {"ServiceUnavailable", CoreErrors::SERVICE_UNAVAILABLE, true},
            {"Throttling", CoreErrors::THROTTLING, true},
            {"ThrottlingException", CoreErrors::THROTTLING, true},
            {"Validation", CoreErrors::VALIDATION, false},
            {"ValidationError", CoreErrors::VALIDATION, false},
            {"AccessDenied", CoreErrors::ACCESS_DENIED, false},
            {"ResourceNotFound", CoreErrors::RESOURCE_NOT_FOUND, false},
            {"UnrecognizedClient", CoreErrors::UNRECOGNIZED_CLIENT, false},
            {"MalformedQueryString", CoreErrors::MALFORMED_QUERY_STRING, false},
            {"SlowDown", CoreErrors::SLOW_DOWN, true},
            {"RequestTimeTooSkewed", CoreErrors::REQUEST_TIME_TOO_SKEWED, true},
            {"InvalidSignature", CoreErrors::INVALID_SIGNATURE, false},
            {"SignatureDoesNotMatch", CoreErrors::SIGNATURE_DOES_NOT_MATCH, false},
            {"InvalidAccessKeyId", CoreErrors::INVALID_ACCESS_KEY_ID, false},
            {"RequestTimeout", CoreErrors::REQUEST_TIMEOUT, true},
            // Keys renewed when they expire may still be valid when a request is signed and have
            // expired when the service reads it; the retry signs with the keys that replace them.
            {"ExpiredToken", CoreErrors::SESSION_TOKEN_EXPIRED, true},
            {"NetworkingError", CoreErrors::NETWORK_CONNECTION, true},
        };
        std::unordered_map<std::string, CoreErrorEntry> names;
        // Every row is entered with and without the suffix. emplace keeps an existing key:
        // "Throttling" already adds "ThrottlingException", so the later row of that name adds only
        // "ThrottlingExceptionException". Rows whose names overlap in this way must therefore
        // agree in code and flag, or the earlier one wins.
        for (const auto& row : table)
        {
            names.emplace(row.name, CoreErrorEntry{row.type, row.retryable});
            names.emplace(std::string(row.name) + "Exception", CoreErrorEntry{row.type, row.retryable});
        }
        return names;
    }();
    return s_names;
}

// "aws.protocol#InvalidRequestException:http://internal" gives "InvalidRequestException".
std::string BareErrorName(const std::string& in_name)
{
    std::string name = in_name;
    const std::size_t hash = name.find('#');
    // The prefix goes first, so that a colon in front of the "#" cannot cut off the name:
    // "a:b#Name" gives "Name". In the example above, the first colon left after this step is at
    // index 23, the length of "InvalidRequestException".
    if (hash != std::string::npos)
    {
        name = name.substr(hash + 1);
    }
    const std::size_t colon = name.find(':');
    if (colon != std::string::npos)
    {
        name.resize(colon);
    }
    return name;
}
}  // namespace

namespace CoreErrorsMapper
{
AWSError<CoreErrors> GetErrorForName(const char* in_errorName)
{
    // The lookup builds a std::string from the pointer, which is undefined for null; null
    // therefore ends as UNKNOWN, like a name that is not in the table.
    if (in_errorName)
    {
        auto found = CoreErrorNames().find(in_errorName);
        if (found != CoreErrorNames().end())
        {
            return AWSError<CoreErrors>(found->second.type, found->second.retryable);
        }
    }
    return AWSError<CoreErrors>(CoreErrors::UNKNOWN, false);
}
}  // namespace CoreErrorsMapper

AWSError<CoreErrors> AWSErrorMarshaller::FindErrorByName(const char* in_errorName) const
{
    return CoreErrorsMapper::GetErrorForName(in_errorName);
}

AWSError<CoreErrors> AWSErrorMarshaller::FindErrorByHttpResponseCode(Http::HttpResponseCode in_code) const
{
    const int code = static_cast<int>(in_code);
    switch (code)
    {
        case 401:
        case 403:
            return AWSError<CoreErrors>(CoreErrors::ACCESS_DENIED, false);
        case 404:
            return AWSError<CoreErrors>(CoreErrors::RESOURCE_NOT_FOUND, false);
        case 408:
            return AWSError<CoreErrors>(CoreErrors::REQUEST_TIMEOUT, true);
        case 429:
            return AWSError<CoreErrors>(CoreErrors::THROTTLING, true);
        case 503:
            return AWSError<CoreErrors>(CoreErrors::SERVICE_UNAVAILABLE, true);
        default:
            break;
    }
    // Reached only by codes without a case of their own: 500 and 502 become INTERNAL_FAILURE,
    // while 503 has already returned SERVICE_UNAVAILABLE. A plain 400 falls through to UNKNOWN and
    // is not retried.
    if (code >= 500 && code < 600)
    {
        return AWSError<CoreErrors>(CoreErrors::INTERNAL_FAILURE, true);
    }
    return AWSError<CoreErrors>(CoreErrors::UNKNOWN, false);
}

AWSError<CoreErrors> AWSErrorMarshaller::BuildError(const std::string& in_errorName,
                                                    const std::string& in_message,
                                                    const Http::HttpResponse& in_response) const
{
    // The status decides only when the name is empty. A name the lookup does not know gives
    // UNKNOWN, not retryable, even if the status is 503.
    AWSError<CoreErrors> error = in_errorName.empty()
                                     ? FindErrorByHttpResponseCode(in_response.GetResponseCode())
                                     : FindErrorByName(in_errorName.c_str());
    error.SetExceptionName(in_errorName);
    error.SetMessage(in_message);
    error.SetResponseHeaders(in_response.GetHeaders());
    error.SetResponseCode(in_response.GetResponseCode());
    return error;
}

AWSError<CoreErrors> JsonErrorMarshaller::Marshall(const Http::HttpResponse& in_response) const
{
    const std::string body = in_response.ReadBody();
    // An empty body is replaced by an empty object so that it parses; the name can then still come
    // from the header, and failing that the status decides.
    Utils::Json::JsonValue payload(body.empty() ? std::string("{}") : body);
    if (!payload.WasParseSuccessful())
    {
        // Without a readable body the header may still name the error. At most 512 bytes of the
        // body go into the message, which bounds its length.
        const std::string name = BareErrorName(in_response.GetHeader("x-amzn-ErrorType"));
        return BuildError(name, "Failed to parse error payload: " + body.substr(0, 512), in_response);
    }
    const Utils::Json::JsonView view = payload.View();
    std::string name = in_response.GetHeader("x-amzn-ErrorType");
    // The header takes precedence; the body's type is read only when the header gives nothing.
    if (name.empty())
    {
        name = view.GetString("__type");
    }
    // The lower-case key wins whenever it exists, even if its text is empty.
    const std::string message =
        view.ValueExists("message") ? view.GetString("message") : view.GetString("Message");
    return BuildError(BareErrorName(name), message, in_response);
}

AWSError<CoreErrors> XmlErrorMarshaller::Marshall(const Http::HttpResponse& in_response) const
{
    const std::string body = in_response.ReadBody();
    if (body.empty())
    {
        // The empty name makes BuildError classify by status, so a 503 without a body is still
        // retryable.
        return BuildError(std::string(), "No response body.", in_response);
    }
    const Utils::Xml::XmlDocument document = Utils::Xml::XmlDocument::CreateFromXmlString(body);
    if (!document.WasParseSuccessful())
    {
        return BuildError(std::string(), "Failed to parse error payload: " + body.substr(0, 512),
                          in_response);
    }
    // <ErrorResponse><Error>, <Response><Errors><Error> and a bare <Error> are all in use.
    Utils::Xml::XmlNode error = document.GetRootElement();
    // A root named "Error" is used as it is. Under <Response> the "Errors" child exists and its
    // first "Error" is taken; <ErrorResponse> has no such child, so its own "Error" is. Further
    // errors in a list are not reported.
    if (error.GetName() != "Error")
    {
        Utils::Xml::XmlNode errors = error.FirstChild("Errors");
        error = errors.IsNull() ? error.FirstChild("Error") : errors.FirstChild("Error");
    }
    return BuildError(BareErrorName(error.FirstChild("Code").GetText()),
                      error.FirstChild("Message").GetText(), in_response);
}
}  // namespace Client
}  // namespace Aws
