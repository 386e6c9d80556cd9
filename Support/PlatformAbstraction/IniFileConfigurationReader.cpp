/*
 * Loads one section of an INI file into a configuration map. OpenIniFile turns the directory
 * argument into an ordered list of paths and returns the first file that opens. LoadConfiguration
 * then reads it line by line, tracks the current section, and gathers matching keys in a separate
 * map that replaces the caller's map only after the whole file has parsed. A file that cannot be
 * opened gives false, whereas any failure while parsing becomes an IniParseError with the file
 * name and line number.
 */
#include "Support/IniFileConfigurationReader.h"

#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/SupportExceptions.h"
#include "Support/TextFile.h"
#include "Support/Trace.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
namespace
{
const char* const LINE_BLANKS = " \v\n\t\r\f";

void StripBlanks(std::string& io_line)
{
    // A line of blanks alone has no first character to keep, so it is cleared before the substr
    // arithmetic, which needs two real positions.
    const std::size_t first = io_line.find_first_not_of(LINE_BLANKS);
    if (std::string::npos == first)
    {
        io_line.clear();
        return;
    }
    const std::size_t last = io_line.find_last_not_of(LINE_BLANKS);
    io_line = io_line.substr(first, last - first + 1);
}

std::string Utf8(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(ENC_UTF8);
}

// Thrown inside the parse loop; the loop turns every failure into "IniParseError".
struct MalformedLine
{
};

// Returns an open file that the caller owns, or null when it did not open or a ProductException
// was thrown. That lets OpenIniFile move on to its next candidate; other exceptions pass through.
TextFile* TryOpen(const orlek_wstring& in_path)
{
    try
    {
        AutoPtr<TextFile> file(new TextFile(in_path, OPENMODE_READONLY, nullptr, false));
        if (file->IsOpen())
        {
            // Detach gives up ownership; otherwise the AutoPtr would delete the file on return.
            return file.Detach();
        }
    }
    catch (const ProductException& e)
    {
        ORLEK_TRACE(1, "Exception: %s", Utf8(e.ToString()).c_str());
    }
    return nullptr;
}

orlek_wstring HomeCandidate(const orlek_wstring& in_fileName)
{
    const char* home = orlek_getenv("HOME");
    orlek_wstring candidate = (nullptr == home) ? orlek_wstring("") : orlek_wstring(home);
    // "app.ini" with HOME set to "/home/u" gives "/home/u/.app.ini". With HOME unset the result is
    // "/.app.ini".
    return candidate + orlek_wstring("/.") + in_fileName;
}
}  // namespace

IniFileConfigurationReader::IniFileConfigurationReader(bool in_isKeyCaseSensitive)
    : m_isKeyCaseSensitive(in_isKeyCaseSensitive)
{
}

// The order of the candidates is their priority. No directory means the name as given and then the
// home file; "$HOME" and "$ETC" are literal markers with one candidate each; any other directory
// is tried before the home file. The caller owns the result, which is null when none opens.
TextFile* IniFileConfigurationReader::OpenIniFile(const orlek_wstring& in_directory,
                                                  const orlek_wstring& in_fileName)
{
    std::vector<orlek_wstring> candidates;
    if (in_directory.IsNull() || in_directory.IsEmpty())
    {
        candidates.push_back(in_fileName);
        candidates.push_back(HomeCandidate(in_fileName));
    }
    else if (orlek_wstring("$HOME") == in_directory)
    {
        candidates.push_back(HomeCandidate(in_fileName));
    }
    else if (orlek_wstring("$ETC") == in_directory)
    {
        candidates.push_back(orlek_wstring("/etc/") + in_fileName);
    }
    else
    {
        candidates.push_back(in_directory + orlek_wstring("/") + in_fileName);
        candidates.push_back(HomeCandidate(in_fileName));
    }
    for (const orlek_wstring& candidate : candidates)
    {
        if (TextFile* file = TryOpen(candidate))
        {
            return file;
        }
    }
    return nullptr;
}

bool IniFileConfigurationReader::LoadConfiguration(ConfigurationMap& io_map,
                                                   const orlek_wstring& in_directory,
                                                   const orlek_wstring& in_fileName,
                                                   const orlek_wstring& in_section)
{
    AutoPtr<TextFile> file(OpenIniFile(in_directory, in_fileName));
    if (file.IsNull())
    {
        return false;
    }

    // The map's comparator is a less-than test, so two section names count as equal when neither
    // sorts before the other.
    const orlek_wstring::CaseInsensitiveComparator sameSection = io_map.key_comp();
    orlek_wstring requested = in_section.IsNull() ? orlek_wstring("") : in_section;
    requested.ToUpper(orlek_wstring::LOCALE_DEFAULT);
    orlek_wstring current("");
    // Keys are collected apart from io_map, with the same ordering, so that a parse error leaves
    // the caller's map as it was.
    ConfigurationMap keys(io_map.key_comp());

    std::int32_t lineNumber = 0;
    // Lines and values stay out of the trace: a configuration file may hold a password.
    try
    {
        std::string line;
        while (file->ReadLine(line))
        {
            ++lineNumber;
            ORLEK_TRACE(3, "Line %d", static_cast<int>(lineNumber));
            // Comments are cut before quotes are looked at, so quoting does not shield '#' or ';'
            // in a value.
            const std::size_t comment = line.find_first_of("#;");
            if (std::string::npos != comment)
            {
                line.erase(comment);
            }
            StripBlanks(line);
            if (line.empty())
            {
                ORLEK_TRACE(3, "Blank line");
                continue;
            }
            // A lone "[" fails this test because its last character is not ']'. The line therefore
            // has at least two characters and size - 2 cannot wrap; "[]" names the empty section.
            if (('[' == line.front()) && (']' == line.back()))
            {
                current = orlek_wstring(line.substr(1, line.size() - 2));
                current.ToUpper(orlek_wstring::LOCALE_DEFAULT);
                ORLEK_TRACE(3, "Section=\"%s\"", Utf8(current).c_str());
                continue;
            }
            // The first '=' separates key and value, so "a=b=c" gives key "a" and value "b=c".
            const std::size_t equals = line.find('=');
            if ((std::string::npos == equals) || (0 == equals))
            {
                throw MalformedLine();
            }
            orlek_wstring key(line.substr(0, equals));
            orlek_wstring value(line.substr(equals + 1));
            key.Trim();
            value.Trim();
            if (key.IsEmpty())
            {
                throw MalformedLine();
            }
            const std::int32_t length = value.GetLength();
            if (length >= 2)
            {
                const std::int32_t quote = value.Char32At(0);
                if (('\'' == quote) || ('"' == quote))
                {
                    std::int32_t closing = -1;
                    for (std::int32_t i = 1; i < length; ++i)
                    {
                        if (quote == value.Char32At(i))
                        {
                            closing = i;
                            break;
                        }
                    }
                    // The first matching quote must be the last character. "ab" in quotes has
                    // length 4 and closes at 3, which passes; a quote in the middle stops the
                    // search early and fails. With no closing quote, closing stays -1, which
                    // cannot equal length - 1.
                    if (closing != length - 1)
                    {
                        ORLEK_TRACE(1, "Value of %s incorrectly quoted", Utf8(key).c_str());
                        throw MalformedLine();
                    }
                    value = value.Substr(1, length - 2);
                    // An empty quoted value must stay an empty string, not become null.
                    if (value.IsNull())
                    {
                        value = orlek_wstring("");
                    }
                }
            }
            ORLEK_TRACE(3, "Key=\"%s\"", Utf8(key).c_str());
            // The section is compared only after the line has been checked, so a malformed line in
            // another section still fails the load. Keys ahead of the first header belong to the
            // empty section.
            const bool matches = !sameSection(current, requested) && !sameSection(requested, current);
            ORLEK_TRACE(3, "Curr=\"%s\" Filter=\"%s\" Result=%s", Utf8(current).c_str(),
                        Utf8(requested).c_str(), matches ? "True" : "False");
            if (!matches)
            {
                continue;
            }
            if (!m_isKeyCaseSensitive)
            {
                key.ToUpper(orlek_wstring::LOCALE_DEFAULT);
            }
            // A repeated key overwrites the earlier one, so the last line wins.
            keys[key] = Variant(value);
        }
    }
    catch (...)
    {
        // Reaches here for read errors as well as malformed lines. lineNumber counts the lines
        // read successfully, so for a malformed line it is that line's own number.
        file->Close();
        ORLEK_THROW(ProductException(MSG_KEY("IniParseError"),
                                     {file->GetName(), NumberConverter::ConvertInt32ToWString(lineNumber)}));
    }
    file->Close();
    // The swap replaces the former contents of io_map; nothing is merged.
    io_map.swap(keys);
    return true;
}

void ConfigurationReader::LoadConfiguration(ConfigurationMap& io_map, const orlek_wstring& in_directory,
                                            const orlek_wstring& in_fileName, const orlek_wstring& in_section)
{
    IniFileConfigurationReader reader(m_isKeyCaseSensitive);
    // The result is not passed on, so when no file opens the caller simply finds io_map unchanged.
    reader.LoadConfiguration(io_map, in_directory, in_fileName, in_section);
}
}  // namespace Support
}  // namespace Orlek
