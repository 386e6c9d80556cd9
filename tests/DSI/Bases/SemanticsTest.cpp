/*
 * Checks the default behaviour of the two hook classes a driver can replace, ODBCSemantics and
 * ServerSemantics. The tests either construct them directly or get them from the driver's create
 * functions, then compare their answers with properties of the fixture's driver and connection.
 * The death tests cover a rule that ties two hooks together: a class that sets a row limit must
 * also handle the notification that the limit was reached.
 */
#include "BasesTestDoubles.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/ODBCSemantics.h"

#include <memory>

using namespace Orlek;
using namespace Orlek::DSI;
using namespace Orlek::DSI::BasesTest;

namespace
{

// Overrides the limit but not the notification, which is the combination the second death check
// needs.
class LimitingSemantics : public ODBCSemantics
{
public:
    std::uint64_t GetRowLimit(IStatement*) const override { return 5; }
};

TEST_F(BasesFixture, OdbcSemanticsDefaults)
{
    ODBCSemantics semantics;
    TestStatement statement(&m_connection);
    EXPECT_EQ(0u, semantics.GetRowLimit(&statement));
    // Null pointers go in, so the default has to return false without reading through them.
    EXPECT_FALSE(semantics.HandleParameterSetStatuses(nullptr, nullptr, nullptr, 3));
    EXPECT_EQ(Support::orlek_wstring::CASE_INSENSITIVE_DEFAULT,
              semantics.GetCaseInsensitiveBehaviourForConnSettings(&m_connection));
    EXPECT_FALSE(semantics.AllowFakeTransactions(&m_connection));
    EXPECT_TRUE(semantics.EnableAutoIPDByDefault(&m_connection));

    Support::orlek_wstring value("secret");
    // The value is passed in and out by reference; the default must leave it as it was.
    semantics.GetSensitiveKeyValue(&m_connection, Support::orlek_wstring("PWD"), value,
                                   DSIConnSettingRequestMap());
    EXPECT_EQ(Support::orlek_wstring("secret"), value);
}

TEST_F(BasesFixture, NullCatalogMeansTheCurrentCatalog)
{
    ODBCSemantics semantics;
    TestStatement statement(&m_connection);
    m_connection.SetProperty(DSI_CONN_CURRENT_CATALOG, Support::AttributeData::MakeNewWStringAttributeData(
                                                           Support::orlek_wstring("sales")));
    // The filter is taken from the connection's current catalog property, reached through the
    // statement.
    EXPECT_EQ(Support::orlek_wstring("sales"),
              semantics.GetFilterForNullCatalog(static_cast<DSIMetadataTableID>(0), &statement));
}

TEST_F(BasesFixture, ServerSemanticsDefaults)
{
    ServerSemantics semantics(&m_driver);
    EXPECT_FALSE(semantics.GetDSIIType().IsValid());
    EXPECT_EQ(Support::TDWGuid(), semantics.GetDSIIType());
    EXPECT_EQ(*m_driver.GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue(), semantics.GetDSIIVersion());
    EXPECT_TRUE(semantics.GetDSIIConfig().IsEmpty());
    EXPECT_TRUE(semantics.GetServerSettingPrefix().IsEmpty());
    const std::vector<Support::orlek_wstring> versions = {Support::orlek_wstring("1"),
                                                          Support::orlek_wstring("2")};
    Support::orlek_wstring chosen("untouched");
    // The end iterator means that no version was chosen, and the output text must then keep its
    // preset content. The iterator points into the caller's list, so that list has to outlive it.
    EXPECT_TRUE(versions.end() ==
                semantics.NegotiateDSIIVersionOnConnection(&m_connection, versions, true, chosen));
    EXPECT_EQ(Support::orlek_wstring("untouched"), chosen);
    EXPECT_TRUE(semantics.ProvideRemoteIPDuringConnect(&m_connection));
}

// The version read is the caller's own, even bound to a reference: a later set of the property deletes
// the stored value, and the text read before it stays as it was.
TEST_F(BasesFixture, ServerSemanticsVersionOutlivesASetOfTheProperty)
{
    ServerSemantics semantics(&m_driver);
    // Copied by value, because the set below deletes the text it was read from.
    const Support::orlek_wstring before = *m_driver.GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue();
    // Binding to a const reference extends the life of the returned temporary to the end of the
    // test. If the function returned a reference to the stored text, this would dangle after the
    // set.
    const Support::orlek_wstring& version = semantics.GetDSIIVersion();
    m_driver.SetProperty(DSI_DRIVER_DRIVER_VER,
                         Support::AttributeData::MakeNewWStringAttributeData(Support::orlek_wstring("99.0")));
    EXPECT_EQ(before, version);
    // A new call reads the property again, so the version is not fixed when the object is
    // constructed.
    EXPECT_EQ(Support::orlek_wstring("99.0"), semantics.GetDSIIVersion());
}

TEST_F(BasesFixture, DriverCreatesDefaultHookObjects)
{
    // The create functions hand ownership to the caller, so the results go straight into smart
    // pointers.
    std::unique_ptr<ODBCSemantics> odbc(m_driver.CreateODBCSemantics());
    ASSERT_NE(nullptr, odbc.get());
    EXPECT_TRUE(odbc->EnableAutoIPDByDefault(&m_connection));
    std::unique_ptr<ServerSemantics> server(m_driver.CreateServerSemantics());
    ASSERT_NE(nullptr, server.get());
    EXPECT_EQ(*m_driver.GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue(), server->GetDSIIVersion());
}

using SemanticsDeathTest = BasesFixture;

TEST_F(SemanticsDeathTest, RowLimitNotificationMustBeOverridden)
{
    TestStatement statement(&m_connection);
    // The message depends on the limit: with the default of 0 the notification should not have
    // come at all, while the limit of 5 below means that the override is missing.
    EXPECT_DEATH(ODBCSemantics().OnRowLimitReached(&statement),
                 "Should never be called, unless GetRowLimit is overriden.");
    EXPECT_DEATH(LimitingSemantics().OnRowLimitReached(&statement),
                 "OnRowLimitReached must be overriden if GetRowLimit is.");
}

}  // namespace
