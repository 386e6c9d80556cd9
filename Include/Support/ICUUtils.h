#pragma once

#include "Support/EncodingType.h"

#include <map>
#include <string>

namespace Orlek
{
namespace Support
{

// Maps encoding names from settings and from ICU to EncodingType values.
class ICUUtils
{
public:
    typedef std::map<std::string, EncodingType> EncodingNameMap;

    // The ICU converter names, indexed by EncodingType (0..ENC_MAX).
    static const char* const s_encodings[ENC_MAX + 1];

    // The converter name of an encoding; aborts outside 0..ENC_MAX.
    static const char* GetEncoding(EncodingType in_encType);

    // Builds the upper-case name map (153 entries).
    static EncodingNameMap InitializeEncodingMap();

    // The process-wide name map, built on first use.
    static const EncodingNameMap& GetEncodingNameToEnumMap();

    // The map's value for the upper-cased name, or ENC_INVALID.
    static EncodingType GetEncodingEnum_Internal(const std::string& in_name);

    // The value of a name or of one of its ICU aliases; throws
    // "EncodingNotRecog" when nothing matches.
    static EncodingType GetEncodingEnum(const std::string& in_name);

    // The value of ICU's default converter name.
    static EncodingType GetDefaultAnsiEncoding();
};

}  // namespace Support
}  // namespace Orlek
