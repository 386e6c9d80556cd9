#pragma once

#include <cstdint>
#include <string>

namespace Orlek
{
namespace Support
{

// The interval kind an interval literal names.
enum IntervalType : int32_t
{
    INTERVAL_NONE = -1,
    INTERVAL_MONTH = 0,
    INTERVAL_YEAR = 1,
    INTERVAL_YEAR_TO_MONTH = 2,
    INTERVAL_DAY = 3,
    INTERVAL_HOUR = 4,
    INTERVAL_MINUTE = 5,
    INTERVAL_SECOND = 6,
    INTERVAL_DAY_TO_HOUR = 7,
    INTERVAL_DAY_TO_MINUTE = 8,
    INTERVAL_DAY_TO_SECOND = 9,
    INTERVAL_HOUR_TO_MINUTE = 10,
    INTERVAL_HOUR_TO_SECOND = 11,
    INTERVAL_MINUTE_TO_SECOND = 12
};

// What the interval literal parser recognised in a text.
struct IntervalData
{
    IntervalType m_type = INTERVAL_NONE;

    // The characters between the literal's quotes, unchanged (doubled quotes stay doubled).
    std::string m_value;

    bool m_isNegative = false;
    int32_t m_leadingPrecision = 2;
    int16_t m_fractionalPrecision = 6;
    bool m_isLeadingPrecisionSpecified = false;
    bool m_isFractionalPrecisionSpecified = false;

    void Reset()
    {
        m_type = INTERVAL_NONE;
        m_value.clear();
        m_isNegative = false;
        m_leadingPrecision = 2;
        m_fractionalPrecision = 6;
        m_isLeadingPrecisionSpecified = false;
        m_isFractionalPrecisionSpecified = false;
    }
};

}  // namespace Support
}  // namespace Orlek
