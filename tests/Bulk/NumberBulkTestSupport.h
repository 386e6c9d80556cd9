// What the tests of the number, BIT, binary and date-time bulk rows share: source values as a data source
// holds them in a segment, converters taken from the bulk table's cells, and the rows' outcomes.
#pragma once

#include "BulkTestSupport.h"

#include "fakes/Conversion/DateTimeValues.h"

#include "Bulk/SqlToCBulkBuilders.h"
#include "Support/ConversionUtilities.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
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
    return RecordBytes(
        Orlek::Support::TDWExactNumericType(in_decimalText, std::strlen(in_decimalText), true));
}

// Bytes given one by one.
inline std::string Bytes(std::initializer_list<unsigned char> in_bytes)
{
    return std::string(in_bytes.begin(), in_bytes.end());
}

using Orlek::Support::Fake::MakeTime;
using Orlek::Support::Fake::MakeTimestamp;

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

// in_count bytes no rule wrote.
std::string Untouched(std::size_t in_count);

// The element of a text row starts with the text and its NUL, or, for an
// empty text, was not written at all.
void ExpectTextOrUntouched(const RowOutcome& in_row, const std::string& in_text);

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
                                std::int64_t in_targetLength, std::int64_t in_stride,
                                bool in_hasBuffer = true);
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
