// The credentials of an assumed role.
#pragma once

#include "AwsCore/STS/Model/Credentials.h"
#include "AwsCore/Utils/Xml/XmlSerializer.h"
#include "AwsCore/ZazireWebServiceResult.h"

namespace Aws
{
namespace STS
{
namespace Model
{
class AssumeRoleResult
{
public:
    AssumeRoleResult() = default;
    // Reads "AssumeRoleResult" below the answer's root element.
    explicit AssumeRoleResult(const ZazireWebServiceResult<Utils::Xml::XmlDocument>& in_result);

    const Credentials& GetCredentials() const { return m_credentials; }
    void SetCredentials(const Credentials& in_value) { m_credentials = in_value; }

private:
    Credentials m_credentials;
};

class AssumeRoleWithSAMLResult
{
public:
    AssumeRoleWithSAMLResult() = default;
    // Reads "AssumeRoleWithSAMLResult" below the answer's root element.
    explicit AssumeRoleWithSAMLResult(const ZazireWebServiceResult<Utils::Xml::XmlDocument>& in_result);

    const Credentials& GetCredentials() const { return m_credentials; }
    void SetCredentials(const Credentials& in_value) { m_credentials = in_value; }

private:
    Credentials m_credentials;
};
}  // namespace Model
}  // namespace STS
}  // namespace Aws
