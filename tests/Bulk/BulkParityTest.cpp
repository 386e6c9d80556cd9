// Parity of every registered bulk cell with the single-value converter of its pair: one sample row each, the
// same bytes, length and post, with a buffer and as a length query.
#include "BulkTestSupport.h"
#include "NumberBulkTestSupport.h"

#include "Bulk/SqlToCBulkBuilders.h"
#include "Support/ConverterTables.h"
#include "Support/TDWIntervals.h"
#include "Support/TypeConversionInfo.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace BulkTest;
using Orlek::DSI::InitializeSqlToCBulkBuilderTable;
using Orlek::DSI::SqlToCBulkBuilderTable;

namespace
{

// One sample value per SQL source type, as a data source holds it in a
// segment. Each row unit that registers its cells adds its sources here.
struct Sample
{
    TDWType sqlType;
    std::int16_t odbcSqlType;
    std::string value;
};

std::string GuidValue()
{
    const TDWGuid guid = SampleGuid();
    return std::string(reinterpret_cast<const char*>(&guid), sizeof(guid));
}

// Three samples of an interval source: the record as it lies in a segment,
// the same value negated, and zero.
template <typename Record>
void AddIntervalSamples(std::vector<Sample>& io_samples, TDWType in_sqlType, std::int16_t in_odbcType,
                        Record in_record)
{
    const auto add = [&](const Record& in_value)
    {
        io_samples.push_back(Sample{in_sqlType, in_odbcType,
                                    std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value))});
    };
    add(in_record);
    in_record.IsNegative = true;
    add(in_record);
    add(Record());
}

std::vector<Sample> MakeSamples()
{
    std::vector<Sample> samples = {
        {TDW_SQL_GUID, SQL_GUID, GuidValue()},
        {TDW_SQL_BIT, SQL_BIT, std::string(1, '\x02')},
        {TDW_SQL_STINYINT, SQL_TINYINT, RecordBytes(std::int8_t(-100))},
        {TDW_SQL_UTINYINT, SQL_TINYINT, RecordBytes(std::uint8_t(200))},
        {TDW_SQL_SSMALLINT, SQL_SMALLINT, RecordBytes(std::int16_t(-1200))},
        {TDW_SQL_USMALLINT, SQL_SMALLINT, RecordBytes(std::uint16_t(65535))},
        {TDW_SQL_SINTEGER, SQL_INTEGER, RecordBytes(std::int32_t(-2147483647 - 1))},
        {TDW_SQL_UINTEGER, SQL_INTEGER, RecordBytes(std::uint32_t(4000000000u))},
        {TDW_SQL_SBIGINT, SQL_BIGINT, RecordBytes(std::int64_t(-1234567890123))},
        {TDW_SQL_UBIGINT, SQL_BIGINT, RecordBytes(std::uint64_t(18446744073709551615u))},
        {TDW_SQL_REAL, SQL_REAL, RecordBytes(-2.75f)},
        {TDW_SQL_FLOAT, SQL_FLOAT, RecordBytes(99.5)},
        {TDW_SQL_DOUBLE, SQL_DOUBLE, RecordBytes(-123.456)},
        {TDW_SQL_NUMERIC, SQL_NUMERIC, ExactBytes("-123.45")},
        {TDW_SQL_DECIMAL, SQL_DECIMAL, ExactBytes("12.3456")},
        {TDW_SQL_BINARY, SQL_BINARY, std::string("\x01\xab")},
        {TDW_SQL_VARBINARY, SQL_VARBINARY, std::string("\x00\xff\x10", 3)},
        {TDW_SQL_LONGVARBINARY, SQL_LONGVARBINARY, std::string("\xfe")},
        {TDW_SQL_TYPE_DATE, SQL_TYPE_DATE, RecordBytes(TDWDate(2024, 2, 29))},
        {TDW_SQL_TYPE_TIME, SQL_TYPE_TIME, RecordBytes(MakeTime(10, 20, 30, 123456789))},
        {TDW_SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
         RecordBytes(MakeTimestamp(2024, 2, 29, MakeTime(13, 14, 15, 5000)))},
        // Text in the database encodings of a default binding (UTF-8 and
        // UTF-16LE): to C CHAR and C WCHAR one row copies and the other
        // transcodes; the non-ASCII values go through a stream converter.
        {TDW_SQL_CHAR, SQL_CHAR, "1"},
        {TDW_SQL_VARCHAR, SQL_VARCHAR,
         "\xC3\xA9"
         "3"},
        {TDW_SQL_LONGVARCHAR, SQL_LONGVARCHAR, " -7.5 "},
        {TDW_SQL_WCHAR, SQL_WCHAR, Orlek::Support::Fake::Encode("12", ENC_UTF16_LE)},
        {TDW_SQL_WVARCHAR, SQL_WVARCHAR, Orlek::Support::Fake::Encode("\xC3\xBC", ENC_UTF16_LE)},
        {TDW_SQL_WLONGVARCHAR, SQL_WLONGVARCHAR, Orlek::Support::Fake::Encode("1 2", ENC_UTF16_LE)},
    };
    AddIntervalSamples(samples, TDW_SQL_INTERVAL_YEAR, SQL_INTERVAL_YEAR, TDWSingleFieldInterval{5});
    AddIntervalSamples(samples, TDW_SQL_INTERVAL_MONTH, SQL_INTERVAL_MONTH, TDWSingleFieldInterval{27});
    AddIntervalSamples(samples, TDW_SQL_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_YEAR_TO_MONTH,
                       TDWYearMonthInterval{5, 3});
    AddIntervalSamples(samples, TDW_SQL_INTERVAL_DAY, SQL_INTERVAL_DAY, TDWSingleFieldInterval{12});
    AddIntervalSamples(samples, TDW_SQL_INTERVAL_HOUR, SQL_INTERVAL_HOUR, TDWSingleFieldInterval{49});
    AddIntervalSamples(samples, TDW_SQL_INTERVAL_MINUTE, SQL_INTERVAL_MINUTE, TDWSingleFieldInterval{90});
    AddIntervalSamples(samples, TDW_SQL_INTERVAL_SECOND, SQL_INTERVAL_SECOND, TDWSecondInterval{75, 25});
    AddIntervalSamples(samples, TDW_SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_HOUR,
                       TDWDayHourInterval{99, 23});
    AddIntervalSamples(samples, TDW_SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_MINUTE,
                       TDWDayMinuteInterval{2, 3, 4});
    AddIntervalSamples(samples, TDW_SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_DAY_TO_SECOND,
                       TDWDaySecondInterval{1, 2, 3, 4, 5});
    AddIntervalSamples(samples, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_MINUTE,
                       TDWHourMinuteInterval{12, 5});
    AddIntervalSamples(samples, TDW_SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND,
                       TDWHourSecondInterval{25, 1, 2, 7});
    AddIntervalSamples(samples, TDW_SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND,
                       TDWMinuteSecondInterval{61, 0, 0});
    return samples;
}

// A source type's samples.
std::vector<const Sample*> SamplesFor(int in_sqlType)
{
    static const std::vector<Sample> s_samples = MakeSamples();
    std::vector<const Sample*> found;
    for (const Sample& sample : s_samples)
    {
        if (sample.sqlType == in_sqlType)
        {
            found.push_back(&sample);
        }
    }
    return found;
}

// The rooms a binding is tried with: a fixed-size C type has its own; the
// others one that holds any sample and one that holds none.
std::vector<std::int64_t> RoomsFor(std::int16_t in_sqlType, std::int16_t in_cType)
{
    Binding probe(in_sqlType, in_cType, 0);
    if (probe.Target().IsFixedLength())
    {
        return {probe.Target().GetFixedSize()};
    }
    // An application gives a C GUID its structure's size, whatever length it
    // binds: the rule writes the whole structure.
    if (SQL_C_GUID == in_cType)
    {
        return {sizeof(SQLGUID)};
    }
    return {160, 4};
}

// Converts the sample in bulk as row 1 of a rowset.
SingleOutcome ConvertBulk(ISqlToCBulkConverter& io_converter, const std::string& in_value,
                          std::int64_t in_room, bool in_hasBuffer)
{
    FakeBulkColumn column;
    column.AddBytes(in_value.data(), in_value.size(), static_cast<std::int64_t>(in_value.size()));
    TargetArray array(1, in_room);
    RecordingBulkConversionListener listener;
    const std::uint64_t converted =
        io_converter.Convert(column.Fixed(), in_hasBuffer ? array.Data() : nullptr, in_room, in_room,
                             array.Slots(), sizeof(std::int64_t), listener);
    EXPECT_EQ(1u, converted);
    EXPECT_EQ(2u, listener.m_rowNumber);
    EXPECT_LE(listener.m_posted.size(), 1u);
    const std::string state = listener.m_posted.empty() ? "" : listener.m_posted.back().result.state;
    return SingleOutcome{state, array.Slot(0), array.Element(0, static_cast<std::size_t>(in_room))};
}

class BulkParityTest : public ConnectionFixture
{
};

}  // namespace

TEST_F(BulkParityTest, EveryRegisteredCellConvertsAsItsSingleValuePair)
{
    SqlToCBulkBuilderTable table = {};
    InitializeSqlToCBulkBuilderTable(table);
    SqlToCBuilderTable singleTable = {};
    InitializeSqlToCConverterTable(singleTable);
    int compared = 0;
    for (int sqlType = 0; sqlType < TDW_TYPE_COUNT; ++sqlType)
    {
        for (int cType = 0; cType < TDW_TYPE_COUNT; ++cType)
        {
            if (nullptr == table[sqlType][cType])
            {
                continue;
            }
            SCOPED_TRACE(std::to_string(sqlType) + " to " + std::to_string(cType));
            const std::vector<const Sample*> samples = SamplesFor(sqlType);
            ASSERT_FALSE(samples.empty()) << "a registered row needs a parity sample";
            for (const Sample* sample : samples)
            {
                const std::int16_t odbcCType =
                    TypeConversionInfo::GetSqlTypeForTDWType(static_cast<TDWType>(cType));
                for (std::int64_t room : RoomsFor(sample->odbcSqlType, odbcCType))
                {
                    SCOPED_TRACE("room " + std::to_string(room));
                    Binding binding(sample->odbcSqlType, odbcCType, room);
                    // An ODBC code names the signed type; the unsigned rows are its unsigned twins.
                    binding.Source().SetIsUnsigned(sqlType != binding.Source().GetTDWType());
                    ASSERT_EQ(sqlType, binding.Source().GetTDWType());
                    // C LONG, SHORT and TINYINT have no binding of their own: an
                    // application's code makes their signed twins. Their cells are
                    // reached through the two tables, with the twin's metadata.
                    const bool ownBinding = cType == binding.Target().GetTDWType();
                    // Built under the process encodings the binding was made with.
                    const Orlek::Support::Fake::ScopedEncodings encodings{ProcessEncodings()};
                    AutoPtr<ISqlToCBulkConverter> bulk =
                        ownBinding ? binding.CreateBulk(Factory())
                                   : table[sqlType][cType](m_connection, binding.Source(), binding.Target());
                    AutoPtr<ISqlToCConverter> singleConverter =
                        ownBinding ? binding.CreateSingle()
                                   : singleTable[sqlType][cType](binding.Source(), binding.Target());
                    ASSERT_FALSE(bulk.IsNull());
                    ASSERT_FALSE(singleConverter.IsNull());
                    for (bool hasBuffer : {true, false})
                    {
                        SCOPED_TRACE(hasBuffer ? "with a buffer" : "length query");
                        const SingleOutcome single =
                            binding.ConvertSingle(*singleConverter, sample->value, hasBuffer);
                        const SingleOutcome inBulk = ConvertBulk(*bulk, sample->value, room, hasBuffer);
                        EXPECT_EQ(single.state, inBulk.state);
                        EXPECT_EQ(single.length, inBulk.length);
                        EXPECT_EQ(single.bytes, inBulk.bytes);
                        ++compared;
                    }
                }
            }
        }
    }
    // The GUID row: C CHAR, WCHAR and BINARY at two rooms, C GUID at its own; each twice. The interval
    // rows: 219 cells, 39 of them C CHAR, WCHAR or BINARY at two rooms; three samples each, each twice.
    // The six character rows: 205 cells, and the twenty number, bit, binary, date and time rows: 456
    // cells; one sample each, each twice at least.
    EXPECT_GE(compared, 14 + (219 + 39) * 3 * 2 + (205 + 456) * 2);
}

// Wide text in both code-unit sizes, at rooms that hold the text, cut it and
// refuse it.
TEST_F(BulkParityTest, WideTextCellsAgreeInTwoAndFourByteUnits)
{
    SqlToCBulkBuilderTable table = {};
    InitializeSqlToCBulkBuilderTable(table);
    int compared = 0;
    for (EncodingType encoding : {ENC_UTF16_LE, ENC_UTF32_LE})
    {
        ProcessEncodings encodings;
        encodings.driverManager = encoding;
        for (int sqlType = 0; sqlType < TDW_TYPE_COUNT; ++sqlType)
        {
            if (nullptr == table[sqlType][TDW_C_WCHAR])
            {
                continue;
            }
            for (const Sample* sample : SamplesFor(sqlType))
            {
                for (std::int64_t room : {160, 40, 24, 12, 8, 6})
                {
                    SCOPED_TRACE(std::to_string(sqlType) + " in " + std::to_string(room) + " bytes of " +
                                 std::to_string(encoding));
                    Binding binding(sample->odbcSqlType, SQL_C_WCHAR, room, encodings);
                    AutoPtr<ISqlToCBulkConverter> bulk = binding.CreateBulk(Factory());
                    ASSERT_FALSE(bulk.IsNull());
                    const SingleOutcome single = binding.ConvertSingle(sample->value, true);
                    const SingleOutcome inBulk = ConvertBulk(*bulk, sample->value, room, true);
                    EXPECT_EQ(single.state, inBulk.state);
                    EXPECT_EQ(single.length, inBulk.length);
                    EXPECT_EQ(single.bytes, inBulk.bytes);
                    ++compared;
                }
            }
        }
    }
    // The thirteen interval rows, three samples each, and the GUID row.
    EXPECT_GE(compared, 2 * 6 * (13 * 3 + 1));
}
