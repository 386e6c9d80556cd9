// Fuzzes the interval literal parser: a record it reports is in range, its value
// is text of the input, and a parser that parsed other texts before gives the
// same answer as a new one.
#include "fuzz/FuzzSupport.h"
#include "Support/IntervalParser.h"

using namespace Orlek::Support;
using Orlek::Fuzz::Shown;

namespace
{
IntervalParser& ReusedParser()
{
    static IntervalParser s_parser;
    return s_parser;
}

bool SameRecord(const IntervalData& in_a, const IntervalData& in_b)
{
    return in_a.m_type == in_b.m_type && in_a.m_value == in_b.m_value && in_a.m_isNegative == in_b.m_isNegative &&
           in_a.m_leadingPrecision == in_b.m_leadingPrecision &&
           in_a.m_fractionalPrecision == in_b.m_fractionalPrecision &&
           in_a.m_isLeadingPrecisionSpecified == in_b.m_isLeadingPrecisionSpecified &&
           in_a.m_isFractionalPrecisionSpecified == in_b.m_isFractionalPrecisionSpecified;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    // The parser reads a C string: the text ends at its first NUL.
    const std::string text = Orlek::Fuzz::Text(in_data, in_size).c_str();

    IntervalData fresh;
    IntervalParser parser;
    const bool parsed = parser.Parse(text.c_str(), fresh);

    IntervalData reused;
    const bool parsedAgain = ReusedParser().Parse(text.c_str(), reused);
    FUZZ_CHECK(parsed == parsedAgain && (!parsed || SameRecord(fresh, reused)),
               "a reused parser answers differently for \"%s\"", Shown(text).c_str());

    if (parsed && INTERVAL_NONE != fresh.m_type)
    {
        FUZZ_CHECK(fresh.m_type >= INTERVAL_MONTH && fresh.m_type <= INTERVAL_MINUTE_TO_SECOND, "kind %d",
                   fresh.m_type);
        FUZZ_CHECK(std::string::npos != text.find(fresh.m_value), "value \"%s\" is not in \"%s\"",
                   Shown(fresh.m_value).c_str(), Shown(text).c_str());
        FUZZ_CHECK(fresh.m_leadingPrecision >= 0 && fresh.m_fractionalPrecision >= 0,
                   "negative precision in \"%s\"", Shown(text).c_str());
    }
    return 0;
}
