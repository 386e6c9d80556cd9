// Parity of the 456 bulk cells from number, BIT, binary and date-time sources with the single-value cells of
// their pairs: edge values of each source as one segment, every room, with a buffer and as a length query, in
// three wide encodings.
#include "NumberBulkTestSupport.h"

#include "Support/ConverterTables.h"
#include "Support/TypeConversionInfo.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cmath>
#include <limits>
#include <set>

using namespace BulkTest;

namespace
{

// Checks that a bulk converter gives the same result for each row as the single-value converter
// gives for that value alone. The cell list yields pairs of SQL and C type, and the samples for
// the SQL type are loaded into one column. Compare then builds both converters from the same
// binding and matches state, length and bytes row by row. No expected values are written down, so
// agreement is what is tested, refusals included. A new source row needs an entry in the samples,
// and the expected totals in the tests must follow.
struct EdgeSamples
{
    TDWType sqlType;
    std::int16_t odbcSqlType;
    std::vector<std::string> values;
};

// Callers name T because it sets the record's width: plain literals would deduce int and give four
// bytes even for an 8-bit column. The braced list also makes the compiler reject an integer
// constant that does not fit T.
template <typename T>
std::vector<std::string> Records(std::initializer_list<T> in_values)
{
    std::vector<std::string> records;
    for (const T& value : in_values)
    {
        records.push_back(RecordBytes(value));
    }
    return records;
}

std::vector<std::string> ExactRecords()
{
    std::vector<std::string> records;
    for (const char* text :
         {"0", "-123.45", "123.45", "0.05", "-0.5", "127.9", "300", "65535.5",
          "99999999999999999999999999999999999999", "-0.00000000000000000000000000000000000001"})
    {
        records.push_back(ExactBytes(text));
    }
    // These two are built directly from an integer and not parsed from text like the values above.
    records.push_back(RecordBytes(TDWExactNumericType(std::uint64_t(12), -2, 1)));
    records.push_back(RecordBytes(TDWExactNumericType(std::uint64_t(98765), -30, -1)));
    return records;
}

template <typename T>
std::vector<std::string> ApproxRecords()
{
    typedef std::numeric_limits<T> Limits;
    // lowest() is the most negative finite value, while min() is the smallest positive normal one.
    // 2147483648 is one past the 32-bit signed maximum and 1e20 is beyond 64 bits, so integer
    // targets meet values they cannot hold.
    return Records<T>({T(0), T(-123.456), T(123.456), T(1.25), T(-0.5), T(127.5), T(2147483648.0), T(1e20),
                       Limits::max(), Limits::lowest(), Limits::min(), Limits::quiet_NaN(),
                       Limits::infinity(), -Limits::infinity()});
}

// Built on the first call and kept for the rest of the run, so the pointers FindSamples returns
// stay valid. The signed and unsigned integers share one ODBC type, which is why each entry
// carries both type codes. Values with a zero byte are given a length, as a plain literal would
// end there. Some dates and times are invalid on purpose, such as 29 February 2023 and 12:61.
const std::vector<EdgeSamples>& Samples()
{
    static const std::vector<EdgeSamples> s_samples = {
        {TDW_SQL_BIT, SQL_BIT, {std::string(1, '\0'), "\x01", "\x02", "\xff"}},
        {TDW_SQL_STINYINT, SQL_TINYINT, Records<std::int8_t>({-128, -1, 0, 99, 127})},
        {TDW_SQL_UTINYINT, SQL_TINYINT, Records<std::uint8_t>({0, 1, 127, 200, 255})},
        {TDW_SQL_SSMALLINT, SQL_SMALLINT, Records<std::int16_t>({-32768, -1200, 0, 1200, 32767})},
        {TDW_SQL_USMALLINT, SQL_SMALLINT, Records<std::uint16_t>({0, 42, 255, 32768, 65535})},
        {TDW_SQL_SINTEGER, SQL_INTEGER, Records<std::int32_t>({-2147483647 - 1, -70000, 0, 100, 2147483647})},
        {TDW_SQL_UINTEGER, SQL_INTEGER, Records<std::uint32_t>({0, 59, 70000, 2147483648u, 4294967295u})},
        {TDW_SQL_SBIGINT, SQL_BIGINT,
         Records<std::int64_t>({std::numeric_limits<std::int64_t>::min(), -1, 0, 1000000000000,
                                std::numeric_limits<std::int64_t>::max()})},
        {TDW_SQL_UBIGINT, SQL_BIGINT,
         Records<std::uint64_t>({0, 1, 4294967296u, std::numeric_limits<std::uint64_t>::max()})},
        {TDW_SQL_REAL, SQL_REAL, ApproxRecords<float>()},
        {TDW_SQL_FLOAT, SQL_FLOAT, ApproxRecords<double>()},
        {TDW_SQL_DOUBLE, SQL_DOUBLE, ApproxRecords<double>()},
        {TDW_SQL_NUMERIC, SQL_NUMERIC, ExactRecords()},
        {TDW_SQL_DECIMAL, SQL_DECIMAL, ExactRecords()},
        {TDW_SQL_BINARY, SQL_BINARY, {"", "\x01\xab", std::string(40, '\x5a')}},
        {TDW_SQL_VARBINARY, SQL_VARBINARY, {std::string("\x00\xff\x10", 3), "\xfe"}},
        {TDW_SQL_LONGVARBINARY, SQL_LONGVARBINARY, {"", std::string(81, '\x07')}},
        {TDW_SQL_TYPE_DATE, SQL_TYPE_DATE,
         Records<TDWDate>({TDWDate(2024, 2, 29), TDWDate(2023, 2, 29), TDWDate(-44, 3, 15), TDWDate(0, 1, 1),
                           TDWDate(9999, 12, 31)})},
        {TDW_SQL_TYPE_TIME, SQL_TYPE_TIME,
         Records<TDWTime>({MakeTime(10, 20, 30, 123456789), MakeTime(0, 0, 0, 0),
                           MakeTime(23, 59, 59, 500000000), MakeTime(24, 0, 0, 0), MakeTime(12, 61, 0, 0)})},
        {TDW_SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
         Records<TDWTimestamp>({MakeTimestamp(2024, 2, 29, MakeTime(13, 14, 15, 5000)),
                                MakeTimestamp(1999, 12, 31, MakeTime(23, 59, 59, 999999999)),
                                MakeTimestamp(-44, 3, 15, MakeTime(0, 0, 0, 0)),
                                MakeTimestamp(2024, 2, 29, MakeTime(0, 0, 0, 0))})},
    };
    return s_samples;
}

const EdgeSamples* FindSamples(int in_sqlType)
{
    for (const EdgeSamples& samples : Samples())
    {
        if (samples.sqlType == in_sqlType)
        {
            return &samples;
        }
    }
    return nullptr;
}

// The cells of the rows these tests cover, from the cell list.
std::vector<std::pair<int, int>> NumberCells()
{
    // The names must match the row names in the cell list exactly. A misspelt one would just leave
    // its cells out, which the count of 456 in the first test catches.
    const std::set<std::string> rows = {"Exact", "Integer8And16", "Integer32And64", "Approx",
                                        "Bit",   "Binary",        "DateTime"};
    std::vector<std::pair<int, int>> cells;
// Each entry of the included list expands to this statement, so the macro must be defined before
// the include and uses the local rows and cells. The row name is turned into a string for the
// lookup; capture and nullTarget are ignored.
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    if (rows.count(#row))                                          \
    {                                                              \
        cells.push_back(std::make_pair(sqlType, cType));           \
    }
#include "Bulk/SqlToCBulkCells.def"
    return cells;
}

// A fixed-size C type has its own room; the others rooms from ample to none.
std::vector<std::int64_t> RoomsFor(Binding& io_probe)
{
    if (io_probe.Target().IsFixedLength())
    {
        return {io_probe.Target().GetFixedSize()};
    }
    // Odd sizes such as 11 and 7 end in the middle of a wide character. The number of rooms is
    // part of the total expected by the wide encoding test, so a change here must be made there
    // too.
    return {200, 29, 12, 11, 9, 7, 4, 3, 1, 0};
}

class NumberBulkParityTest : public NumberBulkTest
{
protected:
    // The parentheses value-initialise the table before it is filled, so an entry left unset is
    // null and the tests can detect it.
    NumberBulkParityTest() : m_singleTable() { InitializeSqlToCConverterTable(m_singleTable); }

    // Every sample of the cell's source, as one segment and one by one; returns the comparisons made.
    int Compare(int in_sqlType, int in_cType, const ProcessEncodings& in_encodings, std::int16_t in_precision)
    {
        const EdgeSamples* samples = FindSamples(in_sqlType);
        EXPECT_NE(nullptr, samples) << "every source of these rows has samples";
        // The expectation above does not stop the function, and a fatal assertion cannot be used
        // where a value is returned, so the null case leaves by hand.
        if (nullptr == samples)
        {
            return 0;
        }
        // Samples are added in order, so a row number in the result is also the index of its
        // sample.
        FakeBulkColumn column;
        for (const std::string& value : samples->values)
        {
            column.AddBytes(value.data(), value.size(), static_cast<std::int64_t>(value.size()));
        }
        const std::int16_t odbcCType =
            TypeConversionInfo::GetSqlTypeForTDWType(static_cast<TDWType>(in_cType));
        // Made with room 0 just to learn whether the target has a fixed size; the conversions use
        // a fresh binding for each room.
        Binding probe(samples->odbcSqlType, odbcCType, 0, in_encodings);
        int compared = 0;
        for (std::int64_t room : RoomsFor(probe))
        {
            SCOPED_TRACE("room " + std::to_string(room));
            Binding binding(samples->odbcSqlType, odbcCType, room, in_encodings);
            // The ODBC type alone cannot tell signed from unsigned: SQL_TINYINT stands for both.
            // If the new binding's type is not the one wanted, it is marked unsigned, and the next
            // line confirms that this gave the right type.
            binding.Source().SetIsUnsigned(in_sqlType != binding.Source().GetTDWType());
            EXPECT_EQ(in_sqlType, binding.Source().GetTDWType());
            // A negative precision, such as the -1 passed by two of the tests, leaves the
            // binding's own precision in place.
            if (in_precision >= 0)
            {
                binding.Source().SetPrecision(in_precision);
            }
            AutoPtr<ISqlToCBulkConverter> bulk;
            AutoPtr<ISqlToCConverter> single;
            {
                // The inner block limits the encodings to the building of the two converters, and
                // the conversions run after it ends. The pointers are declared outside so that the
                // converters outlive the block.
                const Orlek::Support::Fake::ScopedEncodings encodings(in_encodings);
                bulk = CellConverter(in_sqlType, in_cType, binding);
                single = m_singleTable[in_sqlType][in_cType](binding.Source(), binding.Target());
            }
            if (bulk.IsNull() || single.IsNull())
            {
                ADD_FAILURE() << "no converter";
                return compared;
            }
            for (bool hasBuffer : {true, false})
            {
                SCOPED_TRACE(hasBuffer ? "with a buffer" : "length query");
                const std::vector<RowOutcome> rows = Run(*bulk, column, room, room, hasBuffer);
                for (std::size_t row = 0; row < rows.size(); ++row)
                {
                    SCOPED_TRACE("sample " + std::to_string(row));
                    // Uses the same binding and buffer setting as the bulk run, so a difference
                    // comes from the converters and not from the setup.
                    const SingleOutcome alone =
                        binding.ConvertSingle(*single, samples->values[row], hasBuffer);
                    EXPECT_EQ(alone.state, rows[row].states);
                    EXPECT_EQ(alone.length, rows[row].slot);
                    EXPECT_EQ(alone.bytes, rows[row].bytes);
                }
                // Counts one per room and buffer setting, not per sample: a target with ten rooms
                // adds 20.
                ++compared;
            }
        }
        return compared;
    }

    SqlToCBuilderTable m_singleTable;
};

ProcessEncodings WideIn(EncodingType in_encoding)
{
    ProcessEncodings encodings;
    encodings.driverManager = in_encoding;
    return encodings;
}

}  // namespace

TEST_F(NumberBulkParityTest, EveryCellConvertsEdgeValuesAsItsSingleValuePair)
{
    const std::vector<std::pair<int, int>> cells = NumberCells();
    ASSERT_EQ(456u, cells.size());
    // A set, so a cell listed twice counts once and the final total would fall short of 456. Cells
    // that compared nothing are left out as well.
    std::set<std::pair<int, int>> covered;
    for (const auto& cell : cells)
    {
        SCOPED_TRACE(std::to_string(cell.first) + " to " + std::to_string(cell.second));
        // Both entries are checked first because Compare calls the single-value one, and calling a
        // null entry would crash the run.
        ASSERT_NE(nullptr, m_table[cell.first][cell.second]);
        ASSERT_NE(nullptr, m_singleTable[cell.first][cell.second]);
        if (Compare(cell.first, cell.second, ProcessEncodings(), -1) > 0)
        {
            covered.insert(cell);
        }
    }
    EXPECT_EQ(456u, covered.size());
}

TEST_F(NumberBulkParityTest, WideCellsConvertAsTheirPairsInEveryWideEncoding)
{
    int compared = 0;
    for (EncodingType encoding : {ENC_UTF16_LE, ENC_UTF16_BE, ENC_UTF32_LE})
    {
        SCOPED_TRACE("encoding " + std::to_string(encoding));
        for (const auto& cell : NumberCells())
        {
            // Each of the twenty sources has one WCHAR cell, which gives the factor 20 in the
            // total below.
            if (TDW_C_WCHAR == cell.second)
            {
                SCOPED_TRACE(std::to_string(cell.first) + " to WCHAR");
                compared += Compare(cell.first, cell.second, WideIn(encoding), -1);
            }
        }
    }
    // Twenty sources, ten rooms, two buffer kinds, three encodings.
    EXPECT_EQ(20 * 10 * 2 * 3, compared);
}

TEST_F(NumberBulkParityTest, TimeCellsConvertAsTheirPairsAtEveryFractionPrecision)
{
    // The samples include a nine-digit fraction, 123456789, so precisions 0 and 3 are shorter than
    // the value and 9 takes in every digit.
    for (std::int16_t precision : {0, 3, 9})
    {
        SCOPED_TRACE("precision " + std::to_string(precision));
        for (const auto& cell : NumberCells())
        {
            if (TDW_SQL_TYPE_TIME == cell.first || TDW_SQL_TYPE_TIMESTAMP == cell.first)
            {
                SCOPED_TRACE(std::to_string(cell.first) + " to " + std::to_string(cell.second));
                // Requires at least one comparison, since a cell that compared nothing would
                // otherwise pass unnoticed.
                EXPECT_GT(Compare(cell.first, cell.second, ProcessEncodings(), precision), 0);
            }
        }
    }
}
