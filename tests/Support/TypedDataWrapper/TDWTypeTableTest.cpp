// The typed-value kinds as expanded from TDWTypeTable.h, checked against the values written out by hand.
#include "Support/SupportExceptions.h"
#include "Support/TDWType.h"
#include "Support/TypeConversionInfo.h"
#include "Support/TypedDataWrapper/TDWTypeNames.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Orlek::Support;

namespace
{

// Every kind written out by hand, independently of TDWTypeTable.h. The values
// index the converter tables, so they never change; an empty default means the
// kind has none.
struct Kind
{
    // The KIND macro fills this field and the name from a single token, so within a row the two
    // cannot disagree.
    TDWType type;
    // The spelling of the enumerator as produced by the # operator, to be matched character by
    // character with the name the library reports.
    const char* name;
    // Also the position of the row in s_kinds, counted from 0. A new kind therefore needs its row
    // at the matching place, not just anywhere in the table.
    int32_t value;
    // What GetSqlTypeForTDWType must return. Codes are not unique, so a kind cannot be recovered
    // from one: TDW_SQL_STINYINT and TDW_SQL_UTINYINT both have -6, and the TDW_SQL_INTERVAL kinds
    // share 0.
    int16_t odbcCode;
    // Held as a name and not as a TDWType, which leaves room for "none" without reserving an
    // enumerator for it. The mapping is not always the obvious one: TDW_SQL_FLOAT goes to
    // TDW_C_DOUBLE, TDW_SQL_REAL to TDW_C_FLOAT, and both exact decimal kinds to TDW_C_CHAR.
    const char* defaultCType;
};

// The enumerator and its name.
#define KIND(Type) Type, #Type

// clang-format off
const Kind s_kinds[] = {
    {KIND(TDW_C_CHAR),                          0,    1, ""},
    {KIND(TDW_C_BIT),                           1,   -7, ""},
    {KIND(TDW_C_WCHAR),                         2,   -8, ""},
    {KIND(TDW_C_BINARY),                        3,   -2, ""},
    {KIND(TDW_C_NUMERIC),                       4,    2, ""},
    {KIND(TDW_C_STINYINT),                      5,  -26, ""},
    {KIND(TDW_C_UTINYINT),                      6,  -28, ""},
    {KIND(TDW_C_TINYINT),                       7,   -6, ""},
    {KIND(TDW_C_SBIGINT),                       8,  -25, ""},
    {KIND(TDW_C_UBIGINT),                       9,  -27, ""},
    {KIND(TDW_C_SSHORT),                       10,  -15, ""},
    {KIND(TDW_C_USHORT),                       11,  -17, ""},
    {KIND(TDW_C_SHORT),                        12,    5, ""},
    {KIND(TDW_C_SLONG),                        13,  -16, ""},
    {KIND(TDW_C_ULONG),                        14,  -18, ""},
    {KIND(TDW_C_LONG),                         15,    4, ""},
    {KIND(TDW_C_FLOAT),                        16,    7, ""},
    {KIND(TDW_C_DOUBLE),                       17,    8, ""},
    {KIND(TDW_C_TYPE_DATE),                    18,   91, ""},
    {KIND(TDW_C_TYPE_TIME),                    19,   92, ""},
    {KIND(TDW_C_TYPE_TIMESTAMP),               20,   93, ""},
    {KIND(TDW_C_INTERVAL_DAY),                 21,  103, ""},
    {KIND(TDW_C_INTERVAL_DAY_TO_HOUR),         22,  108, ""},
    {KIND(TDW_C_INTERVAL_DAY_TO_MINUTE),       23,  109, ""},
    {KIND(TDW_C_INTERVAL_DAY_TO_SECOND),       24,  110, ""},
    {KIND(TDW_C_INTERVAL_HOUR),                25,  104, ""},
    {KIND(TDW_C_INTERVAL_HOUR_TO_MINUTE),      26,  111, ""},
    {KIND(TDW_C_INTERVAL_HOUR_TO_SECOND),      27,  112, ""},
    {KIND(TDW_C_INTERVAL_MINUTE),              28,  105, ""},
    {KIND(TDW_C_INTERVAL_MINUTE_TO_SECOND),    29,  113, ""},
    {KIND(TDW_C_INTERVAL_MONTH),               30,  102, ""},
    {KIND(TDW_C_INTERVAL_SECOND),              31,  106, ""},
    {KIND(TDW_C_INTERVAL_YEAR),                32,  101, ""},
    {KIND(TDW_C_INTERVAL_YEAR_TO_MONTH),       33,  107, ""},
    {KIND(TDW_C_GUID),                         34,  -11, ""},
    {KIND(TDW_C_DEFAULT),                      35,   99, ""},
    {KIND(TDW_C_XML),                          36,    0, ""},
    {KIND(TDW_C_CUSTOM),                       37,    0, ""},
    {KIND(TDW_C_NOTYPE),                       38,    0, ""},
    {KIND(TDW_SQL_CHAR),                       39,    1, "TDW_C_CHAR"},
    {KIND(TDW_SQL_VARCHAR),                    40,   12, "TDW_C_CHAR"},
    {KIND(TDW_SQL_LONGVARCHAR),                41,   -1, "TDW_C_CHAR"},
    {KIND(TDW_SQL_WCHAR),                      42,   -8, "TDW_C_WCHAR"},
    {KIND(TDW_SQL_WVARCHAR),                   43,   -9, "TDW_C_WCHAR"},
    {KIND(TDW_SQL_WLONGVARCHAR),               44,  -10, "TDW_C_WCHAR"},
    {KIND(TDW_SQL_BIT),                        45,   -7, "TDW_C_BIT"},
    {KIND(TDW_SQL_BINARY),                     46,   -2, "TDW_C_BINARY"},
    {KIND(TDW_SQL_VARBINARY),                  47,   -3, "TDW_C_BINARY"},
    {KIND(TDW_SQL_LONGVARBINARY),              48,   -4, "TDW_C_BINARY"},
    {KIND(TDW_SQL_NUMERIC),                    49,    2, "TDW_C_CHAR"},
    {KIND(TDW_SQL_DECIMAL),                    50,    3, "TDW_C_CHAR"},
    {KIND(TDW_SQL_STINYINT),                   51,   -6, "TDW_C_STINYINT"},
    {KIND(TDW_SQL_UTINYINT),                   52,   -6, "TDW_C_UTINYINT"},
    {KIND(TDW_SQL_SSMALLINT),                  53,    5, "TDW_C_SSHORT"},
    {KIND(TDW_SQL_USMALLINT),                  54,    5, "TDW_C_USHORT"},
    {KIND(TDW_SQL_SINTEGER),                   55,    4, "TDW_C_SLONG"},
    {KIND(TDW_SQL_UINTEGER),                   56,    4, "TDW_C_ULONG"},
    {KIND(TDW_SQL_SBIGINT),                    57,   -5, "TDW_C_SBIGINT"},
    {KIND(TDW_SQL_UBIGINT),                    58,   -5, "TDW_C_UBIGINT"},
    {KIND(TDW_SQL_REAL),                       59,    7, "TDW_C_FLOAT"},
    {KIND(TDW_SQL_FLOAT),                      60,    6, "TDW_C_DOUBLE"},
    {KIND(TDW_SQL_DOUBLE),                     61,    8, "TDW_C_DOUBLE"},
    {KIND(TDW_SQL_TYPE_DATE),                  62,   91, "TDW_C_TYPE_DATE"},
    {KIND(TDW_SQL_TYPE_TIME),                  63,   92, "TDW_C_TYPE_TIME"},
    {KIND(TDW_SQL_TYPE_TIMESTAMP),             64,   93, "TDW_C_TYPE_TIMESTAMP"},
    {KIND(TDW_SQL_INTERVAL_DAY),               65,    0, "TDW_C_INTERVAL_DAY"},
    {KIND(TDW_SQL_INTERVAL_DAY_TO_HOUR),       66,    0, "TDW_C_INTERVAL_DAY_TO_HOUR"},
    {KIND(TDW_SQL_INTERVAL_DAY_TO_MINUTE),     67,    0, "TDW_C_INTERVAL_DAY_TO_MINUTE"},
    {KIND(TDW_SQL_INTERVAL_DAY_TO_SECOND),     68,    0, "TDW_C_INTERVAL_DAY_TO_SECOND"},
    {KIND(TDW_SQL_INTERVAL_HOUR),              69,    0, "TDW_C_INTERVAL_HOUR"},
    {KIND(TDW_SQL_INTERVAL_HOUR_TO_MINUTE),    70,    0, "TDW_C_INTERVAL_HOUR_TO_MINUTE"},
    {KIND(TDW_SQL_INTERVAL_HOUR_TO_SECOND),    71,    0, "TDW_C_INTERVAL_HOUR_TO_SECOND"},
    {KIND(TDW_SQL_INTERVAL_MINUTE),            72,    0, "TDW_C_INTERVAL_MINUTE"},
    {KIND(TDW_SQL_INTERVAL_MINUTE_TO_SECOND),  73,    0, "TDW_C_INTERVAL_MINUTE_TO_SECOND"},
    {KIND(TDW_SQL_INTERVAL_MONTH),             74,    0, "TDW_C_INTERVAL_MONTH"},
    {KIND(TDW_SQL_INTERVAL_SECOND),            75,    0, "TDW_C_INTERVAL_SECOND"},
    {KIND(TDW_SQL_INTERVAL_YEAR),              76,    0, "TDW_C_INTERVAL_YEAR"},
    {KIND(TDW_SQL_INTERVAL_YEAR_TO_MONTH),     77,    0, "TDW_C_INTERVAL_YEAR_TO_MONTH"},
    {KIND(TDW_SQL_GUID),                       78,  -11, "TDW_C_GUID"},
    {KIND(TDW_SQL_NOTYPE),                     79,    0, ""},
    {KIND(TDW_SQL_CUSTOM),                     80,    0, "TDW_C_BINARY"},
};
// clang-format on

#undef KIND

// The library returns null for a value outside the enumeration. Replacing it by an empty text lets
// a wrong kind show up as an ordinary mismatch of names.
const char* NameOrEmpty(TDWType in_type)
{
    const char* name = GetTDWTypeEnumeratorName(in_type);
    return name ? name : "";
}

// Compares one row with the library. The expectations do not stop the test, so a single run
// reports every kind that differs and not just the first.
void CheckKind(const Kind& in_kind, const TypeConversionInfo& in_info)
{
    EXPECT_EQ(in_kind.value, static_cast<int32_t>(in_kind.type));
    // Called on the class, as the code lookup needs no object, unlike the lookup of the default
    // below.
    EXPECT_EQ(in_kind.odbcCode, TypeConversionInfo::GetSqlTypeForTDWType(in_kind.type));
    // The length of the text selects the expectation: a kind without a default must throw, and a
    // kind with one must return it.
    if (0 == std::strlen(in_kind.defaultCType))
    {
        EXPECT_THROW(in_info.GetCDefaultType(in_kind.type), InvalidArgumentException);
        // Going on would call GetCDefaultType again outside EXPECT_THROW. The exception would then
        // leave the loop in the caller, and the remaining kinds would go unchecked.
        return;
    }
    // Compares characters, since the literal in the table and the library's name are separate
    // strings whose addresses need not match. For the TDW_SQL_FLOAT row the returned kind is
    // turned into its name and compared with "TDW_C_DOUBLE".
    EXPECT_STREQ(in_kind.defaultCType, NameOrEmpty(in_info.GetCDefaultType(in_kind.type)));
}

}  // namespace

TEST(TDWTypeTableTest, EveryKindKeepsItsValueCodeAndDefaultCType)
{
    // One object serves the whole loop. It is const, so the lookups cannot depend on changes made
    // through it by earlier ones.
    const TypeConversionInfo info;
    for (const Kind& kind : s_kinds)
    {
        // CheckKind fails at the same few lines whatever the row, so the trace is what tells which
        // kind was wrong. It ends with the loop body and does not pile up over the rows.
        SCOPED_TRACE(NameOrEmpty(kind.type));
        CheckKind(kind, info);
    }
}

TEST(TDWTypeTableTest, NamesFollowTheEnumerationWithoutGaps)
{
    // This must be an ASSERT. The loop runs to TDW_TYPE_COUNT and indexes s_kinds, so a kind added
    // to the enumeration but not to the table would make it read past the end. The rows run from 0
    // to 80, which makes the count 81.
    ASSERT_EQ(static_cast<int32_t>(sizeof(s_kinds) / sizeof(s_kinds[0])), TDW_TYPE_COUNT);
    for (int32_t i = 0; i < TDW_TYPE_COUNT; ++i)
    {
        SCOPED_TRACE(i);
        // Row i has to hold value i, which exposes a row that was skipped, doubled or swapped.
        // Since CheckKind ties the same number to the enumerator, the two tests together show that
        // the enumeration has no gaps.
        EXPECT_EQ(s_kinds[i].value, i);
        // The name is looked up from the bare number and not from the row's enumerator, so a name
        // table shifted by one entry is caught here.
        EXPECT_STREQ(s_kinds[i].name, GetTDWTypeEnumeratorName(static_cast<TDWType>(i)));
    }
}

TEST(TDWTypeTableTest, OutsideTheEnumerationThereIsNoNameCodeOrDefault)
{
    const TypeConversionInfo info;
    // The value just below the first kind, the one just above the last, and one well beyond. With
    // 81 kinds these are -1, 81 and 181, so a bound written with <= instead of < fails on the
    // second.
    for (int32_t value : {-1, TDW_TYPE_COUNT, TDW_TYPE_COUNT + 100})
    {
        SCOPED_TRACE(value);
        const TDWType type = static_cast<TDWType>(value);
        EXPECT_EQ(nullptr, GetTDWTypeEnumeratorName(type));
        // 0 is no proof of a bad value, as kinds such as TDW_C_XML have that code too. The missing
        // name is what sets an outside value apart.
        EXPECT_EQ(0, TypeConversionInfo::GetSqlTypeForTDWType(type));
        // The same exception as for a real kind without a default, so a caller that catches it
        // cannot tell the two cases apart.
        EXPECT_THROW(info.GetCDefaultType(type), InvalidArgumentException);
    }
}
