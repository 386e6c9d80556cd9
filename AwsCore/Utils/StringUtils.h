// Text helpers that behave the same under every process locale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Aws
{
namespace Utils
{
class StringUtils
{
public:
    // Percent-encodes every byte except letters, digits and "-_.~", with upper-case hex digits.
    // The string forms read the whole string, NUL bytes included.
    static std::string URLEncode(const std::string& in_text);
    static std::string URLEncode(const char* in_text);
    // Decodes "%XX" sequences; a malformed sequence is kept as it stands.
    static std::string URLDecode(const std::string& in_text);
    static std::string URLDecode(const char* in_text);

    // The pieces between the separators; empty pieces are dropped.
    static std::vector<std::string> Split(const std::string& in_text, char in_separator);

    static std::string LTrim(const char* in_text);
    static std::string RTrim(const char* in_text);
    static std::string Trim(const char* in_text);
    static std::string ToLower(const char* in_text);
    // By length: a NUL inside the text is kept.
    static std::string ToLower(const std::string& in_text);
    static std::string ToUpper(const char* in_text);
    static bool CaselessCompare(const char* in_left, const char* in_right);
    static void Replace(std::string& io_text, const char* in_search, const char* in_replace);

    // Strict decimal conversions; false when the text is not a number of the type.
    static bool TryParseInt64(const std::string& in_text, int64_t& out_value);
    static bool TryParseDouble(const std::string& in_text, double& out_value);
    // Lenient conversions: 0 when the text is not a number.
    static int64_t ConvertToInt64(const char* in_text);
    static int32_t ConvertToInt32(const char* in_text);
    static double ConvertToDouble(const char* in_text);
};
}  // namespace Utils
}  // namespace Aws
