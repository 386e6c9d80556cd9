// Request signers: Signature Version 4, and the null signer that leaves a request unsigned.
#pragma once

#include <memory>
#include "Support/Mutex.h"
#include <mutex>
#include <string>

#include "AwsCore/Http/HttpRequest.h"
#include "AwsCore/Utils/Array.h"
#include "AwsCore/Utils/DateTime.h"

namespace Aws
{
namespace Auth
{
class AWSCredentialsProvider;

static const char SIGV4_SIGNER[] = "SignatureV4";
static const char NULL_SIGNER[] = "NullSigner";
}  // namespace Auth

namespace Client
{
class AWSAuthSigner
{
public:
    virtual ~AWSAuthSigner() = default;
    virtual bool SignRequest(Http::HttpRequest& io_request) const = 0;
    virtual bool SignRequest(Http::HttpRequest& io_request, bool in_signBody) const
    {
        (void)in_signBody;
        return SignRequest(io_request);
    }
    virtual const char* GetName() const = 0;
};

// Sends requests as they are, for calls that must not carry a signature.
class AWSNullSigner : public AWSAuthSigner
{
public:
    bool SignRequest(Http::HttpRequest&) const override { return true; }
    const char* GetName() const override { return Auth::NULL_SIGNER; }
};

class AWSAuthV4Signer : public AWSAuthSigner
{
public:
    enum class PayloadSigningPolicy
    {
        // The body's hash is signed when the request asks for it or the scheme is not HTTPS.
        RequestDependent = 0,
        Always = 1,
        // Only over plain HTTP.
        Never = 2
    };

    AWSAuthV4Signer(const std::shared_ptr<Auth::AWSCredentialsProvider>& in_credentialsProvider,
                    const char* in_serviceName, const std::string& in_region,
                    PayloadSigningPolicy in_signingPolicy = PayloadSigningPolicy::RequestDependent,
                    bool in_urlEscapePath = true);

    bool SignRequest(Http::HttpRequest& io_request) const override { return SignRequest(io_request, true); }
    bool SignRequest(Http::HttpRequest& io_request, bool in_signBody) const override;
    // Signs as of the given time: the clock reading of the other forms, made explicit.
    bool SignRequest(Http::HttpRequest& io_request, const Utils::DateTime& in_signingTime,
                     bool in_signBody) const;
    const char* GetName() const override { return Auth::SIGV4_SIGNER; }

    const std::string& GetServiceName() const { return m_serviceName; }
    const std::string& GetRegion() const { return m_region; }

private:
    // The key derived from the secret for the day of the signing time, derived again only when the
    // day or the secret changes.
    Utils::ByteBuffer SigningKey(const std::string& in_secretKey, const std::string& in_dateStamp) const;

    std::shared_ptr<Auth::AWSCredentialsProvider> m_credentialsProvider;
    std::string m_serviceName;
    std::string m_region;
    PayloadSigningPolicy m_signingPolicy;
    bool m_urlEscapePath;
    // Requests are signed on several threads (a prefetching thread beside the application's).
    mutable Orlek::Support::Mutex m_keyLock{Orlek::Support::LockRank::SIGNER_KEYS};
    mutable std::string m_keySecret;
    mutable std::string m_keyDateStamp;
    mutable Utils::ByteBuffer m_key;
};
}  // namespace Client
}  // namespace Aws
