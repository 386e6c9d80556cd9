// The application's ODBC interval and numeric structures as the bytes a test expects or hands over, and a
// scope that zero-pads interval leading fields.
#pragma once

#include "Support/ConversionUtilities.h"

#include <sql.h>
#include <sqlext.h>
#include <sqltypes.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace Orlek
{
namespace Support
{
namespace Fake
{

template <typename Struct>
std::string StructBytes(const Struct& in_value)
{
    return std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value));
}

// An SQL_INTERVAL_STRUCT with the fields given; the others 0.
inline std::string YearMonthStruct(SQLINTERVAL in_type, bool in_isNegative, SQLUINTEGER in_year,
                                   SQLUINTEGER in_month)
{
    SQL_INTERVAL_STRUCT value;
    std::memset(&value, 0, sizeof(value));
    value.interval_type = in_type;
    value.interval_sign = in_isNegative ? SQL_TRUE : SQL_FALSE;
    value.intval.year_month.year = in_year;
    value.intval.year_month.month = in_month;
    return StructBytes(value);
}

inline std::string DaySecondStruct(SQLINTERVAL in_type, bool in_isNegative, SQLUINTEGER in_day,
                                   SQLUINTEGER in_hour, SQLUINTEGER in_minute, SQLUINTEGER in_second,
                                   SQLUINTEGER in_fraction)
{
    SQL_INTERVAL_STRUCT value;
    std::memset(&value, 0, sizeof(value));
    value.interval_type = in_type;
    value.interval_sign = in_isNegative ? SQL_TRUE : SQL_FALSE;
    value.intval.day_second.day = in_day;
    value.intval.day_second.hour = in_hour;
    value.intval.day_second.minute = in_minute;
    value.intval.day_second.second = in_second;
    value.intval.day_second.fraction = in_fraction;
    return StructBytes(value);
}

// An SQL_NUMERIC_STRUCT: sign 1 is positive, 0 negative; val the magnitude,
// little-endian.
inline std::string NumericStruct(std::uint8_t in_precision, std::int8_t in_scale, std::uint8_t in_sign,
                                 std::uint64_t in_magnitude)
{
    SQL_NUMERIC_STRUCT value;
    std::memset(&value, 0, sizeof(value));
    value.precision = in_precision;
    value.scale = in_scale;
    value.sign = in_sign;
    for (std::size_t byte = 0; byte < sizeof(in_magnitude); ++byte)
    {
        value.val[byte] = static_cast<SQLCHAR>(in_magnitude >> (8 * byte));
    }
    return StructBytes(value);
}

// Zero-pads interval leading fields to their precision while it lives.
class ScopedIntervalPadding
{
public:
    ScopedIntervalPadding() : m_saved(ConversionUtilities::s_padIntervalLeadingField)
    {
        ConversionUtilities::s_padIntervalLeadingField = true;
    }
    ~ScopedIntervalPadding() { ConversionUtilities::s_padIntervalLeadingField = m_saved; }

    ScopedIntervalPadding(const ScopedIntervalPadding&) = delete;
    ScopedIntervalPadding& operator=(const ScopedIntervalPadding&) = delete;

private:
    bool m_saved;
};

}  // namespace Fake
}  // namespace Support
}  // namespace Orlek
