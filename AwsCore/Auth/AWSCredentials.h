/*
 * Carries one set of signing keys as a plain value that providers build and hand back to callers.
 * Emptiness and expiry are independent: the constructors that take no expiry fill in a far-future
 * time, so a default object is empty yet not expired. Callers that need usable keys have to check
 * both, which the combined test does. The class has no lock, so an instance shared between threads
 * needs one outside it, such as the reload lock that the caching providers hold.
 */
#pragma once

#include <string>

#include "AwsCore/Utils/DateTime.h"

namespace Aws
{
namespace Auth
{
// An access key with its secret, an optional session token and the time the key stops being valid.
class AWSCredentials
{
public:
    AWSCredentials() : m_expiration(NeverExpires()) {}
    AWSCredentials(const std::string& in_accessKeyId, const std::string& in_secretKey,
                   const std::string& in_sessionToken = std::string())
        : m_accessKeyId(in_accessKeyId),
          m_secretKey(in_secretKey),
          m_sessionToken(in_sessionToken),
          m_expiration(NeverExpires())
    {
    }
    // The expiry is stored as given and not checked, so a time in the past makes credentials that
    // are expired from the start.
    AWSCredentials(const std::string& in_accessKeyId, const std::string& in_secretKey,
                   const std::string& in_sessionToken, const Utils::DateTime& in_expiration)
        : m_accessKeyId(in_accessKeyId),
          m_secretKey(in_secretKey),
          m_sessionToken(in_sessionToken),
          m_expiration(in_expiration)
    {
    }

    const std::string& GetAWSAccessKeyId() const { return m_accessKeyId; }
    const std::string& GetAWSSecretKey() const { return m_secretKey; }
    const std::string& GetSessionToken() const { return m_sessionToken; }
    const Utils::DateTime& GetExpiration() const { return m_expiration; }

    void SetAWSAccessKeyId(const std::string& in_value) { m_accessKeyId = in_value; }
    void SetAWSSecretKey(const std::string& in_value) { m_secretKey = in_value; }
    void SetSessionToken(const std::string& in_value) { m_sessionToken = in_value; }
    void SetExpiration(const Utils::DateTime& in_value) { m_expiration = in_value; }

    // Without an access key or a secret nothing can be signed.
    bool IsEmpty() const { return m_accessKeyId.empty() || m_secretKey.empty(); }
    // The expiry instant itself already counts as expired. Empty credentials can answer false
    // here.
    bool IsExpired() const { return m_expiration <= Utils::DateTime::Now(); }
    bool IsExpiredOrEmpty() const { return IsEmpty() || IsExpired(); }

    bool operator==(const AWSCredentials& in_other) const
    {
        // The expiry takes part in the comparison, so the same keys with a later expiry compare as
        // different.
        return m_accessKeyId == in_other.m_accessKeyId && m_secretKey == in_other.m_secretKey &&
               m_sessionToken == in_other.m_sessionToken && m_expiration == in_other.m_expiration;
    }
    bool operator!=(const AWSCredentials& in_other) const { return !(*this == in_other); }

    // The latest time that can be written: credentials without an expiry.
    static Utils::DateTime NeverExpires() { return Utils::DateTime(static_cast<int64_t>(253402300799999LL)); }

private:
    std::string m_accessKeyId;
    std::string m_secretKey;
    std::string m_sessionToken;
    Utils::DateTime m_expiration;
};
}  // namespace Auth
}  // namespace Aws
