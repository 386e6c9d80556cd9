// Fuzzes the JSON reader: a document it reads writes text that reads back to
// the same text, and a number reads as the correctly rounded double of its
// text (the C library's strtod), zeros and negative zero included.
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "fuzz/FuzzSupport.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>

using Aws::Utils::Json::JsonValue;
using Orlek::Fuzz::Shown;

namespace
{
double CStrtod(const std::string& in_text)
{
    static const locale_t s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(in_text.c_str(), nullptr, s_locale);
}

bool IsJsonNumber(const std::string& in_text)
{
    static const std::regex s_number("-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?");
    return in_text.size() < 400 && std::regex_match(in_text, s_number);
}

void CheckRoundTrip(const std::string& in_text)
{
    const JsonValue first(in_text);
    if (!first.WasParseSuccessful())
    {
        return;
    }
    const std::string written = first.View().WriteCompact();
    const JsonValue second(written);
    FUZZ_CHECK(second.WasParseSuccessful(), "\"%s\" wrote \"%s\", which is refused: %s", Shown(in_text).c_str(),
               Shown(written).c_str(), second.GetErrorMessage().c_str());
    const std::string rewritten = second.View().WriteCompact();
    FUZZ_CHECK(written == rewritten, "\"%s\" wrote \"%s\", then \"%s\"", Shown(in_text).c_str(),
               Shown(written).c_str(), Shown(rewritten).c_str());
}

void CheckNumber(const std::string& in_text)
{
    if (!IsJsonNumber(in_text))
    {
        return;
    }
    const double expected = CStrtod(in_text);
    const JsonValue value("[" + in_text + "]");
    if (!value.WasParseSuccessful())
    {
        // Only a number beyond the doubles may be refused.
        FUZZ_CHECK(std::isinf(expected), "%s refused: %s", in_text.c_str(), value.GetErrorMessage().c_str());
        return;
    }
    const double read = value.View().AsArray()[0].AsDouble();
    FUZZ_CHECK(0 == std::memcmp(&read, &expected, sizeof(double)), "%s read as %.17g, not %.17g", in_text.c_str(),
               read, expected);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::string text = Orlek::Fuzz::Text(in_data, in_size);
    CheckRoundTrip(text);
    CheckNumber(text);
    return 0;
}
