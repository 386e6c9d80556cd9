/*
 * Converts between connection strings and setting maps. Parsing walks the UTF-8 bytes with one
 * position, reading a key up to '=' and then a braced or plain value, and fills two maps: the
 * decoded values and the values exactly as written, braces included. Building goes the other way,
 * either from plain settings or from the settings of a response with their labels and choices. The
 * builders add values as they stand, so a value that needs braces has to pass through
 * FormatAttrValue first.
 */
#include "Support/ConnectionSettingParser.h"

#include "Support/NumberConverter.h"
#include "Support/SupportExceptions.h"

#include <cstring>
#include <limits>
#include <string>

namespace Orlek
{
namespace Support
{
namespace
{
// The second range covers tab, line feed, vertical tab, form feed and carriage return. Bytes of
// multi-byte UTF-8 characters match neither test, whether char is signed or not, so the parser can
// test single bytes.
bool IsBlank(char in_char)
{
    return (' ' == in_char) || (('\t' <= in_char) && ('\r' >= in_char));
}

// The message names only where the fault is, in characters from 1: any text there or before it may be a
// value's tail (a ';' in an unbraced password ends the value early, and so does a closing brace) or a key
// glued from one, so no text of the string is quoted.
[[noreturn]] void ThrowInvalidConnectionString(const std::string& in_text, std::size_t in_faultOffset)
{
    std::uint32_t position = 1;
    for (std::size_t i = 0; (i < in_faultOffset) && (i < in_text.size()); ++i)
    {
        // Bytes of the form 10xxxxxx continue a character and are not counted. With "é=" and
        // offset 2, the two bytes of "é" count once and the position is 2.
        if (0x80 != (static_cast<unsigned char>(in_text[i]) & 0xC0))
        {
            ++position;
        }
    }
    ORLEK_THROW(SupportException(SupportError(SI_ERR_INVALID_CONN_STR),
                                 {NumberConverter::ConvertUInt32ToWString(position)}));
}

orlek_wstring FromUtf8(const char* in_bytes, std::size_t in_length)
{
    // The length is narrowed to 32 bits, which is why ParseConnectionString refuses longer text
    // before it cuts pieces from it.
    return orlek_wstring(in_bytes, static_cast<std::int32_t>(in_length), ENC_UTF8);
}

orlek_wstring FromUtf8(const std::string& in_text)
{
    return FromUtf8(in_text.data(), in_text.size());
}

std::string ToUtf8(const orlek_wstring& in_text)
{
    return in_text.IsNull() ? std::string() : in_text.GetAsAnsiString(ENC_UTF8);
}

void AppendEntry(orlek_wstring& io_result, const orlek_wstring& in_key, const Variant& in_value)
{
    io_result += in_key;
    io_result += FromUtf8(KEYVALUE_SEPARATOR_STR, 1);
    io_result += in_value.GetWStringValue();
    io_result += FromUtf8(KEYVALUE_TERMINATOR_STR, 1);
}

bool IsSpecialCharacter(char in_char)
{
    // strchr also finds the terminating zero of the list, so a NUL character in the text would
    // count as special without the second test.
    return nullptr != std::strchr("[]{}(),;?*=!@", in_char) && ('\0' != in_char);
}
}  // namespace

// Returns true when the driver key comes before the DSN key, and false when the DSN comes first or
// neither occurs. For PWD={x}}y} the first map gets x}y and the second {x}}y}. The maps are not
// cleared, and entries read before a fault stay in them when this throws.
bool ConnectionSettingParser::ParseConnectionString(const orlek_wstring& in_connectionString,
                                                    ConnSettingMap& out_values,
                                                    ConnSettingMap& out_writtenValues)
{
    if (in_connectionString.IsNull())
    {
        ThrowInvalidConnectionString(std::string(), 0);
    }
    const std::string text = in_connectionString.GetAsAnsiString(ENC_UTF8);
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    {
        ThrowInvalidConnectionString(text, 0);
    }
    const std::size_t end = text.size();
    const orlek_wstring driverKey = FromUtf8(DRIVER_STR, std::strlen(DRIVER_STR));
    const orlek_wstring dsnKey = FromUtf8(DSN_STR, std::strlen(DSN_STR));

    bool isDriverFirst = false;
    bool hasSeenDriverOrDsn = false;
    std::size_t pos = 0;
    for (;;)
    {
        // Empty entries are skipped here, so a string of blanks and semicolons yields no settings
        // and no error.
        while ((pos < end) && (IsBlank(text[pos]) || (';' == text[pos])))
        {
            ++pos;
        }
        if (pos >= end)
        {
            break;
        }

        const std::size_t separator = text.find('=', pos);
        if ((std::string::npos == separator) || (separator == pos))
        {
            ThrowInvalidConnectionString(text, pos);
        }
        orlek_wstring key = FromUtf8(text.data() + pos, separator - pos);
        key.Trim();
        if (key.IsEmpty())
        {
            // Only characters that trimming removes, such as U+001C.
            ThrowInvalidConnectionString(text, pos);
        }
        // Must come before the comparisons and the map lookup, so that "Uid" and "UID" count as
        // one key.
        key.ToUpper();

        pos = separator + 1;
        // A ';' is not skipped, so "A=;" stores an empty value for A.
        while ((pos < end) && IsBlank(text[pos]))
        {
            ++pos;
        }

        // The first of the two keys to appear settles the result; a later one changes nothing.
        if (!hasSeenDriverOrDsn)
        {
            if (key == driverKey)
            {
                hasSeenDriverOrDsn = true;
                isDriverFirst = true;
            }
            else if (key == dsnKey)
            {
                hasSeenDriverOrDsn = true;
            }
        }

        std::string value;
        // Marks the opening brace, if there is one, so that the written form can be cut from the
        // text unchanged.
        std::size_t writtenStart = pos;
        if ((pos < end) && ('{' == text[pos]))
        {
            // Up to the first '}' not followed by another; "}}" stands for '}'.
            std::size_t scan = pos + 1;
            bool isClosed = false;
            while (scan < end)
            {
                if ('}' == text[scan])
                {
                    if ((scan + 1 < end) && ('}' == text[scan + 1]))
                    {
                        value.push_back('}');
                        scan += 2;
                        continue;
                    }
                    isClosed = true;
                    break;
                }
                value.push_back(text[scan]);
                ++scan;
            }
            if (!isClosed)
            {
                ThrowInvalidConnectionString(text, pos);
            }
            pos = scan + 1;
        }
        else
        {
            // A plain value ends only at ';' or the end of the text. It may hold further '='
            // signs, and its trailing blanks are kept: "A=b=c ;" gives "b=c ".
            const std::size_t terminator = text.find(';', pos);
            pos = (std::string::npos == terminator) ? end : terminator;
            value.assign(text, writtenStart, pos - writtenStart);
        }

        // The first occurrence of a key wins; nothing already in a map is replaced.
        if (out_values.find(key) == out_values.end())
        {
            out_writtenValues.insert(ConnSettingMap::value_type(
                key, Variant(FromUtf8(text.data() + writtenStart, pos - writtenStart))));
            out_values.insert(ConnSettingMap::value_type(key, Variant(FromUtf8(value))));
        }

        while ((pos < end) && IsBlank(text[pos]))
        {
            ++pos;
        }
        // The ';' is optional after a closing brace: "A={x}B=1" yields both A and B.
        if ((pos < end) && (';' == text[pos]))
        {
            ++pos;
        }
    }
    return isDriverFirst;
}

// Puts the driver or DSN entry first, so that parsing the result again finds the same one leading,
// and adds the rest in map order.
orlek_wstring ConnectionSettingParser::BuildConnectionString(const ConnSettingMap& in_settings,
                                                             bool in_driverFirst)
{
    orlek_wstring result = FromUtf8("", 0);
    if (in_settings.empty())
    {
        return result;
    }
    const char* firstKey = in_driverFirst ? DRIVER_STR : DSN_STR;
    const ConnSettingMap::const_iterator first = in_settings.find(FromUtf8(firstKey, std::strlen(firstKey)));
    // If the chosen key is absent, first equals end() and the loop below writes the whole map
    // without skipping an entry.
    if (first != in_settings.end())
    {
        AppendEntry(result, first->first, first->second);
    }
    for (ConnSettingMap::const_iterator it = in_settings.begin(); it != in_settings.end(); ++it)
    {
        if (it != first)
        {
            AppendEntry(result, it->first, it->second);
        }
    }
    return result;
}

// Writes one entry per setting, with a star for an optional one and the label after a colon. An
// optional key A labelled Name with the values x and y becomes *A:Name={x,y}; and a single value
// stands without braces, while no values give {}.
orlek_wstring ConnectionSettingParser::BuildConnectionString(const ConnSettingResponseMap& in_settings)
{
    orlek_wstring result = FromUtf8("", 0);
    const orlek_wstring comma = FromUtf8(",", 1);
    for (ConnSettingResponseMap::const_iterator it = in_settings.begin(); it != in_settings.end(); ++it)
    {
        const ConnectionSetting* setting = it->second;
        if (nullptr == setting)
        {
            continue;
        }
        if (setting->IsOptional())
        {
            result += FromUtf8("*", 1);
        }
        result += it->first;

        orlek_wstring label;
        setting->GetLabel(label);
        if (!label.IsNull() && !label.IsEmpty())
        {
            result += FromUtf8(":", 1);
            result += label;
        }
        result += FromUtf8(KEYVALUE_SEPARATOR_STR, 1);

        const std::vector<Variant>& values = setting->GetValues();
        if (1 == values.size())
        {
            result += values[0].GetWStringValue();
        }
        else
        {
            result += FromUtf8("{", 1);
            for (std::size_t i = 0; i < values.size(); ++i)
            {
                if (0 != i)
                {
                    result += comma;
                }
                result += values[i].GetWStringValue();
            }
            result += FromUtf8("}", 1);
        }
        result += FromUtf8(KEYVALUE_TERMINATOR_STR, 1);
    }
    return result;
}

// Counterpart of the braced branch in ParseConnectionString: a}b becomes {a}}b}, which parses back
// to a}b. A value without special characters or a leading blank is returned unchanged, and so is a
// null one.
orlek_wstring ConnectionSettingParser::FormatAttrValue(const orlek_wstring& in_value)
{
    const std::string text = ToUtf8(in_value);
    // The parser skips blanks before a value, so a value that starts with one keeps it only in braces.
    bool needsQuoting = !text.empty() && IsBlank(text[0]);
    for (char c : text)
    {
        if (IsSpecialCharacter(c))
        {
            needsQuoting = true;
            break;
        }
    }
    if (!needsQuoting)
    {
        return in_value;
    }
    std::string quoted;
    // Room for the outer braces and two doubled ones; more of them just make the string grow.
    quoted.reserve(text.size() + 4);
    quoted.push_back('{');
    for (char c : text)
    {
        quoted.push_back(c);
        if ('}' == c)
        {
            quoted.push_back('}');
        }
    }
    quoted.push_back('}');
    return FromUtf8(quoted);
}
}  // namespace Support
}  // namespace Orlek
