// A point in time with millisecond precision, read and written in the formats AWS uses.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Aws
{
namespace Utils
{
enum class DateFormat
{
    RFC822,      // "Wed, 02 Oct 2002 13:00:00 GMT"
    ISO_8601,    // "2002-10-02T13:00:00Z", fractions and offsets accepted when read
    AutoDetect,  // reading only: either of the above
};

class DateTime
{
public:
    // The epoch (1970-01-01T00:00:00Z).
    DateTime();
    explicit DateTime(int64_t in_millisSinceEpoch);
    // Seconds since the epoch; fractions are truncated to the millisecond.
    explicit DateTime(double in_secondsSinceEpoch);
    explicit DateTime(const std::chrono::system_clock::time_point& in_timePoint);
    DateTime(const std::string& in_text, DateFormat in_format);

    static DateTime Now();

    // False when the text given to the constructor could not be read; such a value is the epoch.
    bool WasParseSuccessful() const { return m_valid; }

    int64_t Millis() const { return m_millis; }
    double SecondsWithMSPrecision() const { return static_cast<double>(m_millis) / 1000.0; }

    std::string ToGmtString(DateFormat in_format) const;
    // Formats with the strftime-style fields %Y %m %d %H %M %S (and %%), always in UTC.
    std::string ToGmtString(const char* in_format) const;

    bool operator==(const DateTime& in_other) const { return m_millis == in_other.m_millis; }
    bool operator!=(const DateTime& in_other) const { return m_millis != in_other.m_millis; }
    bool operator<(const DateTime& in_other) const { return m_millis < in_other.m_millis; }
    bool operator>(const DateTime& in_other) const { return m_millis > in_other.m_millis; }
    bool operator<=(const DateTime& in_other) const { return m_millis <= in_other.m_millis; }
    bool operator>=(const DateTime& in_other) const { return m_millis >= in_other.m_millis; }

private:
    int64_t m_millis;
    bool m_valid;
};
}  // namespace Utils
}  // namespace Aws
