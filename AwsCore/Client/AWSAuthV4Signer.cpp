// Signature Version 4: the canonical request, the string to sign and the Authorization header of a request.
#include <algorithm>
#include "Support/Mutex.h"
#include <set>
#include <vector>

#include "AwsCore/Auth/AWSCredentialsProvider.h"
#include "AwsCore/Client/AWSAuthSigner.h"
#include "AwsCore/Utils/HashingUtils.h"
#include "AwsCore/Utils/Logging/AWSLogging.h"
#include "AwsCore/Utils/StringUtils.h"

namespace Aws
{
namespace Client
{
namespace
{
const char* const s_logTag = "AWSAuthV4Signer";
const char* const s_algorithm = "AWS4-HMAC-SHA256";
const char* const s_unsignedPayload = "UNSIGNED-PAYLOAD";

using Utils::ByteBuffer;
using Utils::HashingUtils;

// Hop-by-hop and client-chosen headers change on the way and are never part of a signature.
bool IsUnsignedHeader(const std::string& in_name)
{
    // The lookup is exact, so names have to arrive in lower case: "User-Agent" would not be found
    // here and would be signed.
    static const std::set<std::string> s_unsigned = {"authorization",
                                                     "connection",
                                                     "expect",
                                                     "keep-alive",
                                                     "proxy-authenticate",
                                                     "proxy-authorization",
                                                     "te",
                                                     "trailer",
                                                     "transfer-encoding",
                                                     "upgrade",
                                                     "user-agent",
                                                     "x-amzn-trace-id"};
    return s_unsigned.count(in_name) != 0;
}

// The length is passed explicitly, so zero bytes inside the text count and no terminator gets into
// a hash.
ByteBuffer ToBuffer(const std::string& in_text)
{
    return ByteBuffer(reinterpret_cast<const unsigned char*>(in_text.data()), in_text.size());
}

// Trims the value and turns each inner run of whitespace into one space, as the canonical form
// wants: "  a \t b " becomes "a b".
std::string CollapseWhitespace(const std::string& in_value)
{
    std::string out;
    bool pendingSpace = false;
    for (char c : in_value)
    {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
        {
            // A space is only noted here and written before the next visible character. Leading
            // whitespace is dropped because out is still empty, trailing whitespace because no
            // character follows it.
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
        {
            out.push_back(' ');
            pendingSpace = false;
        }
        out.push_back(c);
    }
    return out;
}

// Removes "." and ".." segments and empty segments, keeping a leading and a trailing "/".
std::string NormalizePath(const std::string& in_path)
{
    if (in_path.empty())
    {
        return "/";
    }
    std::vector<std::string> segments;
    for (const std::string& segment : Utils::StringUtils::Split(in_path, '/'))
    {
        if (segment == ".")
        {
            continue;
        }
        if (segment == "..")
        {
            // A ".." with nothing left to remove is ignored, so the path cannot climb above the
            // root: "/a/b/../c" becomes "/a/c" and "/../a" becomes "/a".
            if (!segments.empty())
            {
                segments.pop_back();
            }
            continue;
        }
        segments.push_back(segment);
    }
    std::string normalized = "/";
    for (std::size_t i = 0; i < segments.size(); ++i)
    {
        normalized += segments[i];
        if (i + 1 < segments.size())
        {
            normalized.push_back('/');
        }
    }
    // Without segments the result is already "/", and a second slash would make it "//".
    if (!segments.empty() && in_path.back() == '/')
    {
        normalized.push_back('/');
    }
    return normalized;
}

// Sorts the parameters by name and then by value, so the result does not depend on the order in
// the URI. A parameter without "=" gets one with an empty value: "?b=2&a&b=1" becomes
// "a=&b=1&b=2". Names and values are used as they stand in the query, with no encoding done here.
std::string CanonicalQueryString(const std::string& in_query)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    const std::string query = (!in_query.empty() && in_query[0] == '?') ? in_query.substr(1) : in_query;
    for (const std::string& pair : Utils::StringUtils::Split(query, '&'))
    {
        // Only the first "=" separates, so a value may contain more of them. When there is none,
        // substr(0, npos) yields the whole text as the name.
        const std::size_t equals = pair.find('=');
        pairs.emplace_back(pair.substr(0, equals),
                           equals == std::string::npos ? std::string() : pair.substr(equals + 1));
    }
    std::sort(pairs.begin(), pairs.end());
    std::string canonical;
    for (const auto& pair : pairs)
    {
        if (!canonical.empty())
        {
            canonical.push_back('&');
        }
        canonical += pair.first + "=" + pair.second;
    }
    return canonical;
}
}  // namespace

AWSAuthV4Signer::AWSAuthV4Signer(const std::shared_ptr<Auth::AWSCredentialsProvider>& in_credentialsProvider,
                                 const char* in_serviceName, const std::string& in_region,
                                 PayloadSigningPolicy in_signingPolicy, bool in_urlEscapePath)
    : m_credentialsProvider(in_credentialsProvider),
      m_serviceName(in_serviceName ? in_serviceName : ""),
      m_region(in_region),
      m_signingPolicy(in_signingPolicy),
      m_urlEscapePath(in_urlEscapePath)
{
}

bool AWSAuthV4Signer::SignRequest(Http::HttpRequest& io_request, bool in_signBody) const
{
    return SignRequest(io_request, Utils::DateTime::Now(), in_signBody);
}

// Sets the headers that take part in the signature first, then builds the canonical request from
// the request as it now stands, hashes it into the string to sign and signs that with the derived
// key. Whatever is signed here must not change afterwards, or the service computes another
// signature. Empty credentials return true before the request is touched.
bool AWSAuthV4Signer::SignRequest(Http::HttpRequest& io_request, const Utils::DateTime& in_signingTime,
                                  bool in_signBody) const
{
    const Auth::AWSCredentials credentials =
        m_credentialsProvider ? m_credentialsProvider->GetAWSCredentials() : Auth::AWSCredentials();
    if (credentials.IsEmpty())
    {
        // Without credentials the request goes out unsigned and the service answers for itself.
        AWSCORE_LOG(Utils::Logging::LogLevel::Debug, s_logTag,
                    "No credentials: the request is sent unsigned");
        return true;
    }

    // Removes what an earlier signing may have left. A stale token would otherwise be signed and
    // sent even when the present credentials have none.
    io_request.DeleteHeader("authorization");
    io_request.DeleteHeader("x-amz-security-token");
    io_request.SetHeaderValue("host", io_request.GetUri().GetHostHeaderValue());
    // The day is cut from the same string that goes into x-amz-date, so the two cannot disagree
    // around midnight: "20240102T030405Z" gives "20240102".
    const std::string amzDate = in_signingTime.ToGmtString("%Y%m%dT%H%M%SZ");
    const std::string dateStamp = amzDate.substr(0, 8);
    io_request.SetHeaderValue("x-amz-date", amzDate);
    if (!credentials.GetSessionToken().empty())
    {
        io_request.SetHeaderValue("x-amz-security-token", credentials.GetSessionToken());
    }

    // Later rules override earlier ones: the argument, then the policy, then the scheme. With
    // Never over plain HTTP the body is therefore still hashed.
    bool signBody = in_signBody;
    if (m_signingPolicy == PayloadSigningPolicy::Always)
    {
        signBody = true;
    }
    else if (m_signingPolicy == PayloadSigningPolicy::Never)
    {
        signBody = false;
    }
    if (io_request.GetUri().GetScheme() != Http::Scheme::HTTPS)
    {
        signBody = true;
    }
    // The same value goes into the header and the last line of the canonical request; for an
    // unsigned body it is the fixed text instead of a hash.
    const std::string payloadHash =
        signBody ? HashingUtils::HexEncode(HashingUtils::CalculateSHA256(io_request.ReadBody()))
                 : std::string(s_unsignedPayload);
    io_request.SetHeaderValue("x-amz-content-sha256", payloadHash);

    std::string canonicalHeaders;
    std::string signedHeaders;
    // One pass builds both the header lines and the list of names, so they cover the same headers
    // in the same order. Signature Version 4 wants them sorted by name and nothing is sorted here,
    // so GetHeaders has to deliver them in that order.
    for (const auto& header : io_request.GetHeaders())
    {
        if (IsUnsignedHeader(header.first))
        {
            continue;
        }
        canonicalHeaders += header.first + ":" + CollapseWhitespace(header.second) + "\n";
        signedHeaders += (signedHeaders.empty() ? "" : ";") + header.first;
    }

    // With m_urlEscapePath the already encoded path is normalized and encoded once more for the
    // signature only; the URI of the request stays as it is. Otherwise the encoded path is signed
    // unchanged, dot segments included.
    std::string canonicalPath = io_request.GetUri().GetURLEncodedPath();
    if (m_urlEscapePath)
    {
        canonicalPath = Http::URI::URLEncodePath(NormalizePath(canonicalPath));
    }
    else if (canonicalPath.empty())
    {
        canonicalPath = "/";
    }

    // Each header line already ends in a line break, so the one added after canonicalHeaders makes
    // the empty line that the format requires before the list of names.
    const std::string canonicalRequest =
        std::string(Http::HttpMethodMapper::GetNameForHttpMethod(io_request.GetMethod())) + "\n" +
        canonicalPath + "\n" + CanonicalQueryString(io_request.GetUri().GetQueryString()) + "\n" +
        canonicalHeaders + "\n" + signedHeaders + "\n" + payloadHash;

    // Ties the signature to day, region and service, for example
    // "20240102/us-east-1/sts/aws4_request". The string to sign and the Credential field must
    // carry the same scope.
    const std::string scope = dateStamp + "/" + m_region + "/" + m_serviceName + "/aws4_request";
    const std::string stringToSign = std::string(s_algorithm) + "\n" + amzDate + "\n" + scope + "\n" +
                                     HashingUtils::HexEncode(HashingUtils::CalculateSHA256(canonicalRequest));

    const std::string signature = HashingUtils::HexEncode(HashingUtils::CalculateSHA256HMAC(
        ToBuffer(stringToSign), SigningKey(credentials.GetAWSSecretKey(), dateStamp)));

    // Added after the header loop, as the signature cannot cover the header that holds it.
    io_request.SetHeaderValue(
        "authorization", std::string(s_algorithm) + " Credential=" + credentials.GetAWSAccessKeyId() + "/" +
                             scope + ", SignedHeaders=" + signedHeaders + ", Signature=" + signature);
    AWSCORE_LOG(Utils::Logging::LogLevel::Trace, s_logTag,
                "Signed for " << m_serviceName << " in " << m_region << " with headers " << signedHeaders);
    return true;
}

// Derives the key by four chained HMACs over day, region, service and a fixed ending, each result
// being the key of the next step; another order gives another key. The result is returned by
// value, so a thread can go on using it while another one replaces the cached key.
ByteBuffer AWSAuthV4Signer::SigningKey(const std::string& in_secretKey, const std::string& in_dateStamp) const
{
    Orlek::Support::MutexGuard lock(m_keyLock);
    // A zero length means that nothing has been derived yet. Region and service are not compared
    // because they are set only in the constructor.
    if ((0 == m_key.GetLength()) || (in_dateStamp != m_keyDateStamp) || (in_secretKey != m_keySecret))
    {
        ByteBuffer key =
            HashingUtils::CalculateSHA256HMAC(ToBuffer(in_dateStamp), ToBuffer("AWS4" + in_secretKey));
        key = HashingUtils::CalculateSHA256HMAC(ToBuffer(m_region), key);
        key = HashingUtils::CalculateSHA256HMAC(ToBuffer(m_serviceName), key);
        m_key = HashingUtils::CalculateSHA256HMAC(ToBuffer("aws4_request"), key);
        m_keySecret = in_secretKey;
        m_keyDateStamp = in_dateStamp;
    }
    return m_key;
}
}  // namespace Client
}  // namespace Aws
