/*
 * Translates between encoding names and EncodingType values. A name is upper-cased and looked up
 * in a map that is built once from s_encodings and a short list of extra spellings. When that
 * misses, GetEncodingEnum asks ICU for the aliases of the name and looks them up in the same map,
 * taking the first that is known. GetEncodingEnum_Internal reports a miss as ENC_INVALID, while
 * GetEncodingEnum throws instead.
 */
#include "Support/ICUUtils.h"

#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <unicode/ucnv.h>

#include <cctype>

namespace Orlek
{
namespace Support
{
namespace
{
std::string ToUpperAscii(const std::string& in_name)
{
    std::string upper(in_name);
    for (char& c : upper)
    {
        // toupper is undefined for negative values, so a char above 127 has to pass through
        // unsigned char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

[[noreturn]] void ThrowEncodingNotRecognized()
{
    ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("EncodingNotRecog"), -1, -1));
}
}  // namespace

const char* ICUUtils::GetEncoding(EncodingType in_encType)
{
    if (!(ENC_MAX >= in_encType))
    {
        orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "ENC_MAX >= in_encType");
    }
    if (!(0 <= in_encType))
    {
        orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "0 <= in_encType");
    }
    return s_encodings[in_encType];
}

ICUUtils::EncodingNameMap ICUUtils::InitializeEncodingMap()
{
    EncodingNameMap map;
    // ENC_MAX is itself a valid index, so s_encodings needs ENC_MAX + 1 entries.
    for (std::int32_t value = 0; value <= ENC_MAX; ++value)
    {
        map[ToUpperAscii(s_encodings[value])] = static_cast<EncodingType>(value);
    }
    static const struct
    {
        const char* m_name;
        std::int32_t m_value;
    } s_extraNames[] = {{"ISO-2022-JP-1", 17}, {"JIS_ENCODING", 17}, {"SHIFT-JIS", 18},
                        {"ISO-646-IRV", 20},   {"ISO-2022-KR", 22},  {"ISO-2022-JP", 24},
                        {"ISO-2022-JP-2", 25}, {"TIS-620", 90},      {"WINDOWS-949", 111},
                        {"IBM-1363", 112},     {"WINDOWS-936", 113}, {"WINDOWS-950", 115}};
    for (const auto& extra : s_extraNames)
    {
        // These names skip ToUpperAscii, so they must be listed in upper case or no lookup will
        // reach them. "Shift-Jis" is folded to "SHIFT-JIS" and yields 18. An extra name equal to a
        // table name replaces its value.
        map[extra.m_name] = static_cast<EncodingType>(extra.m_value);
    }
    return map;
}

const ICUUtils::EncodingNameMap& ICUUtils::GetEncodingNameToEnumMap()
{
    // The map is built on the first call, and the language makes concurrent first calls wait for
    // it.
    static const EncodingNameMap s_encodingNameToEnumMap = InitializeEncodingMap();
    return s_encodingNameToEnumMap;
}

EncodingType ICUUtils::GetEncodingEnum_Internal(const std::string& in_name)
{
    const EncodingNameMap& map = GetEncodingNameToEnumMap();
    const EncodingNameMap::const_iterator found = map.find(ToUpperAscii(in_name));
    if (map.end() == found)
    {
        ORLEK_TRACE(2, "Invalid converter name: %s", in_name.c_str());
        return ENC_INVALID;
    }
    return found->second;
}

EncodingType ICUUtils::GetEncodingEnum(const std::string& in_name)
{
    const EncodingType direct = GetEncodingEnum_Internal(in_name);
    if (ENC_INVALID != direct)
    {
        return direct;
    }
    if (in_name.empty())
    {
        ThrowEncodingNotRecognized();
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::uint16_t count = ucnv_countAliases(in_name.c_str(), &status);
    if (U_FAILURE(status))
    {
        ThrowEncodingNotRecognized();
    }
    for (std::uint16_t i = 0; i < count; ++i)
    {
        // ICU functions do nothing when status already holds a failure, so without this reset one
        // bad alias would spoil the ones after it.
        status = U_ZERO_ERROR;
        const char* alias = ucnv_getAlias(in_name.c_str(), i, &status);
        if (U_FAILURE(status) || nullptr == alias)
        {
            continue;
        }
        const EncodingType value = GetEncodingEnum_Internal(alias);
        if (ENC_INVALID != value)
        {
            ORLEK_TRACE(2, "Found alias \"%s\"/%s", alias, GetEncoding(value));
            return value;
        }
    }
    ThrowEncodingNotRecognized();
}

EncodingType ICUUtils::GetDefaultAnsiEncoding()
{
    const char* name = ucnv_getDefaultName();
    // A std::string must not be built from null, so a null name is passed on as an empty one.
    return GetEncodingEnum(nullptr != name ? name : "");
}

}  // namespace Support
}  // namespace Orlek
