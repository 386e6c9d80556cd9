// The plug-in base: its argument map, the cached database-user values, and the scraping of pages, XML and JSON.
#include "DriverIamSupport/IamTestSupport.h"
#include "DriverIamSupport/Plugin/IAMSamlPluginCredentialsProvider.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/Utils/Xml/XmlSerializer.h"

#include <gtest/gtest.h>

using namespace Orlek::DriverIamSupport;

namespace
{

// The SAML base with no login of its own, to reach the base operations.
class ScrapingPlugin : public IAMSamlPluginCredentialsProvider
{
public:
    // InitArgumentsMap runs at once, so the configuration is already merged over in_args when a
    // test receives the object.
    explicit ScrapingPlugin(const IAMConfiguration& in_configuration = IAMConfiguration(),
                            const IAMArgumentsMap& in_args = IAMArgumentsMap())
        : IAMSamlPluginCredentialsProvider(nullptr, in_configuration, in_args)
    {
        InitArgumentsMap();
    }
    // The reference is writable, so tests can plant entries directly. Reading a missing key
    // through operator[] adds it with an empty value.
    IAMArgumentsMap& Args() { return m_argsMap; }
};

// The user "alice" and the password "pw" are the values that the form-field test expects to find
// filled in.
IAMConfiguration FullConfiguration()
{
    IAMConfiguration configuration;
    configuration.SetDbUser("dbu");
    configuration.SetDbGroups("g1,g2");
    configuration.SetAutoCreate(true);
    configuration.SetUser("alice");
    configuration.SetPassword("pw");
    configuration.SetIdpHost("idp.example");
    configuration.SetIdpPort(8443);
    configuration.SetPreferredRole("arn:aws:iam::1:role/R");
    configuration.SetSslInsecure(true);
    return configuration;
}

}  // namespace

TEST(PluginArgumentsTest, InitFillsTheMapFromTheConfiguration)
{
    // The user is given twice, and "alice" from the configuration beats "from-profile". The
    // duration exists just in the passed map and survives the merge. Flags that are on are stored
    // as "1".
    ScrapingPlugin plugin(FullConfiguration(), {{"duration", "900"}, {"user", "from-profile"}});
    const IAMArgumentsMap expected = {{"autocreate", "1"},
                                      {"dbgroups", "g1,g2"},
                                      {"dbuser", "dbu"},
                                      {"duration", "900"},
                                      {"idp_host", "idp.example"},
                                      {"idp_port", "8443"},
                                      {"password", "pw"},
                                      {"preferred_role", "arn:aws:iam::1:role/R"},
                                      {"ssl_insecure", "1"},
                                      {"user", "alice"}};
    EXPECT_EQ(expected, plugin.GetArgumentsMap());
}

TEST(PluginArgumentsTest, MissingValuesKeepWhatTheMapWasGiven)
{
    IAMConfiguration configuration;
    // Port zero counts as not set, so no idp_port entry appears after construction. The default of
    // 443 is filled in later, by ValidateArgumentsMap.
    configuration.SetIdpPort(0);
    ScrapingPlugin plugin(configuration, {{"idp_host", "profile-host"}, {"user", "u"}});
    // The extra parentheses keep the preprocessor from splitting the braced map into several macro
    // arguments at its commas.
    EXPECT_EQ((IAMArgumentsMap{{"idp_host", "profile-host"}, {"user", "u"}}), plugin.GetArgumentsMap());
    plugin.ValidateArgumentsMap();
    EXPECT_EQ("443", plugin.Args()["idp_port"]);
}

TEST(PluginArgumentsTest, KeyValuePairsPreferTheValueThenTheEntryThenTheDefault)
{
    ScrapingPlugin plugin;
    plugin.Args()["kept"] = "old";
    // The arguments are key, value, default and whether to percent-encode. An empty value leaves
    // "old" in place, "new value" is stored as new%20value, and with neither value nor entry the
    // default "urn:a b" is stored as urn%3Aa%20b, so the default is encoded as well.
    plugin.SetArgumentKeyValuePair("kept", "", "dflt", false);
    plugin.SetArgumentKeyValuePair("given", "new value", "dflt", true);
    plugin.SetArgumentKeyValuePair("fallback", "", "urn:a b", true);
    EXPECT_EQ("old", plugin.Args()["kept"]);
    EXPECT_EQ("new%20value", plugin.Args()["given"]);
    EXPECT_EQ("urn%3Aa%20b", plugin.Args()["fallback"]);
}

TEST(PluginArgumentsTest, SavedCredentialsCarryTheDatabaseValues)
{
    struct Case
    {
        const char* name;
        IAMArgumentsMap args;
        const char* dbUser;
        bool autoCreate;
    };
    // The word "true" switches automatic creation on, while "yes" does not, and a missing entry
    // leaves it off.
    const Case cases[] = {
        {"autocreate true", {{"dbuser", "u1"}, {"autocreate", "true"}}, "u1", true},
        {"autocreate yes", {{"dbuser", "u1"}, {"autocreate", "yes"}}, "u1", false},
        {"empty dbuser is stored", {{"dbuser", ""}}, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The configuration is empty, so the database values can come from nowhere but the
        // argument map.
        ScrapingPlugin plugin(IAMConfiguration(), c.args);
        plugin.SaveSettings(Aws::Auth::AWSCredentials("AK", "SK", "ST"));
        const IAMCredentials cached = plugin.GetIAMCredentials();
        EXPECT_EQ("AK", cached.GetAccessId());
        EXPECT_EQ(c.dbUser, cached.GetDbUser());
        EXPECT_EQ(c.autoCreate, cached.GetAutoCreate());
    }
}

TEST(PluginScrapingTest, InputTagsAreFoundInOrderAndOnlyInLowerCase)
{
    ScrapingPlugin plugin;
    // A result is the text between "<input" and the next ">". The first tag therefore keeps its
    // closing slash, the bare tag gives an empty string, the last keeps its trailing space, and
    // the upper-case tag is passed over.
    const std::string page = "<p><input name=\"a\" value=\"1\"/>\n<INPUT name=\"b\">\n<input>x<input type=hidden >";
    EXPECT_EQ((std::vector<std::string>{" name=\"a\" value=\"1\"/", "", " type=hidden "}),
              plugin.GetInputTagsFromHtml(page));
}

TEST(PluginScrapingTest, FormFieldsMapUserAndPasswordAndKeepNonEmptyValues)
{
    ScrapingPlugin plugin(FullConfiguration());
    // A name containing "user" in any case takes the configured user, even over a value of its
    // own: USERNAME_ALT turns from "x" into "alice". Password takes "pw" in the same way.
    // RememberMe is dropped for its empty value and the nameless tag for want of a key. AuthMethod
    // occurs twice, and the later value replaces the earlier one.
    const std::vector<std::string> tags = {
        " id=\"u\" name=\"UserName\" type=\"email\" value=\"\" ",
        " name=\"Password\" type=\"password\"",
        " type=\"checkbox\" name=\"RememberMe\" value=\"\"",
        " type=\"hidden\" name=\"AuthMethod\" value=\"Forms&amp;More\"",
        " type=\"hidden\" value=\"nameless\"",
        " name=\"AuthMethod\" value=\"Later\"",
        " name=\"USERNAME_ALT\" value=\"x\"",
        // A NUL in a name does not hide what follows it.
        std::string(" name=\"pf\0.username\" value=\"x\"", 30),
    };
    // The explicit lengths, 30 for the tag and 12 for the key, are needed because a std::string
    // built from a plain literal would stop at the NUL. The key counts 2 characters, the NUL and 9
    // more; keep these numbers in step with any change to the text.
    const std::map<std::string, std::string> expected = {{"AuthMethod", "Later"},
                                                          {"Password", "pw"},
                                                          {"USERNAME_ALT", "alice"},
                                                          {"UserName", "alice"},
                                                          {std::string("pf\0.username", 12), "alice"}};
    EXPECT_EQ(expected, plugin.GetNameValuePairFromInputTag(tags));
}

TEST(PluginScrapingTest, ValuesAreReadOnlyInDoubleQuotes)
{
    ScrapingPlugin plugin;
    // Blanks around the equals sign are allowed. The two lines after it show that single-quoted
    // and unquoted values read as empty.
    EXPECT_EQ("v", plugin.GetValueByKeyFromInput(" name = \"v\"", "name"));
    EXPECT_EQ("", plugin.GetValueByKeyFromInput(" name='v'", "name"));
    EXPECT_EQ("", plugin.GetValueByKeyFromInput(" name=v", "name"));
    // The first place the key stands before "=" wins, also inside a longer name.
    EXPECT_EQ("x", plugin.GetValueByKeyFromInput(" username=\"x\" name=\"y\"", "name"));
}

TEST(PluginScrapingTest, FormActionIsTheFirstOnTheFormLineAndDecoded)
{
    ScrapingPlugin plugin;
    // The entity &amp; in the action becomes a plain "&", so the result can be used directly as a
    // request target, as the AD FS flow does.
    EXPECT_EQ("/adfs/ls/?SAMLRequest=x&RelayState=y",
              plugin.GetFormActionFromHtml(
                  "<html>\n<form method=\"post\" action=\"/adfs/ls/?SAMLRequest=x&amp;RelayState=y\">"));
    // The search stays within one line: an action on the line after the form tag is not found, and
    // the answer is empty, just as for a page with no form.
    EXPECT_EQ("", plugin.GetFormActionFromHtml("<form method=\"post\"\n action=\"/next\">"));
    EXPECT_EQ("", plugin.GetFormActionFromHtml("<p>no form</p>"));
}

TEST(PluginScrapingTest, OnlyFiveEntitiesAreDecoded)
{
    ScrapingPlugin plugin;
    EXPECT_EQ("a&b<c&copy;", plugin.EscapeHtmlEntity("a&amp;b&lt;c&copy;"));
    // All five known entities are decoded here. The numeric reference &#x2b; and the lone "&" at
    // the end pass through unchanged, so a page that writes its assertion with numeric references
    // needs a further decoding step.
    EXPECT_EQ("'\"<>&&#x2b;&", plugin.EscapeHtmlEntity("&apos;&quot;&lt;&gt;&amp;&#x2b;&"));
}

TEST(PluginScrapingTest, JsonMembersAreReadOnlyAsStrings)
{
    ScrapingPlugin plugin;
    const Aws::Utils::Json::JsonValue json("{\"status\": 1, \"token\": \"t\", \"flag\": true, \"none\": null}");
    // A number, a boolean, a null and an absent member all give an empty string, so a caller sees
    // one kind of "no value" and no exception.
    EXPECT_EQ("", plugin.GetValueByKeyFromJson(json, "status"));
    EXPECT_EQ("t", plugin.GetValueByKeyFromJson(json, "token"));
    EXPECT_EQ("", plugin.GetValueByKeyFromJson(json, "flag"));
    EXPECT_EQ("", plugin.GetValueByKeyFromJson(json, "none"));
    EXPECT_EQ("", plugin.GetValueByKeyFromJson(json, "absent"));
}

TEST(PluginScrapingTest, SamlAttributesMatchInAnyNamespaceAndAccumulate)
{
    ScrapingPlugin plugin;
    // Name N occurs on a prefixed element with two values and on a deeper, unprefixed one with a
    // third. The element named M must be skipped.
    const auto document = Aws::Utils::Xml::XmlDocument::CreateFromXmlString(
        "<r xmlns:s=\"urn:s\"><s:Attribute Name=\"N\"><v>1</v><v>2</v></s:Attribute>"
        "<x><Attribute Name=\"N\"><v>3</v></Attribute></x><Attribute Name=\"M\"><v>9</v></Attribute></r>");
    ASSERT_TRUE(document.WasParseSuccessful());
    // New values are appended in document order and what the vector already holds is kept, so a
    // caller can collect from several calls.
    std::vector<std::string> values{"kept"};
    plugin.GetSamlXmlAttributeValues(document.GetRootElement(), "Name", "N", values);
    EXPECT_EQ((std::vector<std::string>{"kept", "1", "2", "3"}), values);
    std::vector<std::string> prefixed;
    // The final false asks for the element name exactly as written. The element with the "s:"
    // prefix no longer matches, which leaves "3" alone.
    plugin.GetXmlAttributeValues(document.GetRootElement(), "Attribute", "Name", "N", prefixed, false);
    EXPECT_EQ((std::vector<std::string>{"3"}), prefixed);
}

TEST(PluginScrapingTest, AMatchWithoutChildrenEndsItsSiblingsWalk)
{
    ScrapingPlugin plugin;
    const auto document = Aws::Utils::Xml::XmlDocument::CreateFromXmlString(
        "<r><Attribute Name=\"N\"/><Attribute Name=\"N\"><v>late</v></Attribute></r>");
    // The first match has no child to read and the walk stops there, so "late" in the next sibling
    // is not collected. Callers get an empty list and no error.
    std::vector<std::string> values;
    plugin.GetSamlXmlAttributeValues(document.GetRootElement(), "Name", "N", values);
    EXPECT_TRUE(values.empty());
}

TEST(PluginScrapingTest, AnAssertionOfHundredsOfKilobytesIsFound)
{
    ScrapingPlugin plugin;
    // This makes 409,600 characters. A regular expression engine that recurses for each character,
    // as some std::regex implementations do, can run out of stack on such a value, so changes to
    // the matching should keep this test passing.
    const std::string assertion(400 * 1024, 'Q');
    const std::string page = "<html><body>\n<form><input type=\"hidden\" name=\"SAMLResponse\" value=\"" + assertion +
                             "\" /></form></body></html>";
    EXPECT_EQ(assertion, plugin.ExtractSamlAssertion(page, SAML_RESPONSE_PATTERN));
    // Two copies of the page must give exactly two tags, which shows that a long match ends at its
    // own tag.
    EXPECT_EQ(2u, plugin.GetInputTagsFromHtml(page + page).size());
    // A page without an assertion raises a connection error and does not return an empty string.
    EXPECT_EQ("SAML assertion not found.",
              IamTest::ConnectionErrorText([&] { plugin.ExtractSamlAssertion("<html/>", SAML_RESPONSE_PATTERN); }));
}
