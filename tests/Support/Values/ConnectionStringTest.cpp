#include "Support/ConnectionSettingParser.h"
#include "Support/SupportExceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Orlek::Support;

namespace
{
orlek_wstring Wide(const std::string& in_text)
{
    return orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), ENC_UTF8);
}

std::string Utf8(const orlek_wstring& in_text)
{
    return in_text.IsNull() ? std::string("<null>") : in_text.GetAsAnsiString(ENC_UTF8);
}

typedef std::vector<std::pair<std::string, std::string>> Pairs;

Pairs Contents(const ConnSettingMap& in_map)
{
    Pairs pairs;
    for (const auto& entry : in_map)
    {
        pairs.emplace_back(Utf8(entry.first), Utf8(entry.second.GetWStringValue()));
        EXPECT_EQ(VARIANT_WSTRING, entry.second.GetValueType());
    }
    return pairs;
}

struct ParseCase
{
    std::string m_text;
    bool m_isDriverFirst;
    Pairs m_values;
    Pairs m_written;
};
}  // namespace

TEST(ConnectionString, Parses)
{
    const ParseCase cases[] = {
        {"driver={x};dsn=y", true, {{"DRIVER", "x"}, {"DSN", "y"}}, {{"DRIVER", "{x}"}, {"DSN", "y"}}},
        {"DSN=y;DRIVER=x", false, {{"DRIVER", "x"}, {"DSN", "y"}}, {{"DRIVER", "x"}, {"DSN", "y"}}},
        {"UID=a", false, {{"UID", "a"}}, {{"UID", "a"}}},
        {"X={a;b}}c}", false, {{"X", "a;b}c"}}, {{"X", "{a;b}}c}"}}},
        {"A=1;a=2", false, {{"A", "1"}}, {{"A", "1"}}},
        {";;A = v ;", false, {{"A", "v "}}, {{"A", "v "}}},
        {"A=", false, {{"A", ""}}, {{"A", ""}}},
        {"A={}", false, {{"A", ""}}, {{"A", "{}"}}},
        {"A={x}y;B=1", false, {{"A", "x"}, {"Y;B", "1"}}, {{"A", "{x}"}, {"Y;B", "1"}}},
        {"A=x}}y", false, {{"A", "x}}y"}}, {{"A", "x}}y"}}},
        {"", false, {}, {}},
        {" ; ", false, {}, {}},
        {"k\xC3\xA9y={v\xC3\xA4l}", false, {{"K\xC3\x89Y", "v\xC3\xA4l"}}, {{"K\xC3\x89Y", "{v\xC3\xA4l}"}}},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.m_text);
        ConnSettingMap values;
        ConnSettingMap written;
        EXPECT_EQ(c.m_isDriverFirst,
                  ConnectionSettingParser::ParseConnectionString(Wide(c.m_text), values, written));
        EXPECT_EQ(c.m_values, Contents(values));
        EXPECT_EQ(c.m_written, Contents(written));
    }
}

TEST(ConnectionString, EmptyValuesAreEmptyNotNull)
{
    ConnSettingMap values;
    ConnSettingMap written;
    ConnectionSettingParser::ParseConnectionString(Wide("A=;B={}"), values, written);
    for (const char* key : {"A", "B"})
    {
        ASSERT_EQ(1u, values.count(Wide(key)));
        EXPECT_FALSE(values[Wide(key)].GetWStringValue().IsNull()) << key;
        EXPECT_TRUE(values[Wide(key)].GetWStringValue().IsEmpty()) << key;
    }
}

TEST(ConnectionString, KeepsWhatTheMapsHeldBefore)
{
    ConnSettingMap values;
    ConnSettingMap written;
    values[Wide("dsn")] = Wide("old");
    ConnectionSettingParser::ParseConnectionString(Wide("DSN=new;UID=u"), values, written);
    EXPECT_EQ((Pairs{{"dsn", "old"}, {"UID", "u"}}), Contents(values));
    EXPECT_EQ((Pairs{{"UID", "u"}}), Contents(written));
}

TEST(ConnectionString, RejectsMalformedTextNamingOnlyThePositionOfTheFault)
{
    // Each case hides "sec" where a secret's tail can stand; the message may hold none of it.
    struct Case
    {
        std::string text;
        std::string position;
    };
    const Case cases[] = {
        {"A", "1"},
        {"=1", "1"},
        {"A={x", "3"},
        {"A=1;B", "5"},
        {"A=1;=2", "5"},
        {"\x1C=1", "1"},
        {"A=1;\x1C\x1F =2", "5"},
        {"A=1;PWD ={secret", "10"},
        {"A=1;PWD=Abc;tailSecret", "13"},
        {"A=1;PWD={Abc}tailSecret", "14"},
        {"A=1;PWD=Ab;secTail;UID", "12"},
        {"A=1;ProxyHost=http://user:Ab;sec@host", "30"},
        {"A=1;PWD=Ab;\tsec\tret", "13"},
        // Characters, not bytes: "\xC3\xA9" is one.
        {"A=1;PWD=\xC3\xA9t\xC3\xA9;s\xC3\xA9" "cret", "13"},
        {"A=1;" + std::string(60, 'k'), "5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ConnSettingMap values;
        ConnSettingMap written;
        try
        {
            ConnectionSettingParser::ParseConnectionString(Wide(c.text), values, written);
            ADD_FAILURE() << "must throw";
        }
        catch (const SupportException& e)
        {
            EXPECT_EQ("InvalidConnStr", Utf8(e.GetMessageKeyOrText()));
            EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
            ASSERT_EQ(1u, e.GetMessageParams().size());
            EXPECT_EQ(c.position, Utf8(e.GetMessageParams()[0]));
        }
        if (0 == c.text.compare(0, 4, "A=1;"))
        {
            EXPECT_EQ("1", Utf8(values[Wide("A")].GetWStringValue())) << "the pair before the fault stays";
        }
    }

    ConnSettingMap values;
    ConnSettingMap written;
    EXPECT_THROW(ConnectionSettingParser::ParseConnectionString(orlek_wstring(), values, written),
                 SupportException);
}

TEST(ConnectionString, BuildsDriverOrDsnFirst)
{
    ConnSettingMap settings;
    settings[Wide("A")] = Wide("1");
    settings[Wide("DRIVER")] = Wide("{d}");
    settings[Wide("DSN")] = Wide("s");
    EXPECT_EQ("DRIVER={d};A=1;DSN=s;", Utf8(ConnectionSettingParser::BuildConnectionString(settings, true)));
    EXPECT_EQ("DSN=s;A=1;DRIVER={d};", Utf8(ConnectionSettingParser::BuildConnectionString(settings, false)));
    EXPECT_EQ("", Utf8(ConnectionSettingParser::BuildConnectionString(ConnSettingMap(), true)));

    // A parse and a build give back the written text.
    ConnSettingMap values;
    ConnSettingMap written;
    const bool driverFirst =
        ConnectionSettingParser::ParseConnectionString(Wide("dsn=s;driver={a;b}}};uid=u"), values, written);
    EXPECT_EQ("DSN=s;DRIVER={a;b}}};UID=u;",
              Utf8(ConnectionSettingParser::BuildConnectionString(written, driverFirst)));
}

TEST(ConnectionString, BrowseConnectText)
{
    ConnSettingResponseMap settings;
    EXPECT_EQ("", Utf8(ConnectionSettingParser::BuildConnectionString(settings)));

    ConnectionSetting* uid = new ConnectionSetting(SETTING_STATUS_REQUIRED);
    uid->SetLabel(Wide("User ID"));
    uid->InsertValue(Variant(Wide("?")));
    settings.TakeOwnership(Wide("UID"), uid);

    ConnectionSetting* choice = new ConnectionSetting(SETTING_STATUS_OPTIONAL);
    choice->SetLabel(Wide("label"));
    choice->InsertValue(Variant(Wide("a")));
    choice->InsertValue(Variant());
    choice->InsertValue(Variant(Wide("b")));
    settings.TakeOwnership(Wide("KEY"), choice);

    settings.TakeOwnership(Wide("EMPTY"), new ConnectionSetting(SETTING_STATUS_REQUIRED));

    EXPECT_EQ("EMPTY={};*KEY:label={a,b};UID:User ID=?;",
              Utf8(ConnectionSettingParser::BuildConnectionString(settings)));
}

TEST(ConnectionString, SettingDescriptions)
{
    ConnectionSetting optional;
    EXPECT_TRUE(optional.IsOptional());
    EXPECT_TRUE(optional.AllowsEmpty());
    orlek_wstring label = Wide("unchanged");
    optional.GetLabel(label);
    EXPECT_TRUE(label.IsNull());
    EXPECT_TRUE(optional.GetValues().empty());

    ConnectionSetting processed(SETTING_STATUS_PROCESSED);
    EXPECT_TRUE(processed.IsProcessed());
    processed.SetAllowEmpty(false);
    EXPECT_FALSE(processed.AllowsEmpty());
    processed.InsertValue(Variant(Wide("first")));
    processed.InsertValue(Variant(Wide("second")));
    ASSERT_EQ(1u, processed.GetValues().size());
    EXPECT_EQ("first", processed.GetValues()[0].GetStringValue());

    ConnectionSetting copy = processed;
    EXPECT_TRUE(copy.IsProcessed());
    EXPECT_FALSE(copy.AllowsEmpty());
    EXPECT_EQ(1u, copy.GetValues().size());
}

TEST(ConnectionString, FormatsValues)
{
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "abc"},     {"a;b", "{a;b}"}, {"x}y", "{x}}y}"}, {"", ""}, {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"p@ss", "{p@ss}"}, {"[x]", "{[x]}"},  {" x", "{ x}"},  {"\fx", "{\fx}"},      {"x ", "x "},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, Utf8(ConnectionSettingParser::FormatAttrValue(Wide(c.first)))) << c.first;
    }
}

TEST(ConnectionString, FormattedValuesReadBackUnchanged)
{
    for (const std::string value : {" lead", "\t\x0C\x0Cx", "trail ", " ", "a;b}c", "{x}", ""})
    {
        ConnSettingMap values;
        ConnSettingMap written;
        ConnectionSettingParser::ParseConnectionString(
            Wide("K=") + ConnectionSettingParser::FormatAttrValue(Wide(value)) + Wide(";"), values, written);
        ASSERT_EQ(1u, values.size()) << value;
        EXPECT_EQ(value, Utf8(values.begin()->second.GetWStringValue())) << value;
    }
}
