/*
 * Checks the environment's properties, the tables that translate ODBC attribute and information
 * codes into property keys, and the helpers that switch whole groups of connection properties. The
 * map tests need no fixture, since those maps are single shared instances; the others use the
 * fixture's environment and connection. A lookup reports success through its return value and
 * writes the key to an output parameter, so the tests preset that parameter to see whether a
 * failed lookup touches it.
 */
#include "BasesTestDoubles.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIEnvProperties.h"
#include "DSI/DSIPropertyUtilities.h"

using namespace Orlek;
using namespace Orlek::DSI;
using namespace Orlek::DSI::BasesTest;

namespace
{

TEST_F(BasesFixture, EnvironmentDefaults)
{
    EXPECT_EQ(1u, m_environment.GetProperty(DSI_ENV_OUTPUT_NTS)->GetUInt32Value());
    EXPECT_EQ(0u, m_environment.GetProperty(DSI_ENV_MAX_DRIVER_CONNECTIONS)->GetUInt16Value());
    EXPECT_EQ(3, m_environment.GetProperty(DSI_ENV_ODBC_VERSION)->GetInt32Value());
    EXPECT_EQ("", Text(m_environment.GetProperty(DSI_ENV_APPLICATION_KEY)));
    EXPECT_EQ("", Text(m_environment.GetProperty(DSI_ENV_PRIVATE_DRIVER_LOCATION)));
    EXPECT_EQ(&m_driver, m_environment.GetParentDriver());
    // Equal addresses show that the environment uses the driver's own message source.
    EXPECT_EQ(m_driver.GetMessageSource().Get(), m_environment.GetMessageSource().Get());
}

TEST_F(BasesFixture, OutputNtsOffIsRefusedAndOnChangesNothing)
{
    // Kept to compare with the handle read at the end, which shows whether the stored value was
    // replaced.
    const Support::AttributeValue before = m_environment.GetProperty(DSI_ENV_OUTPUT_NTS);
    ExpectError(
        [this] {
            // The value 0 is refused with HYC00, the ODBC state for an optional feature that is
            // not implemented, and the stored 1 must stay.
            m_environment.SetProperty(DSI_ENV_OUTPUT_NTS,
                                      Support::AttributeData::MakeNewInt32AttributeData(0));
        },
        "EnvAttrOutputNtsNotSupported", "HYC00");
    EXPECT_EQ(1u, m_environment.GetProperty(DSI_ENV_OUTPUT_NTS)->GetUInt32Value());
    m_environment.SetProperty(DSI_ENV_OUTPUT_NTS, Support::AttributeData::MakeNewInt32AttributeData(1));
    // Setting 1 is accepted but not stored: the property still yields the handle taken at the
    // start, not the signed attribute just passed in.
    EXPECT_EQ(before, m_environment.GetProperty(DSI_ENV_OUTPUT_NTS));
}

TEST_F(BasesFixture, ApiKeyIsInsertedOnFirstSet)
{
    // This key has no default, so reading it before the first set is an error that names its
    // number, 4. The set below has to insert the entry rather than replace one.
    ExpectError([this] { m_environment.GetProperty(DSI_ENV_API); }, "DSIEnvPropNotFound", "HY000", {"4"});
    m_environment.SetProperty(DSI_ENV_API, Support::AttributeData::MakeNewInt32AttributeData(0));
    EXPECT_EQ(0, m_environment.GetProperty(DSI_ENV_API)->GetInt32Value());
    m_environment.SetProperty(DSI_ENV_ODBC_VERSION, Support::AttributeData::MakeNewInt32AttributeData(2));
    EXPECT_EQ(2, m_environment.GetProperty(DSI_ENV_ODBC_VERSION)->GetInt32Value());
}

TEST_F(BasesFixture, CredentialConnectionsAreNotSupported)
{
    // The cast selects the overload that takes credentials; a bare nullptr does not name a pointer
    // type.
    ExpectError([this] { m_environment.CreateConnection(static_cast<Support::ICredentials*>(nullptr)); },
                "FuncNotSupported", "HY000");
}

TEST(EnvironmentKeyMaps, AttributesAndInformationTypes)
{
    const DSIEnvProperties& map = DSIEnvProperties::GetInstance();
    DSIEnvPropertyKey key = DSI_ENV_API;
    EXPECT_TRUE(map.MapEnvAttrKeyToDSIEnvPropKey(10001, key));
    EXPECT_EQ(DSI_ENV_OUTPUT_NTS, key);
    EXPECT_TRUE(map.MapEnvAttrKeyToDSIEnvPropKey(200, key));
    EXPECT_EQ(DSI_ENV_ODBC_VERSION, key);
    EXPECT_TRUE(map.MapEnvInfoKeyToDSIEnvPropKey(0, key));
    EXPECT_EQ(DSI_ENV_MAX_DRIVER_CONNECTIONS, key);
    // Preset again because the successful lookups above changed it. Both failed lookups must leave
    // this value alone.
    key = DSI_ENV_API;
    EXPECT_FALSE(map.MapEnvInfoKeyToDSIEnvPropKey(1, key));
    EXPECT_FALSE(map.MapEnvAttrKeyToDSIEnvPropKey(201, key));
    EXPECT_EQ(DSI_ENV_API, key);
}

TEST(ConnectionKeyMaps, AttributesAndInformationTypes)
{
    const DSIConnProperties& map = DSIConnProperties::GetInstance();
    // The exact sizes make an added or dropped mapping show up even if no row below covers it.
    EXPECT_EQ(15u, map.GetAttributeMap().size());
    EXPECT_EQ(155u, map.GetInfoMap().size());

    // A preset that the failed lookup for code 4 must keep. It differs from the key expected for
    // code 109, so the later success is visible too.
    DSIConnPropertyKey key = DSI_CONN_KEY_3;
    EXPECT_FALSE(map.MapConnAttrKeyToDSIConnPropKey(4, key));
    EXPECT_EQ(DSI_CONN_KEY_3, key);
    EXPECT_TRUE(map.MapConnAttrKeyToDSIConnPropKey(109, key));
    EXPECT_EQ(DSI_CONN_CURRENT_CATALOG, key);

    // The codes are those of information types, a number space apart from attributes: the current
    // catalog is code 16 here and code 109 in the attribute map.
    const struct
    {
        std::uint16_t m_code;
        DSIConnPropertyKey m_key;
    } infos[] = {{16, DSI_CONN_CURRENT_CATALOG},
                 {1, DSI_CONN_MAX_CONCURRENT_ACTIVITIES},
                 {39, DSI_CONN_SCHEMA_TERM},
                 {91, DSI_CONN_SCHEMA_USAGE},
                 {32, DSI_CONN_MAX_SCHEMA_NAME_LEN},
                 {34, DSI_CONN_MAX_CATALOG_NAME_LEN},
                 {41, DSI_CONN_CATALOG_NAME_SEPARATOR},
                 {42, DSI_CONN_CATALOG_TERM},
                 {73, DSI_CONN_INTEGRITY},
                 {92, DSI_CONN_CATALOG_USAGE},
                 {114, DSI_CONN_CATALOG_LOCATION},
                 {6, DSI_CONN_DRIVER_NAME},
                 {7, DSI_CONN_DRIVER_VER},
                 {17, DSI_CONN_DBMS_NAME},
                 {10001, DSI_CONN_CURSOR_SENSITIVITY}};
    for (const auto& info : infos)
    {
        // Fatal, since after a failed lookup the variable would still hold the key of the previous
        // row.
        ASSERT_TRUE(map.MapConnInfoKeyToDSIConnPropKey(info.m_code, key)) << info.m_code;
        EXPECT_EQ(info.m_key, key) << info.m_code;
    }

    // Attribute-only and internal keys are reached from no information type.
    std::set<std::int32_t> reached;
    for (const auto& entry : map.GetInfoMap())
    {
        // Collects the target keys, not the codes, so that the loop below can ask whether a key is
        // reachable from anywhere in the map.
        reached.insert(entry.second);
    }
    for (std::int32_t unreached :
         {3, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 165, 166, 171, 172, 173, 174, 178})
    {
        EXPECT_EQ(0u, reached.count(unreached)) << unreached;
    }
}

TEST_F(BasesFixture, PropertyGroupsSwitchOffAndOn)
{
    // Switching off comes first, because the default is already on. The usage mask goes to 0 and
    // then returns to 31, its default, when support is switched on again.
    DSIPropertyUtilities::SetCatalogSupport(&m_connection, false);
    EXPECT_EQ("N", Text(m_connection.GetProperty(DSI_CONN_CATALOG_NAME)));
    EXPECT_EQ("", Text(m_connection.GetProperty(DSI_CONN_CATALOG_TERM)));
    EXPECT_EQ(0u, m_connection.GetProperty(DSI_CONN_CATALOG_USAGE)->GetUInt32Value());
    DSIPropertyUtilities::SetCatalogSupport(&m_connection, true);
    EXPECT_EQ("Y", Text(m_connection.GetProperty(DSI_CONN_CATALOG_NAME)));
    EXPECT_EQ("catalog", Text(m_connection.GetProperty(DSI_CONN_CATALOG_TERM)));
    EXPECT_EQ(31u, m_connection.GetProperty(DSI_CONN_CATALOG_USAGE)->GetUInt32Value());

    DSIPropertyUtilities::SetReadOnly(&m_connection, false);
    EXPECT_EQ(0u, m_connection.GetProperty(DSI_CONN_ACCESS_MODE)->GetUInt32Value());
    // The helper keeps two properties in step: the numeric access mode and the textual read-only
    // flag change in one call.
    EXPECT_EQ("N", Text(m_connection.GetProperty(DSI_CONN_DATA_SOURCE_READ_ONLY)));

    DSIPropertyUtilities::SetStoredProcedureSupport(&m_connection, true);
    EXPECT_EQ("procedure", Text(m_connection.GetProperty(DSI_CONN_PROCEDURE_TERM)));
    EXPECT_EQ("Y", Text(m_connection.GetProperty(DSI_CONN_PROCEDURES)));

    // Asked before the switch, so the false answer afterwards is known to come from
    // SetSchemaSupport.
    EXPECT_TRUE(DSIPropertyUtilities::HasSchemaSupport(&m_connection));
    DSIPropertyUtilities::SetSchemaSupport(&m_connection, false);
    EXPECT_FALSE(DSIPropertyUtilities::HasSchemaSupport(&m_connection));
    EXPECT_EQ(0u, m_connection.GetProperty(DSI_CONN_MAX_SCHEMA_NAME_LEN)->GetUInt16Value());

    DSIPropertyUtilities::SetTransactionSupport(&m_connection, DSI_TC_DDL_IGNORE);
    // DDL_IGNORE is stored as 4, the highest level accepted; the death test below uses 5 for that
    // reason.
    EXPECT_EQ(4u, m_connection.GetProperty(DSI_CONN_TXN_CAPABLE)->GetUInt16Value());
}

TEST_F(BasesFixture, SchemaSupportWithoutTheKeyIsFalse)
{
    // Removes the stored properties, defaults included. Reading a missing key raises an error, so
    // the helper has to answer false instead of letting that error out.
    m_connection.ClearPropertyValues();
    EXPECT_FALSE(DSIPropertyUtilities::HasSchemaSupport(&m_connection));
}

using PropertyUtilitiesDeathTest = BasesFixture;

TEST_F(PropertyUtilitiesDeathTest, TransactionLevelAboveFourAborts)
{
    // 5 has no enumerator, hence the cast. The expected output is part of the failed condition, so
    // rewording the assertion breaks this match.
    EXPECT_DEATH(
        DSIPropertyUtilities::SetTransactionSupport(&m_connection, static_cast<DSITransactionCapability>(5)),
        "DSI_TC_NONE");
    EXPECT_DEATH(DSIPropertyUtilities::SetReadOnly(nullptr, true), "NULL != in_connection");
}

}  // namespace
