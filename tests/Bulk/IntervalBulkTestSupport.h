// What the interval bulk tests share: records as a segment holds them, the C structures a row should get,
// and one binding's converter run over one record and what the element, its slot and the posts got.
#pragma once

#include "BulkTestSupport.h"

#include "fakes/Conversion/ApplicationStructs.h"

#include "Support/TDWIntervals.h"

#include <sqltypes.h>

#include <cstdint>
#include <string>
#include <vector>

namespace BulkTest
{

// A record's bytes as they lie in a segment.
template <typename Record>
std::string RecordBytes(const Record& in_record)
{
    return std::string(reinterpret_cast<const char*>(&in_record), sizeof(in_record));
}

using Orlek::Support::Fake::DaySecondStruct;
using Orlek::Support::Fake::NumericStruct;
using Orlek::Support::Fake::YearMonthStruct;

// An integer target's bytes.
template <typename Integer>
std::string IntegerBytes(Integer in_value)
{
    return std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value));
}
// Text widened into code units of in_unit bytes, each character one unit.
std::string Widened(const std::string& in_text, std::size_t in_unit);

// The interval column's side of a binding (leading and fractional precision)
// and the application's (C type, octet length, leading precision, precision and
// scale; a negative leading precision keeps the metadata's default).
struct IntervalBinding
{
    std::int16_t sqlType;
    std::uint64_t sourceLeading;
    std::int16_t sourceFraction;
    std::int16_t cType;
    std::int64_t room;
    std::int64_t targetLeading;
    std::int16_t targetPrecision;
    std::int16_t targetScale;
};

IntervalBinding Interval(std::int16_t in_sqlType, std::int16_t in_cType, std::int64_t in_room = 28,
                         std::int64_t in_targetLeading = 2);
IntervalBinding Numeric(std::int16_t in_sqlType, std::int16_t in_precision, std::int16_t in_scale);
// Text of a column of leading precision 2 and the fractional precision given.
IntervalBinding Text(std::int16_t in_sqlType, std::int16_t in_cType, std::int64_t in_room,
                     std::int16_t in_sourceFraction = 6);

// One row: a record through a binding gives these element bytes ("" when the
// element stays untouched), this slot and these posts ("22015 large", "01S07
// down", ... joined by ", ").
struct IntervalCase
{
    const char* what;
    IntervalBinding binding;
    std::string record;
    std::string bytes;
    std::int64_t slot;
    std::string posts;
};

class IntervalBulkFixture : public ConnectionFixture
{
protected:
    // Makes the binding's metadata under the given encodings.
    std::unique_ptr<Binding> Bind(const IntervalBinding& in_binding,
                                  const ProcessEncodings& in_encodings = ProcessEncodings());
    // Converts the rows of in_column through the binding's bulk converter into
    // elements of the binding's room, as the first rows of a rowset, passing
    // in_targetLength to Convert.
    TargetArray Run(Binding& io_binding, const FakeBulkColumn& in_column, std::int64_t in_targetLength);
    // Runs the case as row 1 and checks element, slot and posts.
    void Check(const IntervalCase& in_case, const ProcessEncodings& in_encodings = ProcessEncodings());
    void CheckAll(const std::vector<IntervalCase>& in_cases,
                  const ProcessEncodings& in_encodings = ProcessEncodings());
    // The posts so far, as the cases spell them, each after its row number when in_withRows.
    std::string Posts(bool in_withRows = false) const;

    RecordingBulkConversionListener m_listener;
};

}  // namespace BulkTest
