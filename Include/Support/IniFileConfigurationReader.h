#pragma once

#include "Support/Variant.h"
#include "Support/orlek_wstring.h"

#include <map>

namespace Orlek
{
namespace Support
{
class TextFile;

// Keys of one section, ordered without regard to case.
typedef std::map<orlek_wstring, Variant, orlek_wstring::CaseInsensitiveComparator> ConfigurationMap;

// Finds an ini file, parses it and returns the keys of one section as text.
class IniFileConfigurationReader
{
public:
    // With in_isKeyCaseSensitive false every key is stored in upper case.
    explicit IniFileConfigurationReader(bool in_isKeyCaseSensitive);

    virtual ~IniFileConfigurationReader() {}

    // False when no candidate file could be opened (the map is untouched).
    // A null section means the keys before any section header. A malformed
    // line throws "IniParseError" with the file name and the line number.
    bool LoadConfiguration(ConfigurationMap& io_map, const orlek_wstring& in_directory,
                           const orlek_wstring& in_fileName, const orlek_wstring& in_section);

    // The first candidate that opens, owned by the caller, or null. The
    // directory may be "$HOME" or "$ETC"; the home directory is the last resort.
    static TextFile* OpenIniFile(const orlek_wstring& in_directory, const orlek_wstring& in_fileName);

private:
    bool m_isKeyCaseSensitive;
};

// The front end through which other layers read one section into a map.
class ConfigurationReader
{
public:
    explicit ConfigurationReader(bool in_isKeyCaseSensitive) : m_isKeyCaseSensitive(in_isKeyCaseSensitive) {}

    virtual ~ConfigurationReader() {}

    void LoadConfiguration(ConfigurationMap& io_map, const orlek_wstring& in_directory,
                           const orlek_wstring& in_fileName,
                           const orlek_wstring& in_section = orlek_wstring());

private:
    bool m_isKeyCaseSensitive;
};
}  // namespace Support
}  // namespace Orlek
