// What the tests of the number, BIT, binary and date-time bulk rows share: source values as a data source
// holds them in a segment, converters taken from the bulk table's cells, and the rows' outcomes.
#pragma once

#include "BulkTestSupport.h"

#include "Bulk/SqlToCBulkBuilders.h"
#include "Support/ConversionUtilities.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace BulkTest
{

// The bytes of a fixed-size record.
template <typename T>
std::string RecordBytes(const T& in_value)
{
    return std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value));
}

inline std::string ExactBytes(const char* in_decimalText)
{
    return RecordBytes(Orlek::Support::TDWExactNumericType(in_decimalText, std::strlen(in_decimalText), true));
}

inline Orlek::Support::TDWTime MakeTime(std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second,
                                        std::uint32_t in_fraction)
{
    Orlek::Support::TDWTime time;
    time.Hour = in_hour;
    time.Minute = in_minute;
    time.Second = in_second;
    time.Fraction = in_fraction;
    return time;
}

inline Orlek::Support::TDWTimestamp MakeTimestamp(std::int16_t in_year, std::uint16_t in_month,
                                                  std::uint16_t in_day, const Orlek::Support::TDWTime& in_time)
{
    Orlek::Support::TDWTimestamp value;
    value.Year = in_year;
    value.Month = in_month;
    value.Day = in_day;
    value.Hour = in_time.Hour;
    value.Minute = in_time.Minute;
    value.Second = in_time.Second;
    value.Fraction = in_time.Fraction;
    return value;
}

// What one row of a segment gave: its posts ("22003 large", "01S07 down"…,
// joined by commas), their states alone, its slot and its element's bytes.
struct RowOutcome
{
    std::string posts;
    std::string states;
    std::int64_t slot;
    std::string bytes;
};

std::string DescribePost(const Orlek::Support::Fake::PostedResult& in_post);

// A connection's bulk table, with the process switches the text rules read
// restored after each test, and the local time zone fixed during it.
class NumberBulkTest : public ConnectionFixture
{
protected:
    NumberBulkTest();
    ~NumberBulkTest() override;

    // The converter of cell [in_sqlType][in_cType] for the binding's metadata,
    // also for the C types no binding names (TDW_C_TINYINT, _SHORT, _LONG).
    AutoPtr<ISqlToCBulkConverter> CellConverter(int in_sqlType, int in_cType, Binding& io_binding);
    // Through the connection's factory, as the cursor asks.
    AutoPtr<ISqlToCBulkConverter> Converter(Binding& io_binding);

    // Converts the column into an array of in_stride-byte elements (no array
    // when in_hasBuffer is false), the call's target length in_targetLength.
    std::vector<RowOutcome> Run(ISqlToCBulkConverter& io_converter, const FakeBulkColumn& in_column,
                                std::int64_t in_targetLength, std::int64_t in_stride, bool in_hasBuffer = true);
    // One value as a one-row column.
    RowOutcome RunOne(ISqlToCBulkConverter& io_converter, const std::string& in_value,
                      std::int64_t in_targetLength, std::int64_t in_stride, bool in_hasBuffer = true);

    Orlek::DSI::SqlToCBulkBuilderTable m_table;

private:
    struct Switches
    {
        bool keepNumstringLeadingZero;
        bool numstringTruncateZero;
        bool padIntervalLeadingField;
        bool keepZeroTimestampFraction;
        bool keepZeroTimeFraction;
    };
    static Switches Read();
    static void Apply(const Switches& in_switches);

    Switches m_saved;
    bool m_hadZone;
    std::string m_savedZone;
};

// The binding of an unsigned integer column.
void MakeUnsigned(Binding& io_binding);

}  // namespace BulkTest
