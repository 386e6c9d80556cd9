/*
 * Fills the credentials from the child elements of an STS answer; expiration text that is not
 * readable ISO 8601 leaves the epoch, with WasParseSuccessful returning false.
 */
#include "AwsCore/STS/Model/Credentials.h"

#include "AwsCore/Utils/Xml/XmlSerializer.h"

namespace Aws
{
namespace STS
{
namespace Model
{
Credentials::Credentials(const Utils::Xml::XmlNode& in_node)
    : m_accessKeyId(in_node.FirstChild("AccessKeyId").GetText()),
      m_secretAccessKey(in_node.FirstChild("SecretAccessKey").GetText()),
      m_sessionToken(in_node.FirstChild("SessionToken").GetText()),
      m_expiration(in_node.FirstChild("Expiration").GetText(), Utils::DateFormat::ISO_8601)
{
}
}  // namespace Model
}  // namespace STS
}  // namespace Aws
