// Fuzzes the scraping of identity-provider login pages: input tags, form
// fields, the form action, entity decoding and the SAML assertion. Each result
// is taken from the page as written: no more tags than "<input" marks, no
// field without a name, the user and password fields carrying the arguments,
// decoding undoing the matching encoding, and the assertion found after
// "SAMLResponse" as a double-quoted value of the page.
#include "DriverIamSupport/Core/IAMConfiguration.h"
#include "DriverIamSupport/Plugin/IAMSamlPluginCredentialsProvider.h"
#include "Support/ErrorException.h"
#include "fuzz/FuzzSupport.h"

#include <string>

using namespace Orlek::DriverIamSupport;
using Orlek::Fuzz::Shown;

namespace
{
// These values are handed to the plugin as arguments and expected back in the scraped fields, so
// both uses must keep sharing the constants.
const char* const USER = "fuzz-user";
const char* const PASSWORD = "fuzz-password";

class ScrapingPlugin : public IAMSamlPluginCredentialsProvider
{
public:
    // The ".invalid" top-level domain is reserved and never resolves, so the host name cannot lead
    // to a real server.
    ScrapingPlugin()
        : IAMSamlPluginCredentialsProvider(nullptr, IAMConfiguration(),
                                           {{IAMArgument::IDP_HOST, "idp.invalid"},
                                            {IAMArgument::USER, USER},
                                            {IAMArgument::PASSWORD, PASSWORD}})
    {
        // Runs once the base holds the arguments and before any scraping method is called, because
        // the harness calls those methods directly.
        InitArgumentsMap();
    }
};

// Advances by one character after each match, so overlapping matches count: "aa" occurs twice in
// "aaa". The mark "<input" cannot overlap itself, so its count is exact.
std::size_t Count(const std::string& in_text, const std::string& in_part)
{
    std::size_t count = 0;
    for (std::size_t at = in_text.find(in_part); std::string::npos != at; at = in_text.find(in_part, at + 1))
    {
        ++count;
    }
    return count;
}

// The encoding that the entity decoding undoes.
std::string Encoded(const std::string& in_text)
{
    // Each input character is encoded once and the output is not scanned again, so "&lt;" becomes
    // "&amp;lt;".
    std::string encoded;
    for (const char c : in_text)
    {
        switch (c)
        {
            case '&':
                encoded += "&amp;";
                break;
            case '\'':
                encoded += "&apos;";
                break;
            case '"':
                encoded += "&quot;";
                break;
            case '<':
                encoded += "&lt;";
                break;
            case '>':
                encoded += "&gt;";
                break;
            default:
                encoded += c;
                break;
        }
    }
    return encoded;
}

void CheckTagsAndFields(ScrapingPlugin& io_plugin, const std::string& in_page)
{
    const std::vector<std::string> tags = io_plugin.GetInputTagsFromHtml(in_page);
    // An upper bound, not an equality: a mark with no closing '>' need not yield a tag.
    FUZZ_CHECK(tags.size() <= Count(in_page, "<input"), "%zu tags from %zu marks", tags.size(),
               Count(in_page, "<input"));
    for (const std::string& tag : tags)
    {
        FUZZ_CHECK(std::string::npos == tag.find('>') && std::string::npos != in_page.find(tag),
                   "tag \"%s\" is not the inside of one tag of the page", Shown(tag).c_str());
    }
    // User and password values come from the arguments, so they are not looked up in the page.
    // Other values are, unless they contain one of the five characters that Encoded replaces: such
    // a character may come from a decoded entity, and the page would then spell it differently.
    for (const auto& field : io_plugin.GetNameValuePairFromInputTag(tags))
    {
        FUZZ_CHECK(!field.first.empty() && !field.second.empty(), "field \"%s\" = \"%s\"",
                   Shown(field.first).c_str(), Shown(field.second).c_str());
        std::string lowerName = field.first;
        for (char& c : lowerName)
        {
            // Folds ASCII letters only, so "UserName" matches "username" while bytes outside ASCII
            // stay as they are.
            c = static_cast<char>(('A' <= c && c <= 'Z') ? c - 'A' + 'a' : c);
        }
        // The user name is tested first, so a field whose name contains both words is expected to
        // carry the user, not the password.
        if (std::string::npos != lowerName.find("username"))
        {
            FUZZ_CHECK(USER == field.second, "user field \"%s\" = \"%s\"", Shown(field.first).c_str(),
                       Shown(field.second).c_str());
        }
        else if (std::string::npos != lowerName.find("password"))
        {
            FUZZ_CHECK(PASSWORD == field.second, "password field \"%s\" = \"%s\"", Shown(field.first).c_str(),
                       Shown(field.second).c_str());
        }
        else
        {
            // Entities aside, a value is text of the page.
            FUZZ_CHECK(
                Encoded(field.second) != field.second || std::string::npos != in_page.find(field.second),
                "field \"%s\" = \"%s\" is not a value of the page", Shown(field.first).c_str(),
                Shown(field.second).c_str());
        }
    }
}

void CheckAction(ScrapingPlugin& io_plugin, const std::string& in_page)
{
    const std::string action = io_plugin.GetFormActionFromHtml(in_page);
    // An empty result stands for no action found, which is a valid answer for any page.
    if (action.empty())
    {
        return;
    }
    FUZZ_CHECK(std::string::npos != in_page.find("<form") && action.size() <= in_page.size(),
               "action \"%s\" without a form", Shown(action).c_str());
}

void CheckEntities(ScrapingPlugin& io_plugin, const std::string& in_page)
{
    const std::string decoded = io_plugin.EscapeHtmlEntity(in_page);
    // Each entity is longer than the character it stands for, as "&lt;" takes four bytes for one,
    // so decoding can only keep or reduce the size.
    FUZZ_CHECK(decoded.size() <= in_page.size(), "decoding grew \"%s\"", Shown(in_page).c_str());
    FUZZ_CHECK((std::string::npos != in_page.find('&')) || decoded == in_page,
               "\"%s\" changed without an entity", Shown(in_page).c_str());
    // Holds for pages that already contain entities, provided decoding makes a single pass: "&lt;"
    // is encoded as "&amp;lt;" and must come back as "&lt;". A decoder that scanned its own output
    // again would give "<" and fail.
    const std::string again = io_plugin.EscapeHtmlEntity(Encoded(in_page));
    FUZZ_CHECK(again == in_page, "\"%s\" encoded and decoded reads \"%s\"", Shown(in_page).c_str(),
               Shown(again).c_str());
}

void CheckAssertion(ScrapingPlugin& io_plugin, const std::string& in_page)
{
    std::string assertion;
    // A page without a usable assertion may be refused with this exception; other exception types
    // escape and count as findings.
    try
    {
        assertion = io_plugin.ExtractSamlAssertion(in_page, SAML_RESPONSE_PATTERN);
    }
    catch (const Orlek::Support::ErrorException&)
    {
        return;
    }
    // The earliest mark is used, so the search below also covers an assertion that follows a later
    // one.
    const std::size_t mark = in_page.find("SAMLResponse");
    FUZZ_CHECK(std::string::npos != mark, "assertion \"%s\" without SAMLResponse", Shown(assertion).c_str());
    // The assertion must stand in the page undecoded: for QUJD the text value="QUJD" has to occur
    // after the mark.
    FUZZ_CHECK(!assertion.empty() && std::string::npos == assertion.find('"') &&
                   std::string::npos != in_page.find("value=\"" + assertion + "\"", mark),
               "assertion \"%s\" is not a quoted value after SAMLResponse", Shown(assertion).c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::string page = Orlek::Fuzz::Text(in_data, in_size);
    // A new plugin for each input keeps one page from influencing the result of the next, so a
    // finding can be replayed from its input alone.
    ScrapingPlugin plugin;
    CheckTagsAndFields(plugin, page);
    CheckAction(plugin, page);
    CheckEntities(plugin, page);
    CheckAssertion(plugin, page);
    return 0;
}
