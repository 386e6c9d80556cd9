/*
 * Turns an STS XML answer into credentials: the result element is found by its name, and its
 * Credentials child is handed to the Credentials constructor.
 */
#include "AwsCore/STS/Model/AssumeRoleResult.h"

namespace Aws
{
namespace STS
{
namespace Model
{
namespace
{
// The answer is <XResponse><XResult>...</XResult><ResponseMetadata/></XResponse>.
Utils::Xml::XmlNode ResultNode(const Utils::Xml::XmlDocument& in_document, const char* in_resultName)
{
    const Utils::Xml::XmlNode root = in_document.GetRootElement();
    // A document whose root already is the result element is used as it stands; otherwise the
    // element is looked up below the root.
    if (!root.IsNull() && root.GetName() == in_resultName)
    {
        return root;
    }
    return root.FirstChild(in_resultName);
}
}  // namespace

AssumeRoleResult::AssumeRoleResult(const ZazireWebServiceResult<Utils::Xml::XmlDocument>& in_result)
    : m_credentials(ResultNode(in_result.GetPayload(), "AssumeRoleResult").FirstChild("Credentials"))
{
}

AssumeRoleWithSAMLResult::AssumeRoleWithSAMLResult(
    const ZazireWebServiceResult<Utils::Xml::XmlDocument>& in_result)
    : m_credentials(ResultNode(in_result.GetPayload(), "AssumeRoleWithSAMLResult").FirstChild("Credentials"))
{
}
}  // namespace Model
}  // namespace STS
}  // namespace Aws
