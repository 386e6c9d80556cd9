// Parity of every registered bulk cell with the single-value converter of its pair: one sample row each, the
// same bytes, length and post, with a buffer and as a length query.
#include "BulkTestSupport.h"
#include "NumberBulkTestSupport.h"

#include "Bulk/SqlToCBulkBuilders.h"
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

const Sample* FindSample(int in_sqlType)
{
    static const std::vector<Sample> s_samples = {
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
    };
    for (const Sample& sample : s_samples)
    {
        if (sample.sqlType == in_sqlType)
        {
            return &sample;
        }
    }
    return nullptr;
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
            const Sample* sample = FindSample(sqlType);
            ASSERT_NE(nullptr, sample) << "a registered row needs a parity sample";
            const std::int16_t odbcCType =
                TypeConversionInfo::GetSqlTypeForTDWType(static_cast<TDWType>(cType));
            for (std::int64_t room : RoomsFor(sample->odbcSqlType, odbcCType))
            {
                SCOPED_TRACE("room " + std::to_string(room));
                Binding binding(sample->odbcSqlType, odbcCType, room);
                // An ODBC code names the signed type; the unsigned rows are its unsigned twins.
                binding.Source().SetIsUnsigned(sqlType != binding.Source().GetTDWType());
                ASSERT_EQ(sqlType, binding.Source().GetTDWType());
                if (cType != binding.Target().GetTDWType())
                {
                    // TDW_C_TINYINT, TDW_C_SHORT and TDW_C_LONG: no binding reaches them; their
                    // cells are compared through the two tables (NumberBulkParityTest).
                    continue;
                }
                AutoPtr<ISqlToCBulkConverter> bulk = binding.CreateBulk(Factory());
                ASSERT_FALSE(bulk.IsNull());
                for (bool hasBuffer : {true, false})
                {
                    SCOPED_TRACE(hasBuffer ? "with a buffer" : "length query");
                    const SingleOutcome single = binding.ConvertSingle(sample->value, hasBuffer);
                    const SingleOutcome inBulk = ConvertBulk(*bulk, sample->value, room, hasBuffer);
                    EXPECT_EQ(single.state, inBulk.state);
                    EXPECT_EQ(single.length, inBulk.length);
                    EXPECT_EQ(single.bytes, inBulk.bytes);
                    ++compared;
                }
            }
        }
    }
    // The GUID row: C CHAR, WCHAR and BINARY at two rooms, C GUID at its own; each twice.
    EXPECT_GE(compared, 14);
}
