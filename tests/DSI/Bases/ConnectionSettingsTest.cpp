/*
 * Checks how a connection treats its connection settings: which ones it reports as required or
 * optional, which names count as credentials, and how the locale and data source name follow the
 * stored settings. Requests map names to values, and the verify functions turn gaps in them into
 * entries of a response map. PromptDialog then takes that response together with the request and
 * either raises an error for missing required entries or writes the settings back. Names match
 * without regard to case throughout, which is why the tests vary the spelling.
 */
#include "BasesTestDoubles.h"

#include "Support/OrlekSettingReader.h"

using namespace Orlek;
using namespace Orlek::DSI;
using namespace Orlek::DSI::BasesTest;

namespace
{

// A request held in memory whose maps the tests fill and read directly. Its update count lets a
// test tell whether PromptDialog wrote anything back.
class TestRequest : public ConnectionSettingsRequest
{
public:
    void AddOrUpdateConnectionSetting(const Support::orlek_wstring& in_name,
                                      const Support::Variant& in_value) override
    {
        m_settings[in_name] = in_value;
        // Counts calls, not distinct names, so writing one setting twice gives 2.
        ++m_updates;
    }
    const DSIConnSettingRequestMap& GetSettings() const override { return m_settings; }
    const DSIConnSettingRequestMap& GetOdbcSectionSettings() const override { return m_odbc; }
    bool HasOdbcSettings() const override { return false; }
    bool IsUserInputSetting(const Support::orlek_wstring&) const override { return true; }
    void RemoveConnectionSetting(const Support::orlek_wstring& in_name) override
    {
        m_settings.erase(in_name);
    }
    bool AreSettingsModifiable() const override { return true; }

    DSIConnSettingRequestMap m_settings;
    DSIConnSettingRequestMap m_odbc;
    int m_updates = 0;
};

// GetLabel fills an output parameter; the conversion to UTF-8 gives a std::string that can be
// compared with a literal and printed on failure.
std::string Label(const Support::ConnectionSetting& in_setting)
{
    Support::orlek_wstring label;
    in_setting.GetLabel(label);
    return label.GetAsEncodedBytes(Support::ENC_UTF8);
}

TEST(ConnectionSettings, RequiredSettingThatIsEmptyIsReported)
{
    DSIConnSettingRequestMap settings;
    // Stored in lower case and looked up in upper case below, so the test also relies on the map
    // ignoring case.
    settings[Support::orlek_wstring("uid")] = Support::Variant(Support::orlek_wstring(""));
    DSIConnSettingResponseMap response;

    // The last argument says whether an empty value is acceptable. With true the empty setting
    // passes, and with false the same setting is reported as missing.
    DSIConnection::VerifyRequiredSetting(Support::orlek_wstring("UID"), settings, response, true);
    EXPECT_EQ(0u, response.size());

    DSIConnection::VerifyRequiredSetting(Support::orlek_wstring("UID"), settings, response, false);
    // Fatal, because the next line dereferences the result of a lookup that must succeed.
    ASSERT_EQ(1u, response.size());
    const Support::ConnectionSetting& entry = *response.find(Support::orlek_wstring("UID"))->second;
    EXPECT_TRUE(entry.IsRequired());
    EXPECT_FALSE(entry.AllowsEmpty());
    EXPECT_EQ("UID", Label(entry));
    ASSERT_EQ(1u, entry.GetValues().size());
    // A reported setting carries the single value "?" in place of a real one.
    EXPECT_EQ("?", entry.GetValues()[0].GetStringValue());
}

TEST(ConnectionSettings, PresentSettingIsNotReportedAndOptionalReplacesEarlierEntry)
{
    DSIConnSettingRequestMap settings;
    settings[Support::orlek_wstring("Server")] = Support::Variant(Support::orlek_wstring("host"));
    DSIConnSettingResponseMap response;
    DSIConnection::VerifyRequiredSetting(Support::orlek_wstring("SERVER"), settings, response);
    EXPECT_EQ(0u, response.size());

    DSIConnection::VerifyRequiredSetting(Support::orlek_wstring("Port"), settings, response);
    // "Port" and "PORT" are the same key, so this call replaces the required entry instead of
    // adding a second. The size stays 1 and the remaining entry is optional.
    DSIConnection::VerifyOptionalSetting(Support::orlek_wstring("PORT"), settings, response);
    ASSERT_EQ(1u, response.size());
    EXPECT_TRUE(response.begin()->second->IsOptional());
}

TEST_F(BasesFixture, CredentialAndSensitiveNames)
{
    for (const char* name : {"pWd", "PWD", "uid", "Uid"})
    {
        EXPECT_TRUE(m_connection.IsCredentialAttribute(Support::orlek_wstring(name))) << name;
        EXPECT_TRUE(m_connection.IsSensitiveAttribute(Support::orlek_wstring(name))) << name;
    }
    // Names match as a whole: "UIDX" begins with a credential name and still does not count, and
    // neither do the longer words "USER" and "PASSWORD".
    for (const char* name : {"USER", "PASSWORD", "UIDX", ""})
    {
        EXPECT_FALSE(m_connection.IsCredentialAttribute(Support::orlek_wstring(name))) << name;
    }
}

TEST_F(BasesFixture, LocaleSettingBecomesTheLocale)
{
    DSIConnSettingRequestMap settings;
    settings[Support::orlek_wstring("locale")] = Support::Variant(Support::orlek_wstring("de-DE"));
    m_connection.StoreSettings(settings);
    EXPECT_EQ("de-DE", m_connection.GetLocale());
    // The repeated read checks that asking for the locale does not change the answer.
    EXPECT_EQ("de-DE", m_connection.GetLocale());
}

// A disconnect and a connect with other settings: the locale is that of the
// connect now, back to the driver locale when it names none.
TEST_F(BasesFixture, LocaleFollowsTheSettingsOfTheLastConnect)
{
    DSIConnSettingRequestMap first;
    first[Support::orlek_wstring("LOCALE")] = Support::Variant(Support::orlek_wstring("de-DE"));
    m_connection.StoreSettings(first);
    EXPECT_EQ("de-DE", m_connection.GetLocale());

    DSIConnSettingRequestMap second;
    second[Support::orlek_wstring("Locale")] = Support::Variant(Support::orlek_wstring("fr-FR"));
    m_connection.StoreSettings(second);
    EXPECT_EQ("fr-FR", m_connection.GetLocale());

    // An empty map is a connect that names no locale. The "fr-FR" of the previous connect must not
    // survive it.
    m_connection.StoreSettings(DSIConnSettingRequestMap());
    EXPECT_EQ(Support::OrlekSettingReader::GetDriverLocale(), m_connection.GetLocale());
}

TEST_F(BasesFixture, WithoutLocaleSettingTheDriverLocaleHolds)
{
    EXPECT_EQ(Support::OrlekSettingReader::GetDriverLocale(), m_connection.GetLocale());
    // Fixes the driver locale in the test setup; the line before would also hold for another
    // locale.
    EXPECT_EQ("en-US", m_connection.GetLocale());
    const auto& behaviours = m_connection.GetDefaultConnStrBehaviour();
    ASSERT_EQ(1u, behaviours.size());
    EXPECT_EQ(Support::orlek_wstring("LOCALE"), behaviours.at(CONN_STR_BEHAVIOUR_LOCALE));
}

TEST_F(BasesFixture, DataSourceNameIsTheDsnSetting)
{
    DSIConnSettingRequestMap settings;
    settings[Support::orlek_wstring("dsn")] = Support::Variant(Support::orlek_wstring("Sales"));
    m_connection.StoreSettings(settings);
    EXPECT_EQ(Support::orlek_wstring("Sales"), m_connection.GetDataSourceName());
}

// Asked before the first connect, after it, and after a reconnect to another
// data source (or to none): the name is always that of the connect now.
TEST_F(BasesFixture, DataSourceNameFollowsTheSettingsOfTheLastConnect)
{
    EXPECT_TRUE(m_connection.GetDataSourceName().IsEmpty());
    DSIConnSettingRequestMap first;
    first[Support::orlek_wstring("DSN")] = Support::Variant(Support::orlek_wstring("Sales"));
    m_connection.StoreSettings(first);
    EXPECT_EQ(Support::orlek_wstring("Sales"), m_connection.GetDataSourceName());

    DSIConnSettingRequestMap second;
    second[Support::orlek_wstring("Dsn")] = Support::Variant(Support::orlek_wstring("Stock"));
    m_connection.StoreSettings(second);
    EXPECT_EQ(Support::orlek_wstring("Stock"), m_connection.GetDataSourceName());

    m_connection.StoreSettings(DSIConnSettingRequestMap());
    EXPECT_TRUE(m_connection.GetDataSourceName().IsEmpty());
}

TEST_F(BasesFixture, ConnectAndUpdateMustBeImplemented)
{
    TestRequest request;
    DSIConnSettingResponseMap response;
    // The error text spells out the whole signature, so renaming a parameter in the connection's
    // message means changing it here too.
    ExpectError([&] { m_connection.Connect(request); },
                "Connect(const ConnectionSettingsRequest& in_connSettingsRequest) must be implemented",
                "HY000");
    ExpectError([&] { m_connection.UpdateConnectionSettings(request, response); },
                "UpdateConnectionSettings(const ConnectionSettingsRequest& in_connectionSettingsHelper, "
                "DSIConnSettingResponseMap& out_connectionSettings) must be implemented",
                "HY000");
}

TEST_F(BasesFixture, PromptDialogReportsMissingRequiredSettings)
{
    TestRequest request;
    request.m_settings[Support::orlek_wstring("Region")] =
        Support::Variant(Support::orlek_wstring("eu-west-1"));
    DSIConnSettingResponseMap response;
    // This optional setting is absent from the request as well, but it must not appear in the
    // error below.
    DSIConnection::VerifyOptionalSetting(Support::orlek_wstring("Workgroup"), request.m_settings, response);
    DSIConnection::VerifyRequiredSetting(Support::orlek_wstring("UID"), request.m_settings, response);
    DSIConnection::VerifyRequiredSetting(Support::orlek_wstring("PWD"), request.m_settings, response);

    // The request's address serves merely as a non-null window handle; the test compares it and
    // does not use it as a window.
    m_connection.SetAppDialogInfo(true, &request);
    EXPECT_TRUE(m_connection.IsDialogAllowed());
    EXPECT_EQ(static_cast<void*>(&request), m_connection.GetParentWindowHandle());
    // UID was verified before PWD, yet the error lists "PWD, UID": the names come in the order of
    // the map, not in the order of the calls.
    ExpectError([&] { m_connection.PromptDialog(response, request, nullptr, PROMPT_TYPE_REQUIRED); },
                "DSIReqSettingNotFound", "28000", {"PWD, UID"});
    // The error must come before any setting is written back, leaving the request as it was.
    EXPECT_EQ(0, request.m_updates);
}

TEST_F(BasesFixture, PromptDialogWithNothingMissingKeepsTheSettings)
{
    TestRequest request;
    request.m_settings[Support::orlek_wstring("UID")] = Support::Variant(Support::orlek_wstring("me"));
    DSIConnSettingResponseMap response;
    DSIConnection::VerifyOptionalSetting(Support::orlek_wstring("Workgroup"), request.m_settings, response);
    // Workgroup is still listed in the response, but an optional entry does not stop the dialog
    // from succeeding.
    EXPECT_TRUE(m_connection.PromptDialog(response, request, nullptr, PROMPT_TYPE_ALL));
    // The request holds one setting, UID, and it is written back exactly once.
    EXPECT_EQ(1, request.m_updates);
    EXPECT_EQ("me", request.m_settings[Support::orlek_wstring("uid")].GetStringValue());
}

}  // namespace
