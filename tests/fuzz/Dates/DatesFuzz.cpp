// Fuzzes date text: a date read in either format is written back and read again
// as the same instant (to the second the writer keeps), and automatic
// detection agrees with the format that reads the text.
#include "AwsCore/Utils/DateTime.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>

using Aws::Utils::DateFormat;
using Aws::Utils::DateTime;
using Orlek::Fuzz::Shown;

namespace
{
// 0000-01-01T00:00:00Z and 10000-01-01T00:00:00Z: the years the formats hold.
const std::int64_t FIRST_WRITABLE_MILLIS = -62167219200000LL;
const std::int64_t END_OF_WRITABLE_MILLIS = 253402300800000LL;

std::int64_t WholeSeconds(std::int64_t in_millis)
{
    const std::int64_t rest = ((in_millis % 1000) + 1000) % 1000;
    return in_millis - rest;
}

void CheckRoundTrip(const DateTime& in_date, const std::string& in_text, DateFormat in_format)
{
    if (in_date.Millis() < FIRST_WRITABLE_MILLIS || in_date.Millis() >= END_OF_WRITABLE_MILLIS)
    {
        return;
    }
    const std::string written = in_date.ToGmtString(in_format);
    const DateTime reread(written, in_format);
    FUZZ_CHECK(reread.WasParseSuccessful() && reread.Millis() == WholeSeconds(in_date.Millis()),
               "\"%s\" (%lld ms) wrote \"%s\", read as %lld ms", Shown(in_text).c_str(),
               static_cast<long long>(in_date.Millis()), written.c_str(), static_cast<long long>(reread.Millis()));
}

void CheckEpochSeconds(const std::uint8_t* in_data, std::size_t in_size)
{
    if (sizeof(double) != in_size)
    {
        return;
    }
    double seconds = 0;
    std::memcpy(&seconds, in_data, sizeof(double));
    const DateTime date(seconds);
    // Any instant, also beyond the writable years, writes within its buffer.
    (void)date.ToGmtString(DateFormat::ISO_8601);
    (void)date.ToGmtString(DateFormat::RFC822);
    (void)date.ToGmtString("%Y-%m-%d %H:%M:%S");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::string text = Orlek::Fuzz::Text(in_data, in_size);
    const DateTime iso(text, DateFormat::ISO_8601);
    const DateTime rfc(text, DateFormat::RFC822);
    const DateTime detected(text, DateFormat::AutoDetect);
    FUZZ_CHECK(detected.WasParseSuccessful() == (iso.WasParseSuccessful() || rfc.WasParseSuccessful()),
               "detection disagrees on \"%s\"", Shown(text).c_str());
    if (iso.WasParseSuccessful())
    {
        FUZZ_CHECK(detected.Millis() == iso.Millis(), "\"%s\"", Shown(text).c_str());
        CheckRoundTrip(iso, text, DateFormat::ISO_8601);
    }
    else if (rfc.WasParseSuccessful())
    {
        FUZZ_CHECK(detected.Millis() == rfc.Millis(), "\"%s\"", Shown(text).c_str());
    }
    if (rfc.WasParseSuccessful())
    {
        CheckRoundTrip(rfc, text, DateFormat::RFC822);
    }
    CheckEpochSeconds(in_data, in_size);
    return 0;
}
