#pragma once

#include "Support/EncodingType.h"
#include "Support/OrlekAbort.h"

#include <unicode/uversion.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

U_NAMESPACE_BEGIN
class UnicodeString;
U_NAMESPACE_END

namespace Orlek
{
namespace Support
{
class SqlData;

// Regular-expression flags accepted by RegexReplace and RegexMatch.
const std::uint32_t ORLEK_REGEX_CASE_INSENSITIVE = 2;
const std::uint32_t ORLEK_REGEX_VALID_FLAGS = 0x2E;
// RegexReplace replaces only the first match when this bit is set.
const std::uint32_t ORLEK_REGEX_REPLACE_FIRST = 0x80000000u;

// Length value meaning "NUL-terminated".
const std::int32_t ORLEK_NTS = -3;

// The system's string: UTF-16 code units in one ICU UnicodeString, or the null
// string (no UnicodeString at all), which is distinct from the empty string.
// Lengths and indexes count UTF-16 code units.
class orlek_wstring
{
public:
    enum CaseInsensitiveBehaviour
    {
        CASE_INSENSITIVE_DEFAULT = 0,
        CASE_INSENSITIVE_TURKISH = 1
    };

    enum Locale
    {
        LOCALE_DEFAULT = 0,
        LOCALE_US = 1
    };

    // Orders strings without regard to case, for maps keyed by names.
    class CaseInsensitiveComparator
    {
    public:
        explicit CaseInsensitiveComparator(CaseInsensitiveBehaviour in_behaviour = CASE_INSENSITIVE_DEFAULT)
            : m_behaviour(in_behaviour)
        {
        }

        bool operator()(const orlek_wstring& in_left, const orlek_wstring& in_right) const
        {
            return in_left.Compare(in_right, m_behaviour) < 0;
        }

    private:
        CaseInsensitiveBehaviour m_behaviour;
    };

    // The null string.
    orlek_wstring() : m_impl(nullptr) {}
    orlek_wstring(std::nullptr_t) : m_impl(nullptr) {}

    orlek_wstring(const orlek_wstring& in_other);
    orlek_wstring(orlek_wstring&& io_other) noexcept : m_impl(io_other.m_impl) { io_other.m_impl = nullptr; }

    // Narrow text in s_appCharEncoding; a null pointer gives the null string.
    orlek_wstring(const char* in_text);
    // in_length bytes (ORLEK_NTS: up to the NUL) in s_appCharEncoding.
    orlek_wstring(const char* in_text, std::int32_t in_length);
    orlek_wstring(const std::string& in_text);

    // Platform wide text (UTF-32); a null pointer gives the null string.
    orlek_wstring(const wchar_t* in_text);
    orlek_wstring(const std::wstring& in_text);

    // in_length bytes (ORLEK_NTS: NUL-terminated) in the given encoding.
    orlek_wstring(const void* in_bytes, std::int32_t in_length, EncodingType in_encoding);

    // The text of a character value, in its metadata's encoding; a SQL NULL
    // gives the null string. Other metadata is a broken invariant.
    explicit orlek_wstring(const SqlData& in_data);

    ~orlek_wstring();

    orlek_wstring& operator=(const orlek_wstring& in_other);
    orlek_wstring& operator=(orlek_wstring&& io_other) noexcept;
    orlek_wstring& operator=(const char* in_text);
    orlek_wstring& operator=(const wchar_t* in_text);
    orlek_wstring& operator=(const std::string& in_text);

    // Takes ownership of in_impl (null makes the string null).
    void SetImpl(U_ICU_NAMESPACE::UnicodeString* in_impl);
    U_ICU_NAMESPACE::UnicodeString* GetImpl() { return m_impl; }
    const U_ICU_NAMESPACE::UnicodeString* GetImpl() const { return m_impl; }

    void Swap(orlek_wstring& io_other) noexcept;
    void Clear();

    bool IsNull() const { return nullptr == m_impl; }
    bool IsEmpty() const { return 0 == GetLength(); }

    // Concatenation; a null operand counts as empty, two nulls give null.
    orlek_wstring operator+(const orlek_wstring& in_other) const;
    orlek_wstring& operator+=(const orlek_wstring& in_other);

    bool operator==(const orlek_wstring& in_other) const;
    bool operator!=(const orlek_wstring& in_other) const { return !(*this == in_other); }
    bool operator<(const orlek_wstring& in_other) const;

    bool StartsWith(const orlek_wstring& in_prefix) const;

    bool IsEqual(const orlek_wstring& in_other, bool in_caseSensitive) const;
    bool IsEqual(const orlek_wstring& in_other, CaseInsensitiveBehaviour in_behaviour) const;

    // -1, 0 or 1; null sorts before everything else.
    int Compare(const orlek_wstring& in_other, bool in_caseSensitive = true) const;
    int Compare(const orlek_wstring& in_other, CaseInsensitiveBehaviour in_behaviour) const;
    int Compare(const orlek_wstring& in_other, std::int32_t in_count, bool in_caseSensitive) const;

    std::int32_t Find(const orlek_wstring& in_text, std::int32_t in_start = 0) const;
    std::int32_t FindLast(const orlek_wstring& in_text, std::int32_t in_start = 0) const;

    orlek_wstring& Replace(const orlek_wstring& in_from, const orlek_wstring& in_to);

    // Throws "ICURegexError" when the pattern does not compile.
    orlek_wstring& RegexReplace(const orlek_wstring& in_pattern, const orlek_wstring& in_replacement,
                                std::uint32_t in_flags = 0);
    bool RegexMatch(const orlek_wstring& in_pattern, std::int32_t& io_start, std::int32_t& out_length,
                    std::uint32_t in_flags = 0) const;

    orlek_wstring Substr(std::int32_t in_start, std::int32_t in_length) const;
    orlek_wstring Substr(std::int32_t in_start) const;

    orlek_wstring& ShrinkToNullChar(std::int32_t in_start = 0);

    // Removes ICU white space at both ends.
    orlek_wstring& Trim();
    // Remove blanks and tabs only.
    orlek_wstring& LTrim();
    orlek_wstring& RTrim();

    orlek_wstring& ToUpper(Locale in_locale = LOCALE_DEFAULT);
    orlek_wstring& ToLower(Locale in_locale = LOCALE_DEFAULT);

    // The next token from io_position; io_position becomes -1 after the last.
    // A delimiter preceded by a backslash does not split.
    orlek_wstring Tokenize(std::int32_t& io_position, const orlek_wstring& in_delimiter) const;

    // The strings of [in_first, in_last) joined by in_separator; an empty
    // range gives the null string.
    template <typename Iterator>
    static orlek_wstring Join(Iterator in_first, Iterator in_last, const orlek_wstring& in_separator);

    std::int32_t GetLength() const;
    std::int32_t GetLengthInBytes() const { return 2 * GetLength(); }

    // The code point at a unit index (the whole pair on either surrogate).
    std::int32_t Char32At(std::int32_t in_index) const;
    std::int32_t CharAt(std::int32_t in_index) const { return Char32At(in_index); }

    bool IsAlpha(std::int32_t in_index) const;
    bool IsAlphaNumeric(std::int32_t in_index) const;
    bool IsWhitespace(std::int32_t in_index) const;

    const char16_t* GetConstBuffer() const;

    // Direct writing: nothing else may touch the string until the release.
    char16_t* GetWritableBuffer(std::int32_t in_numBytes);
    // in_numBytes is the written byte count, or ORLEK_NTS to stop at U+0000.
    void ReleaseWritableBuffer(std::int32_t in_numBytes);

    // Narrow text in an encoding with one-byte code units (aborts otherwise).
    std::string GetAsAnsiString(EncodingType in_encoding) const;
    // Platform wide text (UTF-32).
    std::wstring GetAsPlatformWString() const;
    // The text as bytes in any encoding, without a terminator.
    std::string GetAsEncodedBytes(EncodingType in_encoding) const;

    static void InitializeAppCharEncoding();
    static void SetDriverManagerEncoding(EncodingType in_encoding);
    static void SetDatabaseWCharEncoding(EncodingType in_encoding);
    static void SetDatabaseCharEncoding(EncodingType in_encoding);

    // The ICU converter name of an encoding; aborts outside 0..ENC_MAX.
    static std::string GetEncodingName(EncodingType in_encoding);

    static EncodingType s_appCharEncoding;
    static EncodingType s_driverManagerEncoding;
    static EncodingType s_databaseWCharEncoding;
    static EncodingType s_databaseCharEncoding;

private:
    int DoCaseInsensitiveCompare(const orlek_wstring& in_other, CaseInsensitiveBehaviour in_behaviour) const;
    int DoCaseInsensitiveCompare(const orlek_wstring& in_other, std::int32_t in_count,
                                 CaseInsensitiveBehaviour in_behaviour) const;

    U_ICU_NAMESPACE::UnicodeString* m_impl;
};

orlek_wstring operator+(const char* in_left, const orlek_wstring& in_right);
orlek_wstring operator+(const wchar_t* in_left, const orlek_wstring& in_right);

template <typename Iterator>
orlek_wstring orlek_wstring::Join(Iterator in_first, Iterator in_last, const orlek_wstring& in_separator)
{
    if (in_first == in_last)
    {
        return orlek_wstring();
    }
    std::int64_t total = 0;
    std::int64_t count = 0;
    for (Iterator it = in_first; it != in_last; ++it)
    {
        const orlek_wstring& element = *it;
        total += element.GetLength();
        ++count;
        ORLEK_ASSERT(total <= std::numeric_limits<std::int32_t>::max() / 2);
    }
    total += (count - 1) * static_cast<std::int64_t>(in_separator.GetLength());
    ORLEK_ASSERT(total <= std::numeric_limits<std::int32_t>::max() / 2);

    orlek_wstring result;
    char16_t* out = result.GetWritableBuffer(static_cast<std::int32_t>(total * 2));
    const char16_t* separator = in_separator.GetConstBuffer();
    const std::int32_t separatorLength = in_separator.GetLength();
    bool first = true;
    for (Iterator it = in_first; it != in_last; ++it)
    {
        if (!first && 0 < separatorLength)
        {
            out = std::char_traits<char16_t>::copy(out, separator, separatorLength) + separatorLength;
        }
        first = false;
        const orlek_wstring& element = *it;
        const std::int32_t length = element.GetLength();
        if (0 < length)
        {
            out = std::char_traits<char16_t>::copy(out, element.GetConstBuffer(), length) + length;
        }
    }
    result.ReleaseWritableBuffer(static_cast<std::int32_t>(total * 2));
    return result;
}

}  // namespace Support
}  // namespace Orlek
