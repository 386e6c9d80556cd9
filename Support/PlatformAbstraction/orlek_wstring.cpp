/*
 * Implements a nullable UTF-16 string that owns one heap icu::UnicodeString through m_impl; a null
 * m_impl is null text and differs from empty text. Constructors fill m_impl through
 * WStringConversion::ToUnicode, the methods compare, search and edit it, and FromUnicode turns it
 * back into bytes. Positions and lengths count UTF-16 units, so a character above U+FFFF takes
 * two, while the writable buffer calls count bytes. Narrow text given without an encoding is read
 * as s_appCharEncoding, so InitializeAppCharEncoding has to run before such text is converted if
 * UTF-8 is not wanted.
 */
#include "Support/orlek_wstring.h"

#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/ICUUtils.h"
#include "Support/MessageKey.h"
#include "Support/OrlekSettingReader.h"
#include "Support/Platform.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"
#include "WStringConversion.h"

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <memory>

namespace Orlek
{
namespace Support
{
// Process-wide settings, UTF-8 until changed. They are plain variables without a lock, so set them
// before other threads use strings.
EncodingType orlek_wstring::s_appCharEncoding = ENC_UTF8;
EncodingType orlek_wstring::s_driverManagerEncoding = ENC_UTF8;
EncodingType orlek_wstring::s_databaseWCharEncoding = ENC_UTF8;
EncodingType orlek_wstring::s_databaseCharEncoding = ENC_UTF8;

namespace
{
enum LocaleLanguage
{
    // Zero means not determined yet; GetCaseCompareOptions replaces it on its first call.
    LOCALE_LANGUAGE_UNKNOWN = 0,
    LOCALE_LANGUAGE_TURKEY = 1,
    LOCALE_LANGUAGE_OTHER = 2
};

// The class of the ICU default locale, fixed on first use.
std::atomic<int> g_localeLanguage(LOCALE_LANGUAGE_UNKNOWN);

// A function-local static is built on first use, so strings compared during static initialisation
// of other code still find it ready.
const icu::UnicodeString& LowercaseI()
{
    static const icu::UnicodeString s_lowercaseI(static_cast<UChar32>(0x69));
    return s_lowercaseI;
}

// The three UTF-8 bytes are a plain i followed by U+0307, the combining dot above.
const icu::UnicodeString& LowercaseIWithDotCombiningCharacter()
{
    static const icu::UnicodeString s_text = icu::UnicodeString::fromUTF8("\x69\xCC\x87");
    return s_text;
}

std::uint32_t GetCaseCompareOptions()
{
    // Relaxed order is enough: threads that race here each work out the class themselves, and no
    // other data depends on the store.
    int language = g_localeLanguage.load(std::memory_order_relaxed);
    if (LOCALE_LANGUAGE_UNKNOWN == language)
    {
        const char* code = icu::Locale::getDefault().getLanguage();
        language = (0 == std::strcmp(code, "tr") || 0 == std::strcmp(code, "az")) ? LOCALE_LANGUAGE_TURKEY
                                                                                  : LOCALE_LANGUAGE_OTHER;
        g_localeLanguage.store(language, std::memory_order_relaxed);
    }
    switch (language)
    {
        case LOCALE_LANGUAGE_TURKEY:
            return U_FOLD_CASE_EXCLUDE_SPECIAL_I;
        case LOCALE_LANGUAGE_OTHER:
            return U_FOLD_CASE_DEFAULT;
        default:
            ORLEK_ABORT_INVALID_ENUM(language);
    }
}

// ICU promises only the sign of a comparison, while callers here get exactly -1, 0 or 1.
int Sign(std::int32_t in_value)
{
    return in_value < 0 ? -1 : (0 < in_value ? 1 : 0);
}

icu::UnicodeString CaseFoldForTurkish(const icu::UnicodeString& in_text, std::int32_t in_count)
{
    icu::UnicodeString folded(in_text, 0, in_count);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    folded.findAndReplace(LowercaseIWithDotCombiningCharacter(), LowercaseI());
    return folded;
}

// Null operands first: null versus null 0, null first -1, null second 1.
bool CompareNulls(const void* in_left, const void* in_right, int& out_result)
{
    if (nullptr == in_left || nullptr == in_right)
    {
        out_result = (in_left == in_right) ? 0 : (nullptr == in_left ? -1 : 1);
        return true;
    }
    return false;
}

std::int32_t Clamp(std::int32_t in_value, std::int32_t in_low, std::int32_t in_high)
{
    return in_value < in_low ? in_low : (in_value > in_high ? in_high : in_value);
}

[[noreturn]] void ThrowRegexError(const orlek_wstring& in_pattern)
{
    ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("ICURegexError"),
                               std::vector<orlek_wstring>(1, in_pattern), -1, -1));
}

// The ICU error name goes only to the trace; the exception carries just the pattern.
void CheckForICUError(UErrorCode in_status, const orlek_wstring& in_pattern)
{
    if (U_FAILURE(in_status))
    {
        ORLEK_TRACE(1, "ICURegexError = %s", u_errorName(in_status));
        ThrowRegexError(in_pattern);
    }
}

// Appends a piece to a token that may still be null.
orlek_wstring& AppendToken(orlek_wstring& io_token, const orlek_wstring& in_piece)
{
    if (io_token.IsNull())
    {
        io_token = in_piece;
    }
    else
    {
        io_token += in_piece;
    }
    return io_token;
}

bool IsBlankOrTab(UChar in_unit)
{
    return 0x20 == in_unit || 0x09 == in_unit;
}

// Takes a whole code point, unlike IsBlankOrTab, and also accepts line breaks and other Unicode
// white space. No-break spaces such as U+00A0 are not white space to u_isWhitespace and stay.
bool IsTrimmedSpace(UChar32 in_cp)
{
    return 0x20 == in_cp || u_isWhitespace(in_cp);
}

// ORLEK_NTS is the one negative length with a meaning, and it makes strlen measure the text; other
// negative values are rejected.
std::int32_t MeasureNarrow(const char* in_text, std::int32_t in_length)
{
    if (ORLEK_NTS == in_length)
    {
        return static_cast<std::int32_t>(std::strlen(in_text));
    }
    if (in_length < 0)
    {
        ORLEK_THROW_INVALID_ARGUMENT(in_length);
    }
    return in_length;
}
}  // namespace

// Copies the text itself, so two objects never share an m_impl and each destructor can delete its
// own. Null stays null.
orlek_wstring::orlek_wstring(const orlek_wstring& in_other)
    : m_impl(nullptr != in_other.m_impl ? new icu::UnicodeString(*in_other.m_impl) : nullptr)
{
}

// The null test must come before strlen, which cannot take a null pointer; null text then gives a
// null string and "" an empty one.
orlek_wstring::orlek_wstring(const char* in_text)
    : m_impl(nullptr != in_text
                 ? WStringConversion::ToUnicode(in_text, static_cast<std::int64_t>(std::strlen(in_text)),
                                                s_appCharEncoding)
                 : nullptr)
{
}

orlek_wstring::orlek_wstring(const char* in_text, std::int32_t in_length)
    : m_impl(nullptr != in_text
                 ? WStringConversion::ToUnicode(in_text, MeasureNarrow(in_text, in_length), s_appCharEncoding)
                 : nullptr)
{
}

// A std::string has no null state, so an empty one gives empty text. Its size is passed on, so a
// zero byte inside does not end the input.
orlek_wstring::orlek_wstring(const std::string& in_text)
    : m_impl(WStringConversion::ToUnicode(in_text.data(), static_cast<std::int64_t>(in_text.size()),
                                          s_appCharEncoding))
{
}

// wchar_t is taken as four bytes of little-endian UTF-32, so L"abc" is passed as 12 bytes.
orlek_wstring::orlek_wstring(const wchar_t* in_text)
    : m_impl(nullptr != in_text
                 ? WStringConversion::ToUnicode(in_text, static_cast<std::int64_t>(std::wcslen(in_text)) * 4,
                                                ENC_UTF32_LE)
                 : nullptr)
{
}

orlek_wstring::orlek_wstring(const std::wstring& in_text)
    : m_impl(WStringConversion::ToUnicode(in_text.data(), static_cast<std::int64_t>(in_text.size()) * 4,
                                          ENC_UTF32_LE))
{
}

// The length is in bytes, not characters. Null bytes leave the string null before the length is
// looked at, so a bad length is rejected only when there is text.
orlek_wstring::orlek_wstring(const void* in_bytes, std::int32_t in_length, EncodingType in_encoding)
    : m_impl(nullptr)
{
    if (nullptr == in_bytes)
    {
        return;
    }
    if (in_length < 0 && ORLEK_NTS != in_length)
    {
        ORLEK_THROW_INVALID_ARGUMENT(in_length);
    }
    m_impl = WStringConversion::ToUnicode(in_bytes, in_length, in_encoding);
}

orlek_wstring::~orlek_wstring()
{
    delete m_impl;
}

// The copy is made before anything changes, so if it throws, this string keeps its old text. After
// the swap the temporary frees that old text.
orlek_wstring& orlek_wstring::operator=(const orlek_wstring& in_other)
{
    if (this != &in_other)
    {
        orlek_wstring copy(in_other);
        Swap(copy);
    }
    return *this;
}

// Takes over the pointer and leaves the source null, not empty. The self test matters, since the
// delete would otherwise destroy the text being moved.
orlek_wstring& orlek_wstring::operator=(orlek_wstring&& io_other) noexcept
{
    if (this != &io_other)
    {
        delete m_impl;
        m_impl = io_other.m_impl;
        io_other.m_impl = nullptr;
    }
    return *this;
}

// Conversion can throw, so it runs on a temporary first and the old text survives a failure. The
// other two converting assignments work the same way.
orlek_wstring& orlek_wstring::operator=(const char* in_text)
{
    orlek_wstring text(in_text);
    Swap(text);
    return *this;
}

orlek_wstring& orlek_wstring::operator=(const wchar_t* in_text)
{
    orlek_wstring text(in_text);
    Swap(text);
    return *this;
}

orlek_wstring& orlek_wstring::operator=(const std::string& in_text)
{
    orlek_wstring text(in_text);
    Swap(text);
    return *this;
}

// Takes ownership of in_impl, which must come from new and belong to no other string. Passing the
// current pointer again does nothing; without that test it would be deleted and then kept.
void orlek_wstring::SetImpl(icu::UnicodeString* in_impl)
{
    if (in_impl != m_impl)
    {
        delete m_impl;
        m_impl = in_impl;
    }
}

void orlek_wstring::Swap(orlek_wstring& io_other) noexcept
{
    icu::UnicodeString* keep = m_impl;
    m_impl = io_other.m_impl;
    io_other.m_impl = keep;
}

void orlek_wstring::Clear()
{
    delete m_impl;
    m_impl = nullptr;
}

// Null acts as empty text unless both sides are null: null plus "a" is "a", and null plus null
// stays null.
orlek_wstring orlek_wstring::operator+(const orlek_wstring& in_other) const
{
    if (nullptr == m_impl && nullptr == in_other.m_impl)
    {
        return orlek_wstring();
    }
    orlek_wstring result;
    result.m_impl = nullptr != m_impl ? new icu::UnicodeString(*m_impl) : new icu::UnicodeString();
    if (nullptr != in_other.m_impl)
    {
        result.m_impl->append(*in_other.m_impl);
    }
    return result;
}

// Appending null changes nothing, so a null string stays null, whereas appending empty text turns
// null into empty.
orlek_wstring& orlek_wstring::operator+=(const orlek_wstring& in_other)
{
    if (nullptr == in_other.m_impl)
    {
        return *this;
    }
    if (nullptr == m_impl)
    {
        m_impl = new icu::UnicodeString(*in_other.m_impl);
    }
    else
    {
        m_impl->append(*in_other.m_impl);
    }
    return *this;
}

orlek_wstring operator+(const char* in_left, const orlek_wstring& in_right)
{
    return orlek_wstring(in_left) + in_right;
}

orlek_wstring operator+(const wchar_t* in_left, const orlek_wstring& in_right)
{
    return orlek_wstring(in_left) + in_right;
}

bool orlek_wstring::operator==(const orlek_wstring& in_other) const
{
    if (nullptr == m_impl || nullptr == in_other.m_impl)
    {
        // At least one pointer is null here, so they match only when both are: null equals null
        // but not empty text.
        return m_impl == in_other.m_impl;
    }
    return *m_impl == *in_other.m_impl;
}

// Null sorts before all other text, as in Compare. Testing the right side first makes null less
// than null false, which sorted containers need. Text is ordered by UTF-16 unit and not by
// language rules.
bool orlek_wstring::operator<(const orlek_wstring& in_other) const
{
    if (nullptr == in_other.m_impl)
    {
        return false;
    }
    if (nullptr == m_impl)
    {
        return true;
    }
    return m_impl->compare(*in_other.m_impl) < 0;
}

// Null on either side never matches, but an empty prefix matches any text that is not null.
bool orlek_wstring::StartsWith(const orlek_wstring& in_prefix) const
{
    if (nullptr == m_impl || nullptr == in_prefix.m_impl)
    {
        return false;
    }
    return m_impl->startsWith(*in_prefix.m_impl);
}

bool orlek_wstring::IsEqual(const orlek_wstring& in_other, bool in_caseSensitive) const
{
    if (nullptr == m_impl || nullptr == in_other.m_impl)
    {
        return m_impl == in_other.m_impl;
    }
    if (in_caseSensitive)
    {
        return *m_impl == *in_other.m_impl;
    }
    return 0 == DoCaseInsensitiveCompare(in_other, CASE_INSENSITIVE_DEFAULT);
}

bool orlek_wstring::IsEqual(const orlek_wstring& in_other, CaseInsensitiveBehaviour in_behaviour) const
{
    if (nullptr == m_impl || nullptr == in_other.m_impl)
    {
        return m_impl == in_other.m_impl;
    }
    return 0 == DoCaseInsensitiveCompare(in_other, in_behaviour);
}

int orlek_wstring::Compare(const orlek_wstring& in_other, bool in_caseSensitive) const
{
    int result = 0;
    if (CompareNulls(m_impl, in_other.m_impl, result))
    {
        return result;
    }
    if (in_caseSensitive)
    {
        return Sign(m_impl->compare(*in_other.m_impl));
    }
    return DoCaseInsensitiveCompare(in_other, CASE_INSENSITIVE_DEFAULT);
}

int orlek_wstring::Compare(const orlek_wstring& in_other, CaseInsensitiveBehaviour in_behaviour) const
{
    int result = 0;
    if (CompareNulls(m_impl, in_other.m_impl, result))
    {
        return result;
    }
    return DoCaseInsensitiveCompare(in_other, in_behaviour);
}

int orlek_wstring::Compare(const orlek_wstring& in_other, std::int32_t in_count, bool in_caseSensitive) const
{
    int result = 0;
    if (CompareNulls(m_impl, in_other.m_impl, result))
    {
        return result;
    }
    if (in_caseSensitive)
    {
        return Sign(m_impl->compare(0, in_count < 0 ? 0 : in_count, *in_other.m_impl));
    }
    return DoCaseInsensitiveCompare(in_other, in_count, CASE_INSENSITIVE_DEFAULT);
}

int orlek_wstring::DoCaseInsensitiveCompare(const orlek_wstring& in_other,
                                            CaseInsensitiveBehaviour in_behaviour) const
{
    ORLEK_ASSERT(nullptr != m_impl && nullptr != in_other.m_impl);
    // The longer length covers both strings completely; ICU limits the count to the shorter one's
    // real length.
    return DoCaseInsensitiveCompare(in_other, std::max(m_impl->length(), in_other.m_impl->length()),
                                    in_behaviour);
}

int orlek_wstring::DoCaseInsensitiveCompare(const orlek_wstring& in_other, std::int32_t in_count,
                                            CaseInsensitiveBehaviour in_behaviour) const
{
    ORLEK_ASSERT(nullptr != m_impl && nullptr != in_other.m_impl);
    const std::int32_t count = in_count < 0 ? 0 : in_count;
    switch (in_behaviour)
    {
        case CASE_INSENSITIVE_DEFAULT:
            return Sign(m_impl->caseCompare(0, count, *in_other.m_impl, 0, count, GetCaseCompareOptions()));
        case CASE_INSENSITIVE_TURKISH:
            return Sign(
                CaseFoldForTurkish(*m_impl, count).compare(CaseFoldForTurkish(*in_other.m_impl, count)));
        default:
            ORLEK_ABORT_INVALID_ENUM(in_behaviour);
    }
}

// Empty search text is reported as not found instead of matching at the start. A start outside the
// text is moved to its nearest end, so -5 searches from 0.
std::int32_t orlek_wstring::Find(const orlek_wstring& in_text, std::int32_t in_start) const
{
    if (nullptr == m_impl || nullptr == in_text.m_impl || in_text.m_impl->isEmpty())
    {
        return -1;
    }
    return m_impl->indexOf(*in_text.m_impl, Clamp(in_start, 0, m_impl->length()));
}

// in_start is the left edge of the searched range, not the point to search back from. In "abcabc",
// "abc" is found at 3 with start 1 and not at all with start 4.
std::int32_t orlek_wstring::FindLast(const orlek_wstring& in_text, std::int32_t in_start) const
{
    if (nullptr == m_impl || nullptr == in_text.m_impl || in_text.m_impl->isEmpty())
    {
        return -1;
    }
    const std::int32_t start = Clamp(in_start, 0, m_impl->length());
    return m_impl->lastIndexOf(*in_text.m_impl, start, m_impl->length() - start);
}

// Replaces all occurrences in place. A null operand or an empty in_from leaves the text as it was.
orlek_wstring& orlek_wstring::Replace(const orlek_wstring& in_from, const orlek_wstring& in_to)
{
    if (nullptr == m_impl || nullptr == in_from.m_impl || nullptr == in_to.m_impl ||
        in_from.m_impl->isEmpty())
    {
        return *this;
    }
    m_impl->findAndReplace(*in_from.m_impl, *in_to.m_impl);
    return *this;
}

orlek_wstring& orlek_wstring::RegexReplace(const orlek_wstring& in_pattern,
                                           const orlek_wstring& in_replacement, std::uint32_t in_flags)
{
    ORLEK_ASSERT(nullptr != m_impl);
    ORLEK_ASSERT(nullptr != in_pattern.m_impl);
    ORLEK_ASSERT(nullptr != in_replacement.m_impl);
    UErrorCode status = U_ZERO_ERROR;
    // ICU sees only the flags inside ORLEK_REGEX_VALID_FLAGS, while ORLEK_REGEX_REPLACE_FIRST is
    // read below from the unmasked value.
    icu::RegexMatcher matcher(*in_pattern.m_impl, *m_impl, in_flags & ORLEK_REGEX_VALID_FLAGS, status);
    if (U_FAILURE(status))
    {
        ThrowRegexError(in_pattern);
    }
    // The matcher refers to *m_impl while it works, so the result is built in a separate string.
    // This also keeps the old text when replacing fails.
    icu::UnicodeString result = (0 != (in_flags & ORLEK_REGEX_REPLACE_FIRST))
                                    ? matcher.replaceFirst(*in_replacement.m_impl, status)
                                    : matcher.replaceAll(*in_replacement.m_impl, status);
    if (U_FAILURE(status))
    {
        ThrowRegexError(in_pattern);
    }
    *m_impl = result;
    return *this;
}

// io_start is where the search begins and, on success, where the match begins. With "ab12", the
// pattern [0-9]+ and start 0 it becomes 2 and out_length 2. Without a match both keep their
// values. Unlike RegexReplace, flags outside the valid set abort.
bool orlek_wstring::RegexMatch(const orlek_wstring& in_pattern, std::int32_t& io_start,
                               std::int32_t& out_length, std::uint32_t in_flags) const
{
    if (0 != (in_flags & ~ORLEK_REGEX_VALID_FLAGS))
    {
        orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                    "0 == (in_flags & ~ORLEK_REGEX_VALID_FLAGS)");
    }
    ORLEK_ASSERT(nullptr != in_pattern.m_impl);
    if (nullptr == m_impl)
    {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    // The matcher uses the pattern, so the pattern is declared first and therefore destroyed last.
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(*in_pattern.m_impl, in_flags, status));
    CheckForICUError(status, in_pattern);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(*m_impl, status));
    CheckForICUError(status, in_pattern);
    const bool found = matcher->find(Clamp(io_start, 0, m_impl->length()), status);
    CheckForICUError(status, in_pattern);
    if (!found)
    {
        return false;
    }
    const std::int32_t start = matcher->start(status);
    CheckForICUError(status, in_pattern);
    const std::int32_t end = matcher->end(status);
    CheckForICUError(status, in_pattern);
    // Outputs are written only after both bounds were read without error, so a throw leaves the
    // caller's values alone.
    io_start = start;
    out_length = end - start;
    return true;
}

orlek_wstring orlek_wstring::Substr(std::int32_t in_start, std::int32_t in_length) const
{
    if (nullptr == m_impl)
    {
        return orlek_wstring();
    }
    const std::int32_t start = Clamp(in_start, 0, m_impl->length());
    // Limiting the length to what remains after start avoids adding two caller values, which could
    // overflow. For "hello", start 3 and length 10 give length 2 and "lo".
    const std::int32_t length = Clamp(in_length, 0, m_impl->length() - start);
    orlek_wstring result;
    result.m_impl = new icu::UnicodeString(*m_impl, start, length);
    return result;
}

orlek_wstring orlek_wstring::Substr(std::int32_t in_start) const
{
    if (nullptr == m_impl)
    {
        return orlek_wstring();
    }
    const std::int32_t start = Clamp(in_start, 0, m_impl->length());
    return Substr(start, m_impl->length() - start);
}

// Cuts the text at the first zero unit from in_start on and keeps what comes before in_start. Text
// without such a unit is unchanged.
orlek_wstring& orlek_wstring::ShrinkToNullChar(std::int32_t in_start)
{
    if (nullptr == m_impl)
    {
        return *this;
    }
    const std::int32_t at = m_impl->indexOf(static_cast<char16_t>(0), Clamp(in_start, 0, m_impl->length()));
    if (0 <= at)
    {
        m_impl->truncate(at);
    }
    return *this;
}

orlek_wstring& orlek_wstring::Trim()
{
    if (nullptr == m_impl)
    {
        return *this;
    }
    std::int32_t end = m_impl->length();
    // char32At on the second half of a surrogate pair returns the whole character, and moveIndex32
    // then steps over both units, so no pair is split.
    while (0 < end && IsTrimmedSpace(m_impl->char32At(end - 1)))
    {
        end = m_impl->moveIndex32(end, -1);
    }
    std::int32_t start = 0;
    // Stopping at end keeps start within the kept range; for text of blanks only, both are 0 and
    // the result is empty.
    while (start < end && IsTrimmedSpace(m_impl->char32At(start)))
    {
        start = m_impl->moveIndex32(start, 1);
    }
    // The tail goes first, because removing the front would shift the position held in end.
    m_impl->truncate(end);
    m_impl->remove(0, start);
    return *this;
}

// Removes only spaces and tabs, so a leading line break stays, unlike in Trim. Both are single
// units, which makes stepping by unit enough.
orlek_wstring& orlek_wstring::LTrim()
{
    if (nullptr == m_impl)
    {
        return *this;
    }
    std::int32_t start = 0;
    while (start < m_impl->length() && IsBlankOrTab(m_impl->charAt(start)))
    {
        ++start;
    }
    m_impl->remove(0, start);
    return *this;
}

orlek_wstring& orlek_wstring::RTrim()
{
    if (nullptr == m_impl)
    {
        return *this;
    }
    std::int32_t end = m_impl->length();
    while (0 < end && IsBlankOrTab(m_impl->charAt(end - 1)))
    {
        --end;
    }
    m_impl->truncate(end);
    return *this;
}

orlek_wstring& orlek_wstring::ToUpper(Locale in_locale)
{
    switch (in_locale)
    {
        case LOCALE_DEFAULT:
            if (nullptr != m_impl)
            {
                m_impl->toUpper();
            }
            break;
        case LOCALE_US:
            if (nullptr != m_impl)
            {
                m_impl->toUpper(icu::Locale::getUS());
            }
            break;
        default:
            ORLEK_ABORT_INVALID_ENUM(in_locale);
    }
    return *this;
}

// The locale choice matters for I, which becomes dotless i under a Turkish default locale and
// plain i with LOCALE_US.
orlek_wstring& orlek_wstring::ToLower(Locale in_locale)
{
    switch (in_locale)
    {
        case LOCALE_DEFAULT:
            if (nullptr != m_impl)
            {
                m_impl->toLower();
            }
            break;
        case LOCALE_US:
            if (nullptr != m_impl)
            {
                m_impl->toLower(icu::Locale::getUS());
            }
            break;
        default:
            ORLEK_ABORT_INVALID_ENUM(in_locale);
    }
    return *this;
}

// Returns the next token and moves io_position past its delimiter; begin with 0 and stop at null.
// For "a,b" the calls give "a" with position 2, "b" with position -1, then null. The last token
// already sets -1, so test the result and not the position. A delimiter at the very end adds no
// empty token.
orlek_wstring orlek_wstring::Tokenize(std::int32_t& io_position, const orlek_wstring& in_delimiter) const
{
    ORLEK_ASSERT(nullptr != in_delimiter.m_impl);
    if (nullptr == m_impl || -1 == io_position || io_position >= m_impl->length())
    {
        io_position = -1;
        return orlek_wstring();
    }
    const std::int32_t length = m_impl->length();
    const std::int32_t delimiterLength = in_delimiter.m_impl->length();
    std::int32_t from = io_position < 0 ? 0 : io_position;
    // An escaped delimiter joins the text before it with the next token; the
    // backslash is dropped. Built in a loop: a text of many escaped
    // delimiters must not cost a stack frame each.
    orlek_wstring token;
    for (;;)
    {
        // An empty delimiter is never searched for, so the whole remaining text becomes one token.
        const std::int32_t at = 0 == delimiterLength ? -1 : m_impl->indexOf(*in_delimiter.m_impl, from);
        if (at < 0)
        {
            io_position = -1;
            return AppendToken(token, Substr(from));
        }
        // A backslash directly before the delimiter escapes it. In a\,b,c the delimiter at 2 has
        // its backslash at 1, so "a" and "," are collected and the search resumes at 3. The
        // delimiter at 4 has none, so the token is "a,b" and the position 5.
        const std::int32_t backslash = m_impl->indexOf(static_cast<char16_t>(u'\\'), from);
        if (backslash < 0 || backslash != at - 1)
        {
            io_position = at + delimiterLength;
            return AppendToken(token, Substr(from, at - from));
        }
        AppendToken(token, Substr(from, backslash - from));
        token += in_delimiter;
        from = at + delimiterLength;
        if (from >= length)
        {
            io_position = -1;
            return token;
        }
    }
}

// Null and empty text both give 0; use IsNull to tell them apart.
std::int32_t orlek_wstring::GetLength() const
{
    return nullptr != m_impl ? m_impl->length() : 0;
}

// The index counts units, yet the result is a full code point: either half of a surrogate pair
// gives the same character.
std::int32_t orlek_wstring::Char32At(std::int32_t in_index) const
{
    ORLEK_ASSERT(nullptr != m_impl);
    ORLEK_ASSERT(0 <= in_index && in_index < m_impl->length());
    return m_impl->char32At(in_index);
}

// Only null text is answered with false here; an index outside the text still meets the assertion
// in Char32At. The two tests below behave alike.
bool orlek_wstring::IsAlpha(std::int32_t in_index) const
{
    if (nullptr == m_impl)
    {
        return false;
    }
    return u_isUAlphabetic(Char32At(in_index));
}

bool orlek_wstring::IsAlphaNumeric(std::int32_t in_index) const
{
    if (nullptr == m_impl)
    {
        return false;
    }
    return u_isalnum(Char32At(in_index));
}

bool orlek_wstring::IsWhitespace(std::int32_t in_index) const
{
    if (nullptr == m_impl)
    {
        return false;
    }
    return u_isWhitespace(Char32At(in_index));
}

// The buffer need not end in a zero unit, so use it together with GetLength, and only until the
// string is next changed.
const char16_t* orlek_wstring::GetConstBuffer() const
{
    return nullptr != m_impl ? m_impl->getBuffer() : nullptr;
}

// Opens the text for direct writing, creating it if null. ICU treats the string as unusable until
// ReleaseWritableBuffer is called, so nothing else may be called in between. The size is in bytes.
char16_t* orlek_wstring::GetWritableBuffer(std::int32_t in_numBytes)
{
    const std::int32_t bytes = in_numBytes < 0 ? 0 : in_numBytes;
    if (nullptr == m_impl)
    {
        m_impl = new icu::UnicodeString((bytes + 1) / 2, 0, 0);
    }
    // At least one unit is requested, even for zero bytes.
    return m_impl->getBuffer(std::max<std::int32_t>(1, bytes / 2));
}

void orlek_wstring::ReleaseWritableBuffer(std::int32_t in_numBytes)
{
    if (nullptr == m_impl)
    {
        return;
    }
    // Sets the new length: 10 bytes make 5 units. ICU takes -1 as a request to find the
    // terminating zero unit itself.
    m_impl->releaseBuffer(ORLEK_NTS == in_numBytes ? -1 : std::max<std::int32_t>(0, in_numBytes / 2));
}

// Only encodings with one-byte code units are accepted, while GetAsEncodedBytes takes wider ones
// too. Null and empty text both give an empty result.
std::string orlek_wstring::GetAsAnsiString(EncodingType in_encoding) const
{
    ORLEK_ASSERT(1 == EncodingInfo::GetNumBytesInCodeUnit(in_encoding));
    if (nullptr == m_impl || m_impl->isEmpty())
    {
        return std::string();
    }
    return WStringConversion::FromUnicode(*m_impl, in_encoding);
}

std::wstring orlek_wstring::GetAsPlatformWString() const
{
    if (nullptr == m_impl || m_impl->isEmpty())
    {
        return std::wstring();
    }
    const std::string bytes = WStringConversion::FromUnicode(*m_impl, ENC_UTF32_LE);
    ORLEK_ASSERT(0 == bytes.size() % 4);
    std::wstring text(bytes.size() / 4, L'\0');
    // The bytes are already little-endian UTF-32, one wchar_t for every four, so a surrogate pair
    // ends up as a single wchar_t. Copying avoids reading the byte string through a misaligned
    // pointer.
    std::memcpy(&text[0], bytes.data(), bytes.size());
    return text;
}

std::string orlek_wstring::GetAsEncodedBytes(EncodingType in_encoding) const
{
    if (nullptr == m_impl || m_impl->isEmpty())
    {
        return std::string();
    }
    return WStringConversion::FromUnicode(*m_impl, in_encoding);
}

// An invalid setting falls back to ICU's default encoding. Strings built earlier were already
// converted to UTF-16 and do not change.
void orlek_wstring::InitializeAppCharEncoding()
{
    Platform::LogToStdErr("orlek_wstring::InitializeAnsiEncoding()");
    EncodingType encoding = OrlekSettingReader::GetAppCharEncoding();
    if (ENC_INVALID == encoding)
    {
        encoding = ICUUtils::GetDefaultAnsiEncoding();
    }
    s_appCharEncoding = encoding;
}

void orlek_wstring::SetDriverManagerEncoding(EncodingType in_encoding)
{
    Platform::LogToStdErr("orlek_wstring::SetDriverManagerEncoding()");
    s_driverManagerEncoding = in_encoding;
}

// Only records the encoding; text already held stays UTF-16.
void orlek_wstring::SetDatabaseWCharEncoding(EncodingType in_encoding)
{
    s_databaseWCharEncoding = in_encoding;
}

void orlek_wstring::SetDatabaseCharEncoding(EncodingType in_encoding)
{
    s_databaseCharEncoding = in_encoding;
}

std::string orlek_wstring::GetEncodingName(EncodingType in_encoding)
{
    return ICUUtils::GetEncoding(in_encoding);
}

}  // namespace Support
}  // namespace Orlek
