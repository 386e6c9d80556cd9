// The records, structures and runs the interval bulk tests share.
#include "IntervalBulkTestSupport.h"

#include <sqlext.h>

namespace BulkTest
{

namespace
{

// Picks which member of the result to read. A 01S07 concerns lost fraction digits and gives "up"
// or "down"; other states concern the overflow, where a result that is neither too large nor too
// small reads "invalid".
std::string Direction(const Orlek::Support::Fake::PostedResult& in_post)
{
    if ("01S07" == in_post.state)
    {
        return TCFT_ROUNDED_UP == in_post.fraction ? "up" : "down";
    }
    switch (in_post.overflow)
    {
        case TCO_TOO_LARGE:
            return "large";
        case TCO_TOO_SMALL:
            return "small";
        default:
            return "invalid";
    }
}

}  // namespace

// Widens ASCII text to little-endian units of in_unit bytes, so "5" becomes 35 00 with 2 and 35 00
// 00 00 with 4. Embedded nulls are widened as well, which lets callers include the terminator.
// in_unit must be at least 1, or the subtraction wraps.
std::string Widened(const std::string& in_text, std::size_t in_unit)
{
    std::string wide;
    for (char c : in_text)
    {
        wide += c;
        wide += std::string(in_unit - 1, '\0');
    }
    return wide;
}

IntervalBinding Interval(std::int16_t in_sqlType, std::int16_t in_cType, std::int64_t in_room,
                         std::int64_t in_targetLeading)
{
    return IntervalBinding{in_sqlType, 2, 6, in_cType, in_room, in_targetLeading, 0, 0};
}

IntervalBinding Numeric(std::int16_t in_sqlType, std::int16_t in_precision, std::int16_t in_scale)
{
    // 19 is the size of SQL_NUMERIC_STRUCT, and -1 keeps Bind from setting a leading precision on
    // the target.
    return IntervalBinding{in_sqlType, 2, 3, SQL_C_NUMERIC, 19, -1, in_precision, in_scale};
}

IntervalBinding Text(std::int16_t in_sqlType, std::int16_t in_cType, std::int64_t in_room,
                     std::int16_t in_sourceFraction)
{
    return IntervalBinding{in_sqlType, 2, in_sourceFraction, in_cType, in_room, -1, 0, 0};
}

std::unique_ptr<Binding> IntervalBulkFixture::Bind(const IntervalBinding& in_binding,
                                                   const ProcessEncodings& in_encodings)
{
    std::unique_ptr<Binding> binding(
        new Binding(in_binding.sqlType, in_binding.cType, in_binding.room, in_encodings));
    binding->Source().SetLengthOrIntervalPrecision(in_binding.sourceLeading);
    binding->Source().SetPrecision(in_binding.sourceFraction);
    // A negative value leaves the target's own leading precision alone; 0 is a real setting and is
    // passed on.
    if (in_binding.targetLeading >= 0)
    {
        binding->Target().SetLengthOrIntervalPrecision(static_cast<std::uint64_t>(in_binding.targetLeading));
    }
    // A numeric target gets its precision and scale even when both are 0; other targets only when
    // a precision was given.
    if (SQL_C_NUMERIC == in_binding.cType || 0 != in_binding.targetPrecision)
    {
        binding->Target().SetPrecision(in_binding.targetPrecision);
        binding->Target().SetScale(in_binding.targetScale);
    }
    return binding;
}

TargetArray IntervalBulkFixture::Run(Binding& io_binding, const FakeBulkColumn& in_column,
                                     std::int64_t in_targetLength)
{
    m_listener.m_rowNumber = 1;
    // Clearing here means that Posts afterwards describes the latest run alone.
    m_listener.m_posted.clear();
    // The array is sized by the binding, not by in_targetLength, so tests can pass a misleading
    // length without shrinking the real buffer.
    TargetArray array(static_cast<std::size_t>(in_column.GetRowCount()), io_binding.ElementSize());
    AutoPtr<ISqlToCBulkConverter> converter = io_binding.CreateBulk(Factory());
    EXPECT_FALSE(converter.IsNull());
    if (!converter.IsNull())
    {
        EXPECT_EQ(in_column.GetRowCount(),
                  array.Convert(*converter, in_column.Fixed(), in_targetLength, m_listener));
    }
    return array;
}

void IntervalBulkFixture::Check(const IntervalCase& in_case, const ProcessEncodings& in_encodings)
{
    SCOPED_TRACE(in_case.what);
    std::unique_ptr<Binding> binding = Bind(in_case.binding, in_encodings);
    FakeBulkColumn column;
    column.AddBytes(in_case.record.data(), in_case.record.size(),
                    static_cast<std::int64_t>(in_case.record.size()));
    const TargetArray array = Run(*binding, column, binding->ElementSize());
    // Empty expected bytes mean that nothing may be written. Otherwise only as many bytes as
    // expected are compared, and the rest of the element goes unchecked.
    if (in_case.bytes.empty())
    {
        EXPECT_TRUE(array.IsUntouched(0));
    }
    else
    {
        EXPECT_EQ(in_case.bytes, array.Element(0, in_case.bytes.size()));
    }
    EXPECT_EQ(in_case.slot, array.Slot(0));
    EXPECT_EQ(in_case.posts, Posts());
}

void IntervalBulkFixture::CheckAll(const std::vector<IntervalCase>& in_cases,
                                   const ProcessEncodings& in_encodings)
{
    for (const IntervalCase& c : in_cases)
    {
        Check(c, in_encodings);
    }
}

// Joins the posts in order, for example "22003 small, 22015 large", or "3 22003 small" with rows.
// An empty string means that nothing was posted.
std::string IntervalBulkFixture::Posts(bool in_withRows) const
{
    std::string posts;
    for (const auto& posted : m_listener.m_posted)
    {
        posts += posts.empty() ? "" : ", ";
        posts += in_withRows ? std::to_string(posted.row) + " " : "";
        posts += posted.result.state + " " + Direction(posted.result);
    }
    return posts;
}

}  // namespace BulkTest
