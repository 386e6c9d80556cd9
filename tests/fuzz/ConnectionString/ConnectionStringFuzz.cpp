// Fuzzes the connection-string parser: every value it reads is written back
// with FormatAttrValue and must read again as the same value.
#include "fuzz/FuzzSupport.h"
#include "Support/ConnectionSettingParser.h"
#include "Support/ErrorException.h"

using namespace Orlek::Support;
using Orlek::Fuzz::Shown;

namespace
{
// Parses the input as a connection string, then compares the two maps it fills and sends each
// value through CheckValueRoundTrip. There the value is formatted into a string of one pair and
// parsed again. A refusal is accepted for the raw input but not for that formatted string, and
// values are compared as UTF-8.
orlek_wstring Wide(const std::string& in_text)
{
    return orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), ENC_UTF8);
}

// Null reads as empty, so the round trip does not tell the two apart.
std::string Utf8(const orlek_wstring& in_text)
{
    return in_text.IsNull() ? std::string() : in_text.GetAsAnsiString(ENC_UTF8);
}

void CheckValueRoundTrip(const orlek_wstring& in_value)
{
    const orlek_wstring written = Wide("K=") + ConnectionSettingParser::FormatAttrValue(in_value) + Wide(";");
    ConnSettingMap values;
    ConnSettingMap writtenValues;
    try
    {
        ConnectionSettingParser::ParseConnectionString(written, values, writtenValues);
    }
    catch (const ErrorException&)
    {
        FUZZ_CHECK(false, "formatted value refused: %s", Shown(Utf8(written)).c_str());
    }
    const auto found = values.find(Wide("K"));
    // Exactly one pair may come back: "a;b=c" written without protection would read as two. This
    // also comes before found is dereferenced.
    FUZZ_CHECK(found != values.end() && 1 == values.size(), "%s", Shown(Utf8(written)).c_str());
    FUZZ_CHECK(Utf8(found->second.GetWStringValue()) == Utf8(in_value), "value \"%s\" came back as \"%s\"",
               Shown(Utf8(in_value)).c_str(), Shown(Utf8(found->second.GetWStringValue())).c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    ConnSettingMap values;
    ConnSettingMap writtenValues;
    try
    {
        ConnectionSettingParser::ParseConnectionString(Wide(Orlek::Fuzz::Text(in_data, in_size)), values,
                                                       writtenValues);
    }
    catch (const ErrorException&)
    {
        // Refused text; the pairs before the fault are checked all the same.
    }
    FUZZ_CHECK(values.size() == writtenValues.size(), "maps differ in size");
    for (const auto& entry : values)
    {
        FUZZ_CHECK(!entry.first.IsEmpty(), "empty key");
        // With the sizes equal, finding every key of values here means both maps hold the same
        // keys.
        FUZZ_CHECK(writtenValues.count(entry.first) == 1, "key only in one map");
        CheckValueRoundTrip(entry.second.GetWStringValue());
    }
    return 0;
}
