// Fuzzes number text: orlek_strtod and the strict floating-point conversion must
// agree bit for bit with the C library's correctly rounded strtod, the strict
// integer conversion with strtoll, and the fast atod must stay in its text.
#include "fuzz/FuzzSupport.h"
#include "Support/ConversionUtilities.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/Transcoders.h"
#include "Support/orlek_strtod.h"

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace Orlek::Support;
using Orlek::Fuzz::Shown;

namespace
{
locale_t CLocale()
{
    static const locale_t s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return s_locale;
}

bool IsBlank(char in_char)
{
    return ' ' == in_char || ('\t' <= in_char && '\r' >= in_char);
}

// strtod also reads hex numbers and the words of infinity and NaN, which our
// parsers do not: such texts have no reference to compare with.
bool HasDecimalReference(const char* in_text)
{
    const char* pos = in_text;
    while (IsBlank(*pos))
    {
        ++pos;
    }
    if ('+' == *pos || '-' == *pos)
    {
        ++pos;
    }
    const bool isHex = '0' == pos[0] && ('x' == pos[1] || 'X' == pos[1]);
    const bool isWord = nullptr != std::strchr("iInN", *pos) && '\0' != *pos;
    return !isHex && !isWord;
}

bool SameBits(double in_a, double in_b)
{
    return 0 == std::memcmp(&in_a, &in_b, sizeof(double));
}

void CheckOrlekStrtod(const std::string& in_text)
{
    if (!HasDecimalReference(in_text.c_str()))
    {
        return;
    }
    char* referenceEnd = nullptr;
    const double reference = strtod_l(in_text.c_str(), &referenceEnd, CLocale());
    char* end = nullptr;
    const double value = orlek_strtod(in_text.c_str(), &end);
    FUZZ_CHECK(SameBits(reference, value) && referenceEnd == end, "\"%s\": %.17g (end %td), strtod %.17g (end %td)",
               Shown(in_text).c_str(), value, end - in_text.c_str(), reference, referenceEnd - in_text.c_str());

    // The strict conversion reads the whole text or refuses it.
    ConversionUtilities::s_UseStdlibStrtod = true;
    bool refused = false;
    double converted = 0.0;
    try
    {
        converted = NumberConverter::ConvertStringToType<double>(in_text.data(), in_text.size(), true);
    }
    catch (const ErrorException&)
    {
        refused = true;
    }
    const bool isWhole = referenceEnd == in_text.c_str() + in_text.size() && referenceEnd != in_text.c_str();
    FUZZ_CHECK(refused != isWhole, "\"%s\" %s", Shown(in_text).c_str(), refused ? "refused" : "accepted");
    FUZZ_CHECK(refused || SameBits(reference, converted), "\"%s\": %.17g, strtod %.17g", Shown(in_text).c_str(),
               converted, reference);
}

void CheckAtod(const std::string& in_text)
{
    const std::int32_t available = static_cast<std::int32_t>(std::min<std::size_t>(in_text.size(), 2000));
    std::int32_t length = available;
    const double value = atod(in_text.data(), &length);
    FUZZ_CHECK(length >= -1 && length <= available, "atod consumed %d of %d", length, available);
    (void)value;
}

bool IsIntegerText(const std::string& in_text)
{
    std::size_t start = ('+' == in_text[0] || '-' == in_text[0]) ? 1 : 0;
    if (start == in_text.size())
    {
        return false;
    }
    for (std::size_t i = start; i < in_text.size(); ++i)
    {
        if (in_text[i] < '0' || in_text[i] > '9')
        {
            return false;
        }
    }
    return true;
}

void CheckInt64(const std::string& in_text)
{
    if (in_text.empty())
    {
        return;
    }
    errno = 0;
    const long long reference = std::strtoll(in_text.c_str(), nullptr, 10);
    const bool inRange = 0 == errno;
    bool refused = false;
    long long value = 0;
    try
    {
        value = NumberConverter::ConvertStringToInt64(in_text.data(), in_text.size(), true);
    }
    catch (const ErrorException&)
    {
        refused = true;
    }
    const bool valid = IsIntegerText(in_text) && inRange;
    FUZZ_CHECK(refused != valid, "\"%s\" %s", Shown(in_text).c_str(), refused ? "refused" : "accepted");
    FUZZ_CHECK(refused || value == reference, "\"%s\": %lld, strtoll %lld", Shown(in_text).c_str(), value,
               reference);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    // The C parsers read up to the first NUL.
    const std::string text = Orlek::Fuzz::Text(in_data, in_size).c_str();
    CheckOrlekStrtod(text);
    CheckAtod(text);
    CheckInt64(text);
    return 0;
}
