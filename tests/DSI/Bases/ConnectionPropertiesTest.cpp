/*
 * Checks the property store of a DSI connection as the shared fixture builds it: the defaults of
 * many keys, what setting, resetting and cloning do to stored values, and which error a key
 * outside the range gives. Two parameterized suites read their expected defaults from tables, so a
 * further default needs just another row. The other tests work directly on the fixture's
 * connection, driver and environment, and also cover refused operations, the type services, the
 * metadata filter factory and the conditions that abort the process.
 */
#include "BasesTestDoubles.h"

#include "DSI/DSIConnPropertyDefaults.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIPropertyValue.h"
#include "Support/AutoPtr.h"
#include "Support/SqlCTypeMetadataFactory.h"

using namespace Orlek;
using namespace Orlek::DSI;
using namespace Orlek::DSI::BasesTest;

namespace
{

// The value is widened to 64 unsigned bits so that one table can serve 16-bit, 32-bit, signed and
// native-width attributes. Widening hides the stored type, which is why the type is a separate
// column.
struct IntegerDefault
{
    // Kept as a plain number because the tables list keys by number; the test casts it to the key
    // enumeration at the call.
    std::int32_t m_key;
    Support::AttributeType m_type;
    std::uint64_t m_value;
};

// GoogleTest finds this operator by argument-dependent lookup and prints a failing row with it.
// Without it the row would show up as raw bytes, so the operator must stay in the same namespace
// as the struct.
std::ostream& operator<<(std::ostream& io_stream, const IntegerDefault& in_case)
{
    return io_stream << "key " << in_case.m_key;
}

class ConnectionIntegerDefaults : public BasesFixture, public ::testing::WithParamInterface<IntegerDefault>
{
};

// Rows run as separate tests, so one wrong default does not hide the others.
TEST_P(ConnectionIntegerDefaults, HasTypeAndValue)
{
    const IntegerDefault& c = GetParam();
    const Support::AttributeValue value = m_connection.GetProperty(static_cast<DSIConnPropertyKey>(c.m_key));
    // A non-fatal check, so a row with the wrong type still reports whether its value is right.
    // For the row {24, ATTR_UINT32, 4096} a 16-bit attribute holding 4096 fails here and passes
    // the next check.
    EXPECT_EQ(c.m_type, value->GetType());
    EXPECT_EQ(c.m_value, GetPropertyValueAsUInt64(*value));
}

// The keys need no order here. Two rows expect a native-width unsigned attribute, whose size can
// differ between platforms; the widened comparison lets the same row hold on each of them.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionIntegerDefaults,
    ::testing::Values(
        IntegerDefault{76, Support::ATTR_UINT16, 255}, IntegerDefault{81, Support::ATTR_UINT16, 256},
        IntegerDefault{104, Support::ATTR_UINT32, 491519}, IntegerDefault{12, Support::ATTR_UINT32, 31},
        IntegerDefault{100, Support::ATTR_UINT32, 31}, IntegerDefault{16, Support::ATTR_UINT32, 0},
        IntegerDefault{19, Support::ATTR_UINT32, 1}, IntegerDefault{24, Support::ATTR_UINT32, 4096},
        IntegerDefault{25, Support::ATTR_UINT_NATIVE, 0}, IntegerDefault{39, Support::ATTR_UINT_NATIVE, 0},
        IntegerDefault{91, Support::ATTR_INT16, 1}, IntegerDefault{17, Support::ATTR_INT32, 0},
        IntegerDefault{106, Support::ATTR_UINT32, 16285695},
        IntegerDefault{109, Support::ATTR_UINT32, 33554431}, IntegerDefault{136, Support::ATTR_UINT16, 0},
        IntegerDefault{158, Support::ATTR_UINT32, 16135}, IntegerDefault{168, Support::ATTR_INT16, 1},
        IntegerDefault{178, Support::ATTR_UINT32, 0}));

struct TextDefault
{
    std::int32_t m_key;
    const char* m_value;
};

std::ostream& operator<<(std::ostream& io_stream, const TextDefault& in_case)
{
    return io_stream << "key " << in_case.m_key;
}

class ConnectionTextDefaults : public BasesFixture, public ::testing::WithParamInterface<TextDefault>
{
};

TEST_P(ConnectionTextDefaults, HasValue)
{
    const TextDefault& c = GetParam();
    // Wrapping the expected text in std::string compares the characters; two char pointers would
    // be compared by address.
    EXPECT_EQ(std::string(c.m_value),
              Text(m_connection.GetProperty(static_cast<DSIConnPropertyKey>(c.m_key))));
}

// After C++ escaping, the expected texts for keys 58 and 151 are one character long: a double
// quote and a backslash.
INSTANTIATE_TEST_SUITE_P(Table, ConnectionTextDefaults,
                         ::testing::Values(TextDefault{41, "TEXT"}, TextDefault{42, "00.00.0000"},
                                           TextDefault{58, "\""}, TextDefault{151, "\\"}, TextDefault{9, "Y"},
                                           TextDefault{11, "catalog"}, TextDefault{40, "Y"},
                                           TextDefault{99, "schema"}, TextDefault{96, ""},
                                           TextDefault{97, "N"}, TextDefault{22, ""},
                                           TextDefault{132, "table"}, TextDefault{10, "."},
                                           TextDefault{167, ""}));

// The loop and the count work together: the loop shows that no key in the range is missing, and
// the size then shows that the map holds nothing beyond the range.
TEST_F(BasesFixture, EveryKeyFromOneTo178IsSet)
{
    // The bound is inclusive, since the last key is itself a valid property.
    for (std::int32_t key = DSI_CONN_FIRST_KEY; key <= DSI_CONN_LAST_KEY; ++key)
    {
        EXPECT_NO_THROW(m_connection.GetProperty(static_cast<DSIConnPropertyKey>(key))) << key;
    }
    DSIConnPropertyKeyValueMap all;
    m_connection.ClonePropertyMap(all);
    // Written as a literal, so that adding a key at either end of the range fails here until the
    // number is changed on purpose.
    EXPECT_EQ(178u, all.size());
    for (auto& entry : all)
    {
        // The cloned values belong to the caller, and the map holds raw pointers, so they have to
        // be deleted by hand.
        delete entry.second;
    }
}

TEST_F(BasesFixture, CollationSequenceIsTheWideEncodingAndBinary)
{
    // The expected name is composed from the wide encoding in effect, because a fixed text would
    // hold for one encoding setting only.
    const std::string expected =
        Support::orlek_wstring::GetEncodingName(Support::orlek_wstring::s_databaseWCharEncoding) + "_BINARY";
    EXPECT_EQ(expected, Text(m_connection.GetProperty(DSI_CONN_COLLATION_SEQ)));
}

TEST_F(BasesFixture, DriverNameVersionAndEncodingComeFromTheProcess)
{
    // Both sides are dereferenced to compare the attribute contents rather than the handles to
    // them.
    EXPECT_EQ(*m_driver.GetProperty(DSI_DRIVER_DRIVER_NAME), *m_connection.GetProperty(DSI_CONN_DRIVER_NAME));
    EXPECT_EQ(*m_driver.GetProperty(DSI_DRIVER_DRIVER_VER), *m_connection.GetProperty(DSI_CONN_DRIVER_VER));
    // The setting is an enumeration while the property is read as a signed 16-bit number, hence
    // the cast.
    EXPECT_EQ(static_cast<std::int16_t>(Support::orlek_wstring::s_appCharEncoding),
              m_connection.GetProperty(DSI_CONN_APP_CHAR_ENCODING)->GetInt16Value());
}

// Tests both edges of the range: 179 is one above the last key and 0 is one below the first. The
// error carries the key number as its text parameter.
TEST_F(BasesFixture, UnknownKeysAreNotFound)
{
    ExpectError([this] { m_connection.GetProperty(static_cast<DSIConnPropertyKey>(179)); },
                "DSIConnPropNotFound", "HY000", {"179"});
    ExpectError([this] { m_connection.GetProperty(static_cast<DSIConnPropertyKey>(0)); },
                "DSIConnPropNotFound", "HY000", {"0"});
}

TEST_F(BasesFixture, SettingAKeyReplacesItsValue)
{
    // The value is handed over as a raw pointer and the test does not delete it after the call.
    m_connection.SetProperty(DSI_CONN_DBMS_NAME, Support::AttributeData::MakeNewWStringAttributeData(
                                                     Support::orlek_wstring("first")));
    m_connection.SetProperty(DSI_CONN_DBMS_NAME, Support::AttributeData::MakeNewWStringAttributeData(
                                                     Support::orlek_wstring("second")));
    EXPECT_EQ("second", Text(m_connection.GetProperty(DSI_CONN_DBMS_NAME)));
}

TEST_F(BasesFixture, RejectedCatalogKeepsTheOldValueAndResetRestoresDefaults)
{
    m_connection.SetProperty(DSI_CONN_CURRENT_CATALOG, Support::AttributeData::MakeNewWStringAttributeData(
                                                           Support::orlek_wstring("good")));
    // The test connection refuses the catalog names in this list. The good name was stored before,
    // so there is an old value that the failed set could damage.
    m_connection.m_rejectedCatalogs.insert("bad");
    ExpectError(
        [this]
        {
            m_connection.SetProperty(
                DSI_CONN_CURRENT_CATALOG,
                Support::AttributeData::MakeNewWStringAttributeData(Support::orlek_wstring("bad")));
        },
        "InvalidCurrentCatalog", "3D000", {"bad"});
    // This holds only if the name is checked before the stored value is replaced.
    EXPECT_EQ("good", Text(m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG)));

    // A reset stores the default catalog without asking; the rejected name
    // list includes the empty default here to prove it.
    m_connection.m_rejectedCatalogs.insert("");
    // Moves a second property off its default, so the check after the reset shows a real change
    // from "changed" back to "TEXT".
    m_connection.SetProperty(DSI_CONN_DBMS_NAME, Support::AttributeData::MakeNewWStringAttributeData(
                                                     Support::orlek_wstring("changed")));
    m_connection.Reset();
    EXPECT_EQ(1, m_connection.m_resets);
    EXPECT_EQ("", Text(m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG)));
    EXPECT_EQ("TEXT", Text(m_connection.GetProperty(DSI_CONN_DBMS_NAME)));
}

TEST_F(BasesFixture, FailedResetCanBeRepeated)
{
    // Makes the connection's reset fail until the flag is cleared again.
    m_connection.m_failReset = true;
    EXPECT_THROW(m_connection.Reset(), Support::ErrorException);
    m_connection.m_failReset = false;
    EXPECT_NO_THROW(m_connection.Reset());
    // The count is 2 because the failed attempt is counted as well as the successful one.
    EXPECT_EQ(2, m_connection.m_resets);
}

TEST_F(BasesFixture, ClonePropertyMapReplacesTheCallersValues)
{
    DSIConnPropertyKeyValueMap copy;
    // Key 500 lies outside the valid range, so a connection's map cannot contain it. If it is
    // still there after the clone, the old entries were merged instead of replaced.
    copy[static_cast<DSIConnPropertyKey>(500)] = Support::AttributeData::MakeNewUInt32AttributeData(7);
    m_connection.ClonePropertyMap(copy);
    EXPECT_EQ(0u, copy.count(static_cast<DSIConnPropertyKey>(500)));
    EXPECT_EQ("TEXT", Text(copy[DSI_CONN_DBMS_NAME]));
    // The pointers must differ: the clone is a deep copy, and deleting its values below would
    // otherwise destroy those of the connection.
    EXPECT_NE(m_connection.GetProperty(DSI_CONN_DBMS_NAME).get(), copy[DSI_CONN_DBMS_NAME]);
    for (auto& entry : copy)
    {
        delete entry.second;
    }
}

TEST_F(BasesFixture, CustomPropertiesAndUnsupportedOperations)
{
    // The calls use the different keys 5, 6 and 7, so the parameter in the error shows that the
    // key passed to that very call was reported.
    EXPECT_FALSE(m_connection.IsCustomProperty(5));
    ExpectError([this] { m_connection.GetCustomProperty(5); }, "CustomPropNotFound", "HY000", {"5"});
    ExpectError([this] { m_connection.GetCustomPropertyType(6); }, "CustomPropNotFound", "HY000", {"6"});
    ExpectError([this]
                { m_connection.SetCustomProperty(7, Support::AttributeData::MakeNewUInt32AttributeData(1)); },
                "CustomPropNotFound", "HY000", {"7"});
    ExpectError([this] { m_connection.BeginTransaction(); }, "FuncNotSupported", "HY000");
    ExpectError([this] { m_connection.Commit(); }, "FuncNotSupported", "HY000");
    ExpectError([this] { m_connection.Rollback(); }, "FuncNotSupported", "HY000");
}

TEST_F(BasesFixture, TypeServicesAreMadeForTheConnection)
{
    EXPECT_NE(nullptr, m_connection.GetSqlConverterFactory());
    EXPECT_NE(nullptr, m_connection.GetSqlToCBulkConverterFactory());
    EXPECT_NE(nullptr, m_connection.GetSqlDataFactory());
    EXPECT_NE(nullptr, m_connection.GetSqlDataTypeUtilities());
    EXPECT_NE(nullptr, m_connection.GetSqlTypeMetadataFactory());
    EXPECT_NE(nullptr, m_connection.GetSqlCDataTypeUtilities());
    // Fatal, unlike its neighbours, because the next line calls through this pointer.
    ASSERT_NE(nullptr, m_connection.GetSqlCTypeMetadataFactory());
    EXPECT_NE(nullptr, m_connection.GetSqlCTypeMetadataFactory()->GetSqlCDataTypeUtilities());
    EXPECT_NE(nullptr, m_connection.GetTypeConversionInfo());
    EXPECT_NE(nullptr, m_connection.GetSqlCDataPool());
}

TEST_F(BasesFixture, ValueChecksAndNativeSql)
{
    // The checks below take the data by reference and do not take it over, so the test keeps
    // ownership.
    Support::AutoPtr<Support::AttributeData> two(Support::AttributeData::MakeNewUInt32AttributeData(2));
    Support::AutoPtr<Support::AttributeData> one(Support::AttributeData::MakeNewUInt32AttributeData(1));
    // The same data gives different answers by key: 2 is refused for autocommit and access mode
    // but accepted as a packet size, while 1 is accepted for autocommit.
    EXPECT_FALSE(m_connection.IsValueSupported(DSI_CONN_AUTOCOMMIT, *two));
    EXPECT_FALSE(m_connection.IsValueSupported(DSI_CONN_ACCESS_MODE, *two));
    EXPECT_TRUE(m_connection.IsValueSupported(DSI_CONN_AUTOCOMMIT, *one));
    EXPECT_TRUE(m_connection.IsValueSupported(DSI_CONN_PACKET_SIZE, *two));
    // False means that no substitute was found, and the value passed in must then stay 2.
    EXPECT_FALSE(m_connection.GetNewSimilarValue(DSI_CONN_AUTOCOMMIT, *two));
    EXPECT_EQ(2u, two->GetUInt32Value());

    Support::orlek_wstring native;
    m_connection.ToNativeSQL(Support::orlek_wstring("SELECT {fn NOW()}"), native);
    // The escape sequence comes back unchanged, so the default does no translation of its own.
    EXPECT_EQ(Support::orlek_wstring("SELECT {fn NOW()}"), native);
}

TEST_F(BasesFixture, StatementsGetTheirConnection)
{
    Support::AutoPtr<IStatement> statement(m_connection.CreateStatement());
    EXPECT_EQ(&m_connection, statement->GetParentConnection());
    // Compares the addresses behind the handles: the statement has to share the driver's message
    // source, not own an equal one.
    EXPECT_EQ(m_driver.GetMessageSource().Get(), statement->GetMessageSource().Get());
    EXPECT_EQ(m_environment.GetParentDriver(), &m_driver);
}

TEST_F(BasesFixture, MetadataFilterFactoryIsMadeOnce)
{
    IMetadataFilterFactory* factory = m_connection.GetMetadataFilterFactory();
    EXPECT_NE(nullptr, factory);
    // The second call must return the same object, so the pointer stays usable across calls and
    // the caller must not delete it.
    EXPECT_EQ(factory, m_connection.GetMetadataFilterFactory());
}

// Returns null from the creation hook to drive GetMetadataFilterFactory into its error path. The
// inherited constructors let it be built from an environment like its base.
class NoFilterConnection : public TestConnection
{
public:
    using TestConnection::TestConnection;
    IMetadataFilterFactory* CreateMetadataFilterFactory() override { return nullptr; }
};

TEST_F(BasesFixture, MissingMetadataFilterFactoryIsAGeneralError)
{
    NoFilterConnection connection(&m_environment);
    ExpectError([&] { connection.GetMetadataFilterFactory(); }, "GenErr1", "HY000",
                {"Orlek::DSI::DSIConnection::GetMetadataFilterFactory returned NULL"});
}

using ConnectionDeathTest = BasesFixture;

// GoogleTest runs the statements in a child process, so the abort does not end the test run. The
// second argument is a pattern looked for in the child's error output, here the name of the null
// pointer.
TEST_F(ConnectionDeathTest, NullValueAndNullEnvironmentAbort)
{
    EXPECT_DEATH(m_connection.SetProperty(DSI_CONN_DBMS_NAME, nullptr), "in_value");
    EXPECT_DEATH(TestConnection(nullptr), "m_environment");
}

}  // namespace
