// C bits, integers and C NUMERIC converted into bits, integers, exact and approximate numbers and
// single-field intervals.
#include "CToSqlTestSupport.h"

#include "Conversion/CToSql/CToSqlBuilders.h"
#include "Conversion/CToSql/CToSqlDefaultBuilder.h"
#include "Conversion/CToSql/CToSqlExactToTextRules.h"
#include "Conversion/CToSql/CToSqlNumberRules.h"
#include "fakes/Conversion/ApplicationStructs.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <cstring>

using namespace CToSqlTest;
using Orlek::Support::Fake::NumericStruct;

namespace
{

// The default shape, for targets whose C++ type alone sets the range, such as INTEGER or DOUBLE.
const SqlShape NONE = SqlShape();
// Fourth argument of Shape, after length, precision and scale. The flag changes the range of the
// same SQL type: TINYINT takes -128 to 127 without it and 0 to 255 with it.
const bool UNSIGNED = true;

// An outcome is the SQLSTATE followed by the side on which the value left the range, and an empty
// string stands for a conversion that reported nothing. Limits are tested in pairs, the last value
// that fits and the first that does not, so a comparison that is off by one shows up on either
// side.
TEST(IntegerParameterTest, RangesDecideBetweenStoreAndOutOfRange)
{
    // An unsigned target rejects a negative source however wide it is, hence -128 into an unsigned
    // BIGINT is too small. 4294967295 needs 32 significant bits: a float has 24 and rounds it to
    // 4294967296 without a warning, while a double has 53 and keeps it. 12345 has five digits, one
    // more than DECIMAL(4) allows; that is reported as invalid, not large, and the value is still
    // found in the target. The 64-bit minimum is written as a subtraction because its positive
    // magnitude does not fit a signed 64-bit literal.
    const ParameterCase cases[] = {
        {"-2^31 - 1 too small", SQL_C_SBIGINT, SQL_INTEGER, NONE, Raw<std::int64_t>(-2147483649LL),
         "22003 small", nullptr},
        {"2^31 too large", SQL_C_SBIGINT, SQL_INTEGER, NONE, Raw<std::int64_t>(2147483648LL), "22003 large",
         nullptr},
        {"-2^31 fits", SQL_C_SBIGINT, SQL_INTEGER, NONE, Raw<std::int64_t>(-2147483648LL), "", "-2147483648"},
        {"2^31 - 1 fits", SQL_C_SBIGINT, SQL_INTEGER, NONE, Raw<std::int64_t>(2147483647LL), "",
         "2147483647"},
        {"same type copied", SQL_C_SSHORT, SQL_SMALLINT, NONE, Raw<std::int16_t>(-1234), "", "-1234"},
        {"SHORT code reads the signed row", SQL_C_SHORT, SQL_SMALLINT, NONE, Raw<std::int16_t>(-7), "", "-7"},
        {"-1 into an unsigned byte", SQL_C_SSHORT, SQL_TINYINT, Shape(0, 0, 0, UNSIGNED),
         Raw<std::int16_t>(-1), "22003 small", nullptr},
        {"255 into an unsigned byte", SQL_C_SSHORT, SQL_TINYINT, Shape(0, 0, 0, UNSIGNED),
         Raw<std::int16_t>(255), "", "255"},
        {"2^63 into SBIGINT", SQL_C_UBIGINT, SQL_BIGINT, NONE, Raw<std::uint64_t>(9223372036854775808ULL),
         "22003 large", nullptr},
        {"200 into a signed byte", SQL_C_UTINYINT, SQL_TINYINT, NONE, Raw<std::uint8_t>(200), "22003 large",
         nullptr},
        {"-128 widened", SQL_C_STINYINT, SQL_BIGINT, Shape(0, 0, 0, UNSIGNED), Raw<std::int8_t>(-128),
         "22003 small", nullptr},
        {"ULONG max into REAL rounds", SQL_C_ULONG, SQL_REAL, NONE, Raw<std::uint32_t>(4294967295u), "",
         "4294967296"},
        {"ULONG max into DOUBLE exact", SQL_C_ULONG, SQL_DOUBLE, NONE, Raw<std::uint32_t>(4294967295u), "",
         "4294967295"},
        {"SBIGINT min into FLOAT", SQL_C_SBIGINT, SQL_FLOAT, NONE,
         Raw<std::int64_t>(-9223372036854775807LL - 1), "", "-9.2233720368547758e+18"},
        {"2 into BIT", SQL_C_SLONG, SQL_BIT, NONE, Raw<std::int32_t>(2), "22003 large", nullptr},
        {"-1 into BIT", SQL_C_SLONG, SQL_BIT, NONE, Raw<std::int32_t>(-1), "22003 small", nullptr},
        {"1 into BIT", SQL_C_UBIGINT, SQL_BIT, NONE, Raw<std::uint64_t>(1), "", "1"},
        {"12345 into DECIMAL(4) stays and fails", SQL_C_SLONG, SQL_DECIMAL, Shape(0, 4),
         Raw<std::int32_t>(12345), "22003 invalid", "12345"},
        {"0 into precision 0", SQL_C_SLONG, SQL_NUMERIC, Shape(0, 0), Raw<std::int32_t>(0), "22003 invalid",
         "0"},
        {"-5 into NUMERIC(3)", SQL_C_STINYINT, SQL_NUMERIC, Shape(0, 3), Raw<std::int8_t>(-5), "", "-5"},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

// Intervals report 22015 where plain numbers report 22003. The first Shape argument is the leading
// precision, which limits the count of digits and not the sign: precision 2 accepts -99 to 99 and
// rejects 100 and -100.
TEST(IntegerParameterTest, SingleFieldIntervalsTakeTheLeadingPrecision)
{
    // The limit is decimal, not binary: 1000000000 would fit in 32 bits but has ten digits, so
    // precision 9 rejects it. 2147483648 also lies past the signed 32-bit range and must be
    // reported as large instead of wrapping to a negative field. A SECOND target has a fraction as
    // well, rendered after the seconds, so an integer 5 gives "5 0".
    const ParameterCase cases[] = {
        {"99 days", SQL_C_SBIGINT, SQL_INTERVAL_DAY, Shape(2), Raw<std::int64_t>(99), "", "99"},
        {"100 days", SQL_C_SBIGINT, SQL_INTERVAL_DAY, Shape(2), Raw<std::int64_t>(100), "22015 large",
         nullptr},
        {"-100 days", SQL_C_SBIGINT, SQL_INTERVAL_DAY, Shape(2), Raw<std::int64_t>(-100), "22015 small",
         nullptr},
        {"-99 days", SQL_C_SBIGINT, SQL_INTERVAL_DAY, Shape(2), Raw<std::int64_t>(-99), "", "-99"},
        {"nine digits", SQL_C_UBIGINT, SQL_INTERVAL_DAY, Shape(9), Raw<std::uint64_t>(999999999), "",
         "999999999"},
        {"ten digits", SQL_C_UBIGINT, SQL_INTERVAL_DAY, Shape(9), Raw<std::uint64_t>(1000000000),
         "22015 large", nullptr},
        {"beyond 32 bits", SQL_C_UBIGINT, SQL_INTERVAL_YEAR, Shape(9), Raw<std::uint64_t>(2147483648ULL),
         "22015 large", nullptr},
        {"-100 seconds", SQL_C_SLONG, SQL_INTERVAL_SECOND, Shape(2, 6), Raw<std::int32_t>(-100),
         "22015 small", nullptr},
        {"10^9 seconds", SQL_C_SLONG, SQL_INTERVAL_SECOND, Shape(9, 6), Raw<std::int32_t>(1000000000),
         "22015 large", nullptr},
        {"5 seconds", SQL_C_SLONG, SQL_INTERVAL_SECOND, Shape(2, 6), Raw<std::int32_t>(5), "", "5 0"},
        {"-12 months", SQL_C_SSHORT, SQL_INTERVAL_MONTH, Shape(2), Raw<std::int16_t>(-12), "", "-12"},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

// NumericStruct takes precision, scale, sign and magnitude, where sign 1 is positive and 0 is
// negative. NumericStruct(4, 1, 0, 1285) is therefore 1285 / 10 with a minus, or -128.5.
TEST(NumericParameterTest, StructureValuesIntoNumbersAndIntervals)
{
    // With a default application shape the expected values follow from the scale inside the
    // structure. The next test passes an explicit precision and scale instead.
    const CShape APPLICATION = CShape();
    // Integer targets drop the fraction silently, while BIT and intervals warn with 01S07. Cutting
    // goes toward zero, so 1.5 to 1 is "down" and -1.5 to -1 is "up". The range is judged after
    // the cut: -128.5 becomes -128 and fits a signed byte, and -0.50 becomes 0 and fits an
    // unsigned one. Dropped zeros lose nothing: at fraction precision 3, 12.3456 loses a 6 and
    // warns, but 12.3450 does not. A negative scale multiplies, so 12 with scale -1 is 120 and
    // needs three leading digits.
    const ParameterCase cases[] = {
        {"127.5 cut silently", SQL_C_NUMERIC, SQL_TINYINT, NONE, NumericStruct(4, 1, 1, 1275), "", "127",
         APPLICATION},
        {"-128.5 cut silently", SQL_C_NUMERIC, SQL_TINYINT, NONE, NumericStruct(4, 1, 0, 1285), "", "-128",
         APPLICATION},
        {"300 too large", SQL_C_NUMERIC, SQL_TINYINT, NONE, NumericStruct(3, 0, 1, 300), "22003 large",
         nullptr, APPLICATION},
        {"-0.50 into an unsigned byte", SQL_C_NUMERIC, SQL_TINYINT, Shape(0, 0, 0, UNSIGNED),
         NumericStruct(3, 2, 0, 50), "", "0", APPLICATION},
        {"-128.5 into an unsigned byte", SQL_C_NUMERIC, SQL_TINYINT, Shape(0, 0, 0, UNSIGNED),
         NumericStruct(4, 1, 0, 1285), "22003 small", nullptr, APPLICATION},
        {"12.5 into DOUBLE", SQL_C_NUMERIC, SQL_DOUBLE, NONE, NumericStruct(3, 1, 1, 125), "", "12.5",
         APPLICATION},
        {"1.5 into BIT", SQL_C_NUMERIC, SQL_BIT, NONE, NumericStruct(2, 1, 1, 15), "01S07 down", "1",
         APPLICATION},
        {"-1 into BIT", SQL_C_NUMERIC, SQL_BIT, NONE, NumericStruct(1, 0, 0, 1), "22003 small", nullptr,
         APPLICATION},
        {"1.5 days", SQL_C_NUMERIC, SQL_INTERVAL_DAY, Shape(2), NumericStruct(2, 1, 1, 15), "01S07 down", "1",
         APPLICATION},
        {"-1.5 days", SQL_C_NUMERIC, SQL_INTERVAL_DAY, Shape(2), NumericStruct(2, 1, 0, 15), "01S07 up", "-1",
         APPLICATION},
        {"12.0 days", SQL_C_NUMERIC, SQL_INTERVAL_DAY, Shape(2), NumericStruct(3, 1, 1, 120), "", "12",
         APPLICATION},
        {"0.05 days", SQL_C_NUMERIC, SQL_INTERVAL_DAY, Shape(2), NumericStruct(2, 2, 1, 5), "01S07 down", "0",
         APPLICATION},
        {"125.0 days", SQL_C_NUMERIC, SQL_INTERVAL_DAY, Shape(2), NumericStruct(4, 1, 1, 1250), "22015 large",
         nullptr, APPLICATION},
        {"12.3456 seconds", SQL_C_NUMERIC, SQL_INTERVAL_SECOND, Shape(2, 3), NumericStruct(6, 4, 1, 123456),
         "01S07 down", "12 345", APPLICATION},
        {"12.3450 seconds", SQL_C_NUMERIC, SQL_INTERVAL_SECOND, Shape(2, 3), NumericStruct(6, 4, 1, 123450),
         "", "12 345", APPLICATION},
        {"-1.500 seconds", SQL_C_NUMERIC, SQL_INTERVAL_SECOND, Shape(2, 3), NumericStruct(4, 3, 0, 1500), "",
         "-1 500", APPLICATION},
        {"123.45 seconds", SQL_C_NUMERIC, SQL_INTERVAL_SECOND, Shape(2, 3), NumericStruct(5, 2, 1, 12345),
         "22015 large", nullptr, APPLICATION},
        {"12 scale -1 seconds", SQL_C_NUMERIC, SQL_INTERVAL_SECOND, Shape(3, 3), NumericStruct(2, -1, 1, 12),
         "", "120 0", APPLICATION},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

// Every row but the last reads the magnitude with scale 2, so 12345 means 123.45. If the
// structure's scale of 0 were used, the same bytes would mean 12345 and the expected texts would
// not match.
TEST(NumericParameterTest, ExactTargetsReadTheApplicationsPrecisionAndScale)
{
    // The structure's own precision and scale bytes say 38 and 0; the
    // application's descriptor, 10 and 2, decides.
    const std::string value12345 = NumericStruct(38, 0, 1, 12345);
    // Losing a nonzero digit is an error here, not a warning: 123.45 at scale 1 reports 22003,
    // though 123.4 is in the target, while 123.40 passes. NUMERIC(3,2) has room for one integer
    // digit and rejects 123, but DECIMAL(3,2) is expected to keep 123.45 whole. In the last row a
    // precision of 2 needs one magnitude byte, so of 300, which is 0x012C, just the low byte 0x2C
    // is read, giving 44.
    const ParameterCase cases[] = {
        {"scale 1 drops a 5", SQL_C_NUMERIC, SQL_DECIMAL, Shape(0, 10, 1), value12345, "22003 large", "123.4",
         CMeta(-1, 10, 2)},
        {"scale 1 drops a 0", SQL_C_NUMERIC, SQL_DECIMAL, Shape(0, 10, 1), NumericStruct(38, 0, 1, 12340), "",
         "123.4", CMeta(-1, 10, 2)},
        {"scale 4 pads", SQL_C_NUMERIC, SQL_DECIMAL, Shape(0, 10, 4), value12345, "", "123.4500",
         CMeta(-1, 10, 2)},
        {"NUMERIC(3,2) too narrow", SQL_C_NUMERIC, SQL_NUMERIC, Shape(0, 3, 2), value12345, "22003 large",
         nullptr, CMeta(-1, 10, 2)},
        {"DECIMAL(3,2) holds more", SQL_C_NUMERIC, SQL_DECIMAL, Shape(0, 3, 2), value12345, "", "123.45",
         CMeta(-1, 10, 2)},
        {"negative too narrow", SQL_C_NUMERIC, SQL_NUMERIC, Shape(0, 3, 2), NumericStruct(38, 0, 0, 12345),
         "22003 small", nullptr, CMeta(-1, 10, 2)},
        {"precision 2 reads one byte", SQL_C_NUMERIC, SQL_DECIMAL, Shape(0, 10, 0),
         NumericStruct(38, 0, 1, 300), "", "44", CMeta(-1, 2, 0)},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

// A C bit is one byte that may hold more than 0 or 1. Numeric targets take the byte's number, so 7
// arrives as 7, whereas character targets write "1" for the same 7.
TEST(BitParameterTest, TheByteCountsAsItIs)
{
    // The VARCHAR row has a column length of 0 and still expects the character "0" with no
    // truncation reported. The SECOND row again shows the added fraction field, "1 0".
    const ParameterCase cases[] = {
        {"7 into SINTEGER", SQL_C_BIT, SQL_INTEGER, NONE, Raw<std::uint8_t>(7), "", "7"},
        {"7 into CHAR", SQL_C_BIT, SQL_CHAR, Shape(10), Raw<std::uint8_t>(7), "", "1"},
        {"0 into VARCHAR", SQL_C_BIT, SQL_VARCHAR, Shape(0), Raw<std::uint8_t>(0), "", "0"},
        {"1 into WVARCHAR", SQL_C_BIT, SQL_WVARCHAR, Shape(5), Raw<std::uint8_t>(1), "", "1"},
        {"1 into BIT", SQL_C_BIT, SQL_BIT, NONE, Raw<std::uint8_t>(1), "", "1"},
        {"1 into NUMERIC", SQL_C_BIT, SQL_NUMERIC, Shape(0, 5), Raw<std::uint8_t>(1), "", "1"},
        {"1 into DOUBLE", SQL_C_BIT, SQL_DOUBLE, NONE, Raw<std::uint8_t>(1), "", "1"},
        {"1 into SECOND", SQL_C_BIT, SQL_INTERVAL_SECOND, Shape(2, 6), Raw<std::uint8_t>(1), "", "1 0"},
        {"1 into YEAR", SQL_C_BIT, SQL_INTERVAL_YEAR, Shape(2), Raw<std::uint8_t>(1), "", "1"},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

// The text of a bit is a single digit, so the buffer is sized by the width of one code unit in the
// target encoding and not by the column length.
TEST(BitParameterTest, WideTargetsHoldOneCodeUnit)
{
    // The encodings go into the Binding constructor, so they have to be set before the binding is
    // made.
    Encodings utf32;
    utf32.databaseWChar = ENC_UTF32_LE;
    Binding binding(SQL_C_BIT, SQL_WVARCHAR, Shape(20), utf32);
    // Four bytes are one UTF-32 code unit. Sizing by the column length of 20 would give 80.
    EXPECT_EQ(4u, binding.CapacityOf<NumberToSqlRule>());
    EXPECT_EQ("", Outcome(binding.Convert(Raw<std::uint8_t>(1)).Get()));
    // The digit '1' is 0x31, and little-endian order puts that byte first. A leading 01 would mean
    // that the bit's value had been copied instead of its character.
    EXPECT_EQ("31 00 00 00", Hex(binding.Bytes()));
    // This binding uses the default encodings, and a narrow digit takes one byte.
    Binding narrow(SQL_C_BIT, SQL_CHAR, Shape(20));
    EXPECT_EQ(1u, narrow.CapacityOf<NumberToSqlRule>());
}

// The rows that no C type code selects, built straight from their cells.
TEST(IntegerParameterTest, RowsWithoutATypeCodeBehaveAsTheirCellsSay)
{
    struct Case
    {
        const char* name;
        // Pointing straight at a builder instance fixes the source and target row through its
        // template arguments, with no lookup by C type code.
        CToSqlBuilderFuncPtr builder;
        // The SQL type and the unsigned flag below have to agree with the TDW_SQL target named in
        // the builder, because they shape the target that the builder's converter writes to.
        std::int16_t sqlType;
        bool isUnsigned;
        std::string input;
        const char* outcome;
        // Rows that expect an error carry nullptr here, and the loop then leaves the target
        // unread.
        const char* value;
    };
    // Between types of equal width the byte is copied as it is, so -1, stored as 0xFF, reads back
    // as 255 in an unsigned byte and as -1 in a signed one. A wider unsigned target checks the
    // sign first and reports -1 as too small. -40000 lies below the SMALLINT minimum of -32768.
    const Case cases[] = {
        {"TINYINT copies into UTINYINT", &CToSqlDefaultBuilder<TDW_C_TINYINT, TDW_SQL_UTINYINT>, SQL_TINYINT,
         true, Raw<std::int8_t>(-1), "", "255"},
        {"TINYINT copies into STINYINT", &CToSqlDefaultBuilder<TDW_C_TINYINT, TDW_SQL_STINYINT>, SQL_TINYINT,
         false, Raw<std::int8_t>(-1), "", "-1"},
        {"TINYINT checks the sign of wider unsigned", &CToSqlDefaultBuilder<TDW_C_TINYINT, TDW_SQL_UINTEGER>,
         SQL_INTEGER, true, Raw<std::int8_t>(-1), "22003 small", nullptr},
        {"TINYINT widens with its sign", &CToSqlDefaultBuilder<TDW_C_TINYINT, TDW_SQL_SBIGINT>, SQL_BIGINT,
         false, Raw<std::int8_t>(-1), "", "-1"},
        {"SHORT as SSHORT", &CToSqlDefaultBuilder<TDW_C_SHORT, TDW_SQL_UTINYINT>, SQL_TINYINT, true,
         Raw<std::int16_t>(-1), "22003 small", nullptr},
        {"LONG as SLONG", &CToSqlDefaultBuilder<TDW_C_LONG, TDW_SQL_SSMALLINT>, SQL_SMALLINT, false,
         Raw<std::int32_t>(-40000), "22003 small", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // SQL_C_STINYINT serves to construct the binding, even for the 16-bit and 32-bit rows. How
        // the input is read is settled by the converter installed next.
        Binding binding(SQL_C_STINYINT, c.sqlType, Shape(0, 0, 0, c.isUnsigned));
        // The builder gets the metadata of both sides and its converter replaces the one chosen
        // for SQL_C_STINYINT. This has to come before Convert, or the row would test the STINYINT
        // conversion instead.
        binding.SetConverter(c.builder(*binding.Source().GetMetadata(), binding.TargetMetadata()));
        EXPECT_EQ(c.outcome, Outcome(binding.Convert(c.input).Get()));
        if (nullptr != c.value)
        {
            EXPECT_EQ(c.value, Render(binding));
        }
    }
}

}  // namespace

namespace
{

// The text cells of the integer and NUMERIC rows, now in the table.
TEST(ExactTextCellsTest, CapacitiesAndTextThroughTheTable)
{
    const CapacityCase cases[] = {};
    for (const CapacityCase& c : cases)
    {
        CheckCapacity<ExactNumericToTextRule>(c);
    }
    // Cutting fraction digits is a warning and cutting integer digits is an error. -32768 and
    // 18446744073709551615 are the ends of their types, and the magnitude of the first does not
    // fit a signed 16-bit value. "123.45" in five characters becomes "123.4" with 01004, but 12345
    // in CHAR(3) would lose whole digits and gives 22003.
    const ParameterCase texts[] = {
        {"SSHORT text", SQL_C_SSHORT, SQL_VARCHAR, Shape(20), Raw<std::int16_t>(-32768), "", "-32768"},
        {"UBIGINT wide text", SQL_C_UBIGINT, SQL_WVARCHAR, Shape(30),
         Raw<std::uint64_t>(18446744073709551615ULL), "", "18446744073709551615"},
        {"NUMERIC text", SQL_C_NUMERIC, SQL_VARCHAR, Shape(20), NumericStruct(5, 2, 0, 12345), "", "-123.45"},
        {"NUMERIC text cut", SQL_C_NUMERIC, SQL_VARCHAR, Shape(5), NumericStruct(5, 2, 1, 12345), "01004",
         "123.4"},
        {"integer part does not fit", SQL_C_SLONG, SQL_CHAR, Shape(3), Raw<std::int32_t>(12345),
         "22003 invalid", nullptr},
    };
    for (const ParameterCase& c : texts)
    {
        CheckParameter(c);
    }
}

}  // namespace
