/*
 * Turns INI-style text into a map from profile names to their properties. ReadProfileFile loads a
 * whole file and passes it to ParseProfileText, which works line by line and carries two pieces of
 * state: the profile being filled and whether the last property opened a nested block. Lines that
 * do not fit are skipped without an error, and a header that names no profile also drops the
 * properties under it.
 */
#include "AwsCore/Auth/ProfileFileReader.h"

#include <fstream>
#include <sstream>

namespace Aws
{
namespace Auth
{
namespace
{

bool IsBlank(char in_c)
{
    return in_c == ' ' || in_c == '\t' || in_c == '\r' || in_c == '\n' || in_c == '\f' || in_c == '\v';
}

std::string Trim(const std::string& in_text)
{
    size_t begin = 0;
    size_t end = in_text.size();
    while (begin < end && IsBlank(in_text[begin]))
    {
        ++begin;
    }
    while (end > begin && IsBlank(in_text[end - 1]))
    {
        --end;
    }
    return in_text.substr(begin, end - begin);
}

// Changes only A to Z, so the result does not depend on the locale.
std::string ToLowerAscii(std::string in_text)
{
    for (char& c : in_text)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return in_text;
}

// A value may end in a comment that starts with " #" or " ;".
std::string StripInlineComment(const std::string& in_value)
{
    // Starts at 1 because a marker needs a blank before it: "abc #x" is cut to "abc ", while
    // "abc#x" stays whole. The caller passes the text untrimmed, so in "key = #x" the blank after
    // "=" counts and the value is empty.
    for (size_t i = 1; i < in_value.size(); ++i)
    {
        if ((in_value[i] == '#' || in_value[i] == ';') && IsBlank(in_value[i - 1]))
        {
            return in_value.substr(0, i);
        }
    }
    return in_value;
}

// Returns the profile a section header names, or "" when the section is not a profile.
std::string ProfileNameOfHeader(const std::string& in_header, ProfileFileKind in_kind)
{
    const std::string name = Trim(in_header);
    if (in_kind == ProfileFileKind::Credentials)
    {
        return name;
    }
    static const std::string s_prefix = "profile";
    // In a config file "[profile dev]" and "[dev]" both give "dev". "[profiles]" is a plain name
    // because no blank follows the prefix, and "[other dev]" gives "" because of its blank.
    if (name.compare(0, s_prefix.size(), s_prefix) == 0 && name.size() > s_prefix.size() &&
        IsBlank(name[s_prefix.size()]))
    {
        return Trim(name.substr(s_prefix.size()));
    }
    for (char c : name)
    {
        if (IsBlank(c))
        {
            return std::string();
        }
    }
    return name;
}

}  // namespace

ProfileMap ParseProfileText(const std::string& in_text, ProfileFileKind in_kind)
{
    ProfileMap profiles;
    ProfileProperties* current = nullptr;
    // A property with an empty value opens nested, indented lines ("s3 =");
    // those belong to the property and are not profile keys.
    bool inNestedProperty = false;

    std::istringstream lines(in_text);
    std::string line;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';')
        {
            continue;
        }
        if (trimmed[0] == '[')
        {
            inNestedProperty = false;
            const size_t close = trimmed.find(']');
            if (close == std::string::npos)
            {
                // Without this, the lines under a broken header would be written into the profile
                // before it.
                current = nullptr;
                continue;
            }
            const std::string name = ProfileNameOfHeader(trimmed.substr(1, close - 1), in_kind);
            // A repeated header finds the existing entry, so later properties add to or overwrite
            // earlier ones. Entries are added only here, where the pointer is replaced too, so an
            // insertion cannot leave an outdated pointer in use.
            current = name.empty() ? nullptr : &profiles[name];
            continue;
        }
        if (!current)
        {
            continue;
        }
        // Looks at the raw line because the trimmed one has lost its indentation. The first
        // character exists, as empty lines were skipped above.
        const bool indented = IsBlank(line[0]);
        if (indented && inNestedProperty)
        {
            continue;
        }
        const size_t equals = trimmed.find('=');
        if (equals == std::string::npos)
        {
            continue;
        }
        const std::string key = ToLowerAscii(Trim(trimmed.substr(0, equals)));
        if (key.empty())
        {
            continue;
        }
        const std::string value = Trim(StripInlineComment(trimmed.substr(equals + 1)));
        // After "s3 =" an indented "a = 1" is skipped. An unindented "region = x" clears the flag,
        // and indented lines after it are read as keys of the profile.
        inNestedProperty = value.empty();
        (*current)[key] = value;
    }
    return profiles;
}

bool ReadProfileFile(const std::string& in_path, ProfileFileKind in_kind, ProfileMap& out_profiles)
{
    // Cleared before the checks so that a false return leaves an empty map and not profiles from
    // an earlier read.
    out_profiles.clear();
    if (in_path.empty())
    {
        return false;
    }
    std::ifstream file(in_path, std::ios::in | std::ios::binary);
    if (!file)
    {
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    out_profiles = ParseProfileText(text.str(), in_kind);
    return true;
}

}  // namespace Auth
}  // namespace Aws
