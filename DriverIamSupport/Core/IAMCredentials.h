// An AWS key triple with its expiry, and the database-user fields of the identity-provider protocols.
#pragma once

#include "AwsCore/Auth/AWSCredentials.h"

#include <string>

namespace Orlek
{
namespace DriverIamSupport
{

// Bundles an AWS key triple and its expiry with the database user, groups and auto-create flag
// that a sign-in may supply. The key accessors forward to the held AWSCredentials, while the
// database fields are kept beside it. SetAWSCredentials therefore swaps the keys and expiry as a
// unit and leaves the database fields alone. The accessors do no locking; IAMCredentialsProvider
// guards its own instance with a lock.
class IAMCredentials
{
public:
    // The expiry never passes.
    IAMCredentials(const std::string& in_accessId = std::string(), const std::string& in_secretKey = std::string(),
                   const std::string& in_sessionToken = std::string());
    IAMCredentials(const IAMCredentials& in_other) = default;
    IAMCredentials& operator=(const IAMCredentials& in_other) = default;
    // Virtual so that a derived object can be deleted through a pointer to this class.
    virtual ~IAMCredentials() = default;

    virtual Aws::Auth::AWSCredentials GetAWSCredentials() const;
    // Copies the key triple and the expiry.
    virtual void SetAWSCredentials(const Aws::Auth::AWSCredentials& in_credentials);

    virtual std::string GetAccessId() const { return m_credentials.GetAWSAccessKeyId(); }
    virtual void SetAccessId(const std::string& in_value) { m_credentials.SetAWSAccessKeyId(in_value); }
    virtual std::string GetSecretKey() const { return m_credentials.GetAWSSecretKey(); }
    // Changes one part of the triple and leaves the expiry; use SetAWSCredentials when the keys
    // are renewed together.
    virtual void SetSecretKey(const std::string& in_value) { m_credentials.SetAWSSecretKey(in_value); }
    virtual std::string GetSessionToken() const { return m_credentials.GetSessionToken(); }
    virtual void SetSessionToken(const std::string& in_value) { m_credentials.SetSessionToken(in_value); }
    virtual std::string GetDbUser() const { return m_dbUser; }
    virtual void SetDbUser(const std::string& in_value) { m_dbUser = in_value; }
    virtual std::string GetDbGroups() const { return m_dbGroups; }
    virtual void SetDbGroups(const std::string& in_value) { m_dbGroups = in_value; }
    virtual bool GetAutoCreate() const { return m_isAutoCreate; }
    virtual void SetAutoCreate(bool in_value) { m_isAutoCreate = in_value; }

private:
    Aws::Auth::AWSCredentials m_credentials;
    std::string m_dbUser;
    std::string m_dbGroups;
    // Starts false in the constructor.
    bool m_isAutoCreate;
};

}  // namespace DriverIamSupport
}  // namespace Orlek
