// Text read as GUIDs and as hexadecimal bytes.
#include "Conversion/Common/StringTypesConversion.h"
#include "Conversion/Common/TextScanning.h"

#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/TDWGuid.h"

namespace Orlek
{
namespace Support
{

namespace
{

// The bytes a GUID value takes, its valid flag and padding included.
const std::int64_t GUID_VALUE_SIZE = 20;

// Returns 0 to 15 for a digit and -1 for anything else, so callers test for a negative value
// before they combine two digits.
int HexDigitValue(char in_c)
{
    if (in_c >= '0' && in_c <= '9') return in_c - '0';
    if (in_c >= 'a' && in_c <= 'f') return in_c - 'a' + 10;
    if (in_c >= 'A' && in_c <= 'F') return in_c - 'A' + 10;
    return -1;
}

bool IsAllHexDigits(const char* in_text, std::int64_t in_length)
{
    for (std::int64_t i = 0; i < in_length; ++i)
    {
        if (HexDigitValue(in_text[i]) < 0)
        {
            return false;
        }
    }
    return true;
}

}  // namespace

void StringTypesConversion::ConvertCharToSqlGuid(const char* in_text, std::int64_t in_length, TDWGuid* out_guid,
                                                 std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    TrimmedText text = TrimBlanks(in_text, in_length);
    // A full escape is 7 + 36 + 2 = 45 characters. A shorter braced text, such as a GUID in plain
    // braces, goes on to the reader unchanged.
    if (!text.IsEmpty() && '{' == text.m_text[0] && text.m_length >= 45)
    {
        const TrimmedText whole = text;
        if (!whole.StartsWith("{guid '") || !whole.EndsWith("'}"))
        {
            io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
            return;
        }
        text = whole.Inner(7, 2);
    }
    TDWGuid guid;
    if (!text.IsEmpty())
    {
        guid.Set(text.m_text, static_cast<std::size_t>(text.m_length), false);
    }
    if (text.IsEmpty() || !guid.IsValid())
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    if (nullptr != out_guid)
    {
        *out_guid = guid;
    }
    // The length is set even when out_guid is null, but not when the text was refused.
    io_targetLength = GUID_VALUE_SIZE;
}

void StringTypesConversion::ConvertHexaStringToBinary(const char* in_text, std::int64_t in_length, void* io_target,
                                                      std::int64_t& io_targetLength, bool in_reportWholeLength,
                                                      IConversionListener& io_listener)
{
    const char* text = in_text;
    std::int64_t length = in_length > 0 ? in_length : 0;
    // More than two characters are needed, so "0x" alone keeps its x, which is no hexadecimal
    // digit.
    if (length > 2 && '0' == text[0] && ('x' == text[1] || 'X' == text[1]))
    {
        text += 2;
        length -= 2;
    }
    while (length > 0 && ' ' == text[length - 1])
    {
        --length;
    }
    const std::int64_t valueLength = length / 2;
    // Without a target the text is only checked, and io_targetLength keeps its value.
    if (nullptr == io_target)
    {
        if (!IsAllHexDigits(text, length))
        {
            io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        }
        return;
    }
    // io_targetLength holds the room in bytes on entry and the result length on exit.
    const std::int64_t capacity = io_targetLength > 0 ? io_targetLength : 0;
    const std::int64_t stored = valueLength < capacity ? valueLength : capacity;
    std::uint8_t* target = static_cast<std::uint8_t*>(io_target);
    for (std::int64_t i = 0; i < stored; ++i)
    {
        // Two digits make a byte: 4A gives 4 * 16 + 10 = 74. A bad digit ends the method with the
        // earlier bytes already stored and io_targetLength unchanged.
        const int high = HexDigitValue(text[2 * i]);
        const int low = HexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
        {
            io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return;
        }
        target[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    const bool isCut = valueLength > capacity;
    if (isCut)
    {
        io_listener.Post(MAKE_STRING_TRUNCATION());
    }
    // A cut shows as a negative count: 6 bytes into room for 4 give -4, or 6 when
    // in_reportWholeLength is set.
    io_targetLength = in_reportWholeLength ? valueLength : (isCut ? -stored : stored);
}

}  // namespace Support
}  // namespace Orlek
