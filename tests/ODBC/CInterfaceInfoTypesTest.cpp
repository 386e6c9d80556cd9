// The value kind of each SQLGetInfo information type: named types, the census of the table, unknown types.
#include "ConnectionTestSupport.h"

#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "Support/AttributeData.h"
#include "Support/ComponentId.h"
#include "Support/DiagState.h"
#include "Support/ErrorException.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdint>
#include <limits>
#include <map>

using Orlek::ODBC::CInterfaceUtilities;
using Orlek::Support::AttributeType;

namespace
{

// Checks CInterfaceUtilities::GetInfoSqlType, which maps an information type to the kind of its
// value and throws for a number it does not know. A few named types are compared one by one, then
// unknown numbers, then the whole 16-bit range is counted per kind. The last test goes the other
// way, asking a connection for its values and comparing the kind each is held in with the kind the
// table gives.
TEST(CInterfaceInfoTypesTest, NamedTypesHaveTheirKinds)
{
    struct Case
    {
        const char* name;
        SQLUSMALLINT infoType;
        AttributeType kind;
    };
    const Case cases[] = {
        {"SQL_MAX_DRIVER_CONNECTIONS", SQL_MAX_DRIVER_CONNECTIONS, Orlek::Support::ATTR_UINT16},
        {"SQL_DRIVER_HDBC", SQL_DRIVER_HDBC, Orlek::Support::ATTR_UINT_NATIVE},
        {"SQL_DRIVER_HDESC", SQL_DRIVER_HDESC, Orlek::Support::ATTR_UINT_NATIVE},
        {"SQL_DM_VER", SQL_DM_VER, Orlek::Support::ATTR_WSTRING},
        {"SQL_CATALOG_NAME", SQL_CATALOG_NAME, Orlek::Support::ATTR_WSTRING},
        {"SQL_CURSOR_SENSITIVITY", SQL_CURSOR_SENSITIVITY, Orlek::Support::ATTR_UINT32},
        {"SQL_FETCH_DIRECTION", SQL_FETCH_DIRECTION, Orlek::Support::ATTR_INT32},
        {"SQL_ODBC_SQL_CONFORMANCE", SQL_ODBC_SQL_CONFORMANCE, Orlek::Support::ATTR_INT16},
        {"SQL_OJ_CAPABILITIES", 115, Orlek::Support::ATTR_UINT32},
        {"SQL_CONVERT_GUID", SQL_CONVERT_GUID, Orlek::Support::ATTR_UINT32},
        {"SQL_MAX_IDENTIFIER_LEN", SQL_MAX_IDENTIFIER_LEN, Orlek::Support::ATTR_UINT16},
        {"SQL_ASYNC_NOTIFICATION", SQL_ASYNC_NOTIFICATION, Orlek::Support::ATTR_UINT32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.kind, CInterfaceUtilities::GetInfoSqlType(c.infoType));
    }
}

TEST(CInterfaceInfoTypesTest, UnknownTypesThrowInvalidGetInfoField)
{
    // Mostly the edges of the known ranges: 174 follows 173, 10006 follows 10005, and 10020 and
    // 10026 enclose 10021 to 10025. 9999 lies just below 10000, and the last is the largest number
    // the parameter can carry.
    const SQLUSMALLINT unknown[] = {174, 9999, 10006, 10020, 10026, std::numeric_limits<SQLUSMALLINT>::max()};
    for (const SQLUSMALLINT infoType : unknown)
    {
        SCOPED_TRACE(infoType);
        try
        {
            CInterfaceUtilities::GetInfoSqlType(infoType);
            // Reached only when the call returns normally; without it a type that was wrongly
            // accepted would pass unnoticed.
            ADD_FAILURE() << "no exception";
        }
        catch (const Orlek::Support::ErrorException& in_error)
        {
            EXPECT_EQ(Orlek::Support::DIAG_GENERAL_ERROR, in_error.GetStateKey());
            EXPECT_EQ(Orlek::Support::ODBC_ERROR, in_error.GetComponentId());
            EXPECT_EQ(Orlek::Support::orlek_wstring("InvalidGetInfoField"), in_error.GetMessageKeyOrText());
            // An information type has no row or column, so both positions are expected to be -1.
            EXPECT_EQ(-1, in_error.GetRowNumber());
            EXPECT_EQ(-1, in_error.GetColumnNumber());
        }
    }
}

// Every number asked: 185 types in three ranges, counted per kind.
TEST(CInterfaceInfoTypesTest, CensusOfTheTable)
{
    std::map<AttributeType, int> kinds;
    int known = 0;
    // The counter is wider than SQLUSMALLINT: a 16-bit one would wrap from 65535 to 0 and the loop
    // would never end.
    for (std::uint32_t infoType = 0; infoType <= std::numeric_limits<SQLUSMALLINT>::max(); ++infoType)
    {
        // 0 to 173 gives 174 types, 10000 to 10005 six and 10021 to 10025 five, together the 185
        // expected below.
        const bool isInRange = (infoType <= 173) || ((10000 <= infoType) && (infoType <= 10005)) ||
                               ((10021 <= infoType) && (infoType <= 10025));
        try
        {
            // The call runs before the map is touched, so a type that throws adds no entry and
            // skips the count of known types as well.
            ++kinds[CInterfaceUtilities::GetInfoSqlType(static_cast<SQLUSMALLINT>(infoType))];
            ++known;
            EXPECT_TRUE(isInRange) << infoType;
        }
        catch (const Orlek::Support::ErrorException&)
        {
            EXPECT_FALSE(isInRange) << infoType;
        }
    }
    EXPECT_EQ(185, known);
    // The six counts add up to 185 (39 + 7 + 102 + 3 + 29 + 5), so no other kind can appear. A
    // type moved from one kind to another changes two of them even though the total stays the
    // same.
    EXPECT_EQ(39, kinds[Orlek::Support::ATTR_WSTRING]);
    EXPECT_EQ(7, kinds[Orlek::Support::ATTR_INT32]);
    EXPECT_EQ(102, kinds[Orlek::Support::ATTR_UINT32]);
    EXPECT_EQ(3, kinds[Orlek::Support::ATTR_INT16]);
    EXPECT_EQ(29, kinds[Orlek::Support::ATTR_UINT16]);
    EXPECT_EQ(5, kinds[Orlek::Support::ATTR_UINT_NATIVE]);
}

// The independent path: every information type a connection answers is held
// in the kind the table gives it, but for two whose width is the same or is
// narrowed when written: SQL_ALTER_TABLE is kept unsigned and
// SQL_CURSOR_SENSITIVITY pointer-wide (SQLGetInfo writes it as 32 bits).
class CInterfaceInfoTypesOfAConnectionTest : public OdbcTest::ConnectionTest
{
};

TEST_F(CInterfaceInfoTypesOfAConnectionTest, ConnectionValuesAreHeldInTheTablesKinds)
{
    const std::map<SQLUSMALLINT, AttributeType> heldOtherwise = {
        {SQL_ALTER_TABLE, Orlek::Support::ATTR_UINT32},
        {SQL_CURSOR_SENSITIVITY, Orlek::Support::ATTR_UINT_NATIVE},
    };
    int answered = 0;
    // The bound lies beyond 10025, the last number the table knows.
    for (std::uint32_t infoType = 0; infoType <= 10100; ++infoType)
    {
        const SQLUSMALLINT type = static_cast<SQLUSMALLINT>(infoType);
        Orlek::Support::AttributeValue value;
        try
        {
            // A type may go unanswered in two ways, by an exception or by a null value; both are
            // skipped and not counted.
            value = Conn().GetInfo(type);
        }
        catch (const Orlek::Support::ErrorException&)
        {
            continue;
        }
        if (nullptr == value)
        {
            continue;
        }
        ++answered;
        const std::map<SQLUSMALLINT, AttributeType>::const_iterator other = heldOtherwise.find(type);
        // This lookup is outside the try block: if the connection answers a type the table does
        // not know, the exception ends the test as a failure instead of being skipped.
        const AttributeType held =
            (heldOtherwise.end() == other) ? CInterfaceUtilities::GetInfoSqlType(type) : other->second;
        EXPECT_EQ(held, value->GetType()) << "information type " << infoType;
    }
    // Guards against an empty pass: if the connection refused nearly everything, the loop would
    // compare almost nothing and still succeed.
    EXPECT_LT(150, answered);
}

}  // namespace
