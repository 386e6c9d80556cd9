// Fuzzes the reading of a SAML assertion by the identity-provider plug-ins: the
// input's first line is the preferred role, the rest the assertion's XML. Any
// assertion is refused with a connection error or gives one role and principal,
// both made of the assertion's text, the preferred role when one is set; the user and
// groups it adds come from the assertion's own text.
#include "AwsCore/Utils/HashingUtils.h"
#include "DriverIamSupport/Core/IAMConfiguration.h"
#include "DriverIamSupport/Plugin/IAMSamlPluginCredentialsProvider.h"
#include "Support/ErrorException.h"
#include "fuzz/AwsAnswers.h"
#include "fuzz/FuzzSupport.h"

#include <string>

using namespace Orlek::DriverIamSupport;
using Orlek::Fuzz::Shown;

namespace
{
// Keeps the role and principal the exchange would send to STS instead of sending them.
class CapturingPlugin : public IAMSamlPluginCredentialsProvider
{
public:
    explicit CapturingPlugin(const IAMArgumentsMap& in_args)
        : IAMSamlPluginCredentialsProvider(nullptr, IAMConfiguration(), in_args)
    {
        InitArgumentsMap();
    }

    Aws::Auth::AWSCredentials AssumeRoleWithSamlRequest(const std::string&, const std::string& in_roleArn,
                                                        const std::string& in_principalArn) override
    {
        m_roleArn = in_roleArn;
        m_principalArn = in_principalArn;
        return Aws::Auth::AWSCredentials("AKID", "SECRET");
    }

    std::string m_roleArn;
    std::string m_principalArn;
};

// The character data of the document, markup left out: an element's text takes in the text of the
// elements inside it.
std::string CharacterData(const std::string& in_xml)
{
    std::string text;
    char quote = 0;
    bool isInMarkup = false;
    for (const char c : in_xml)
    {
        if (!isInMarkup)
        {
            isInMarkup = ('<' == c);
            if (!isInMarkup)
            {
                text.push_back(c);
            }
        }
        else if (0 != quote)
        {
            quote = (quote == c) ? 0 : quote;
        }
        else if ('"' == c || '\'' == c)
        {
            quote = c;
        }
        else
        {
            isInMarkup = ('>' != c);
        }
    }
    return text;
}

// Whether the characters of in_part appear in in_text in order.
bool IsSubsequence(const std::string& in_part, const std::string& in_text)
{
    std::size_t at = 0;
    for (const char c : in_part)
    {
        at = in_text.find(c, at);
        if (std::string::npos == at)
        {
            return false;
        }
        ++at;
    }
    return true;
}

// A value the exchange reads is made of the assertion's character data, in document order (an
// element's text joins its text pieces around the elements inside it). Checked for documents of
// elements, attributes and text only (after an XML declaration): references, sections,
// declarations and processing instructions decode text or hold text that looks like markup, and a
// carriage return reads as a line feed.
void CheckNamed(const std::string& in_xml, const std::string& in_value, const char* in_what)
{
    FUZZ_CHECK(!in_value.empty() && in_value.size() <= in_xml.size(), "empty or overlong %s \"%s\"", in_what,
               Shown(in_value).c_str());
    const bool isDeclared = (0 == in_xml.compare(0, 6, "<?xml "));
    const std::size_t declarationEnd = isDeclared ? in_xml.find("?>") : 0;
    if (std::string::npos == declarationEnd)
    {
        return;
    }
    // After the declaration's own "?>".
    const std::string body = in_xml.substr(declarationEnd + (isDeclared ? 2 : 0));
    if (std::string::npos == body.find_first_of("&!?\r"))
    {
        FUZZ_CHECK(IsSubsequence(in_value, CharacterData(body)), "%s \"%s\" is not in the assertion", in_what,
                   Shown(in_value).c_str());
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    Orlek::Fuzz::StartAwsOnce();
    const std::string input = Orlek::Fuzz::Text(in_data, in_size);
    const std::size_t lineEnd = input.find('\n');
    const std::string preferred = (std::string::npos == lineEnd) ? std::string() : input.substr(0, lineEnd);
    const std::string xml = (std::string::npos == lineEnd) ? input : input.substr(lineEnd + 1);
    IAMArgumentsMap args = {{IAMArgument::IDP_HOST, "idp.invalid"}};
    if (!preferred.empty())
    {
        args[IAMArgument::PREFERRED_ROLE] = preferred;
    }
    CapturingPlugin plugin(args);
    const std::string assertion = Aws::Utils::HashingUtils::Base64Encode(
        Aws::Utils::ByteBuffer(reinterpret_cast<const unsigned char*>(xml.data()), xml.size()));
    try
    {
        plugin.GetAWSCredentialsWithSaml(assertion);
    }
    catch (const Orlek::Support::ErrorException&)
    {
        return 0;
    }
    CheckNamed(xml, plugin.m_roleArn, "role");
    CheckNamed(xml, plugin.m_principalArn, "principal");
    FUZZ_CHECK(preferred.empty() || preferred == plugin.m_roleArn,
               "role \"%s\" chosen over the preferred \"%s\"", Shown(plugin.m_roleArn).c_str(),
               Shown(preferred).c_str());
    const IAMArgumentsMap& read = plugin.GetArgumentsMap();
    for (const char* name : {IAMArgument::DB_USER, IAMArgument::DB_GROUPS})
    {
        const auto found = read.find(name);
        if (read.end() != found)
        {
            FUZZ_CHECK(found->second.size() <= xml.size(), "%s \"%s\" is longer than the assertion", name,
                       Shown(found->second).c_str());
        }
    }
    return 0;
}
