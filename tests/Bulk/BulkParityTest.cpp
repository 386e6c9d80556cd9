// Parity of every registered bulk cell with the single-value converter of its pair: one sample row each, the
// same bytes, length and post, with a buffer and as a length query.
#include "BulkTestSupport.h"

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
                // TINYINT, SHORT and LONG are compared with their bound twins, which run the same rule.
                const RetypedCTypeMetadata bulkTarget(binding.Target(), static_cast<TDWType>(cType));
                const Orlek::Support::Fake::ScopedEncodings encodings{ProcessEncodings()};
                AutoPtr<ISqlToCBulkConverter> bulk =
                    Factory().Create(binding.Source(), bulkTarget, m_warnings);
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
