#pragma once

#include "Support/AutoValueMap.h"
#include "Support/ConnectionSetting.h"
#include "Support/Variant.h"
#include "Support/orlek_wstring.h"

#include <map>

namespace Orlek
{
namespace Support
{
// Settings by key; keys are unique without regard to case.
typedef std::map<orlek_wstring, Variant, orlek_wstring::CaseInsensitiveComparator> ConnSettingMap;

// Descriptions of the settings still needed, owned by the map.
typedef AutoValueMap<orlek_wstring, ConnectionSetting, orlek_wstring::CaseInsensitiveComparator>
    ConnSettingResponseMap;

// ASCII texts, so that no static initialiser has to build a string.
constexpr const char DRIVER_STR[] = "DRIVER";
constexpr const char DSN_STR[] = "DSN";
constexpr const char KEYVALUE_SEPARATOR_STR[] = "=";
constexpr const char KEYVALUE_TERMINATOR_STR[] = ";";

// The connection-string format: "KEY=value;" pairs, a value holding special
// characters enclosed in braces with each '}' in it doubled.
class ConnectionSettingParser
{
public:
    // Adds each pair to both maps unless the key is there already: the
    // unescaped value to out_values and the value as written to
    // out_writtenValues. Keys are trimmed and upper-cased. True when the
    // first DRIVER or DSN key is DRIVER. Malformed text (a pair without '=',
    // an empty key, an unclosed '{') throws "InvalidConnStr" with the
    // position of the fault in characters from 1, and no text of the string,
    // which may be a secret's; pairs before the fault stay in the maps.
    static bool ParseConnectionString(const orlek_wstring& in_connectionString, ConnSettingMap& out_values,
                                      ConnSettingMap& out_writtenValues);

    // "KEY=value;" per entry in map order, with DRIVER (or, when
    // in_driverFirst is false, DSN) written first. Values are not quoted.
    static orlek_wstring BuildConnectionString(const ConnSettingMap& in_settings, bool in_driverFirst);

    // The browse-connect result text.
    static orlek_wstring BuildConnectionString(const ConnSettingResponseMap& in_settings);

    // The value in braces, its '}' doubled, when it holds a special character.
    static orlek_wstring FormatAttrValue(const orlek_wstring& in_value);
};
}  // namespace Support
}  // namespace Orlek
