// Temporary security credentials that STS hands out.
#pragma once

#include <string>

#include "AwsCore/Utils/DateTime.h"

namespace Aws
{
namespace Utils
{
namespace Xml
{
class XmlNode;
}  // namespace Xml
}  // namespace Utils

namespace STS
{
namespace Model
{
class Credentials
{
public:
    Credentials() = default;
    // Reads the "AccessKeyId", "SecretAccessKey", "SessionToken" and "Expiration" children.
    explicit Credentials(const Utils::Xml::XmlNode& in_node);

    const std::string& GetAccessKeyId() const { return m_accessKeyId; }
    void SetAccessKeyId(const std::string& in_value) { m_accessKeyId = in_value; }

    const std::string& GetSecretAccessKey() const { return m_secretAccessKey; }
    void SetSecretAccessKey(const std::string& in_value) { m_secretAccessKey = in_value; }

    const std::string& GetSessionToken() const { return m_sessionToken; }
    void SetSessionToken(const std::string& in_value) { m_sessionToken = in_value; }

    const Utils::DateTime& GetExpiration() const { return m_expiration; }
    void SetExpiration(const Utils::DateTime& in_value) { m_expiration = in_value; }

private:
    std::string m_accessKeyId;
    std::string m_secretAccessKey;
    std::string m_sessionToken;
    Utils::DateTime m_expiration;
};
}  // namespace Model
}  // namespace STS
}  // namespace Aws
