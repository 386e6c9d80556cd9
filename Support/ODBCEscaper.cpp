#include "Support/ODBCEscaper.h"

#include "Support/ODBCEscaperPatterns.h"

#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

#include <unicode/uchar.h>
#include <unicode/uregex.h>
#include <unicode/utf16.h>

#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace Orlek
{
namespace Support
{
// The match callback's way to the escaper's interruption.
struct InterruptionAccess
{
    static bool Poll(ODBCEscaper* io_escaper) { return io_escaper->PollInterruption(); }
};

namespace
{
// Backstop for a pattern that would still backtrack badly: a match may take
// a fixed allowance plus a share proportional to the text (units of about a
// tenth of a millisecond), ten times what a linear scan of the text needs.
const std::int32_t TIME_LIMIT_BASE = 1000;
const std::int32_t TIME_LIMIT_UNITS_PER_STEP = 64;

// The matcher keeps a few words per loop iteration; texts dense in tokens
// need more than ICU's default of 8 MB before they fail with a stack error.
const std::int32_t STACK_LIMIT_BYTES = 64 * 1024 * 1024;

// Scan steps between two calls of the interruption: a step is a search or a replacement, each bounded by
// the match limits, so the calls stay frequent while costing the scan nothing it would notice.
const std::uint32_t STEPS_PER_INTERRUPTION_CHECK = 16;

// A match that the interruption stopped: Apply throws what the interruption threw in its place.
struct ScanInterrupted
{
};

enum WalkState
{
    STATE_INIT = 0,
    STATE_ARGS = 1,
    STATE_OJ = 2,
    STATE_JUNK = 3
};

const char* const STATE_NAMES[] = {"init", "args", "oj", "junk"};
const char* const STATE_STOPS[] = {"?{", ",)(}?{", "{}?", "}"};

// Turns an ICU status into the system's failure: out of memory is the
// standard allocation failure, any other error "ICUError", a warning a trace.
void CheckICUStatus(const char* in_function, UErrorCode in_status)
{
    if (U_ZERO_ERROR == in_status)
    {
        return;
    }
    if (U_MEMORY_ALLOCATION_ERROR == in_status)
    {
        throw std::bad_alloc();
    }
    if (U_REGEX_STOPPED_BY_CALLER == in_status)
    {
        throw ScanInterrupted();
    }
    if (U_REGEX_TIME_OUT == in_status)
    {
        ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("EscapeScanTimeLimit")));
    }
    if (U_FAILURE(in_status))
    {
        std::vector<orlek_wstring> params;
        params.push_back(orlek_wstring(in_function));
        params.push_back(orlek_wstring(u_errorName(in_status)));
        ORLEK_THROW(SupportException(SupportError(SI_ERR_ICU), params));
    }
    ORLEK_TRACE(3, "%s() => %s", in_function, u_errorName(in_status));
}

// ICU calls this every few thousand steps of a match; false stops the match.
UBool U_CALLCONV OnMatchProgress(const void* in_escaper, int32_t)
{
    // The escaper handed itself over as the callback's context.
    return InterruptionAccess::Poll(static_cast<ODBCEscaper*>(const_cast<void*>(in_escaper)));
}

// The budget of one match on a text of in_length units.
std::int32_t TimeLimitFor(std::int32_t in_length)
{
    return TIME_LIMIT_BASE + in_length / TIME_LIMIT_UNITS_PER_STEP;
}

// The three expressions are compiled once per process; escapers clone them.
ODBCEscaper::RAIIRegularExpression& ScanExpression()
{
    static ODBCEscaper::RAIIRegularExpression s_re_scan(EscaperPatterns::SCAN);
    return s_re_scan;
}

ODBCEscaper::RAIIRegularExpression& TypeExpression()
{
    static ODBCEscaper::RAIIRegularExpression s_re_type(EscaperPatterns::TYPE);
    return s_re_type;
}

ODBCEscaper::RAIIRegularExpression& LikeEscapeExpression()
{
    static ODBCEscaper::RAIIRegularExpression s_re_likeEscape(EscaperPatterns::LIKE_ESCAPE);
    return s_re_likeEscape;
}

// Longer texts are always scanned: within this length no text can exhaust a
// match's time budget or stack (a plain text of dense tokens needs about two
// million units for that), so passing a plain one by loses no diagnostic.
const std::int32_t PLAIN_TEXT_MAX_LENGTH = 32 * 1024;

std::atomic<std::uint64_t> s_scannedTexts{0};

// Whether the ASCII text has the keyword, in any case, at in_at.
bool HasKeywordAt(const char16_t* in_units, std::int32_t in_length, std::int32_t in_at, const char* in_keyword)
{
    for (const char* letter = in_keyword; 0 != *letter; ++letter, ++in_at)
    {
        if ((in_at >= in_length) || (*letter != (in_units[in_at] | 0x20)))
        {
            return false;
        }
    }
    return true;
}

// Whether the scanner could change the text or fail on it. Whatever it
// rewrites starts at a marker '?', at a clause's '{', or at LIKE or CONVERT(
// in any case, KELVIN SIGN included; so an ASCII text with none of these is
// its own rewriting. Only short texts are judged (see PLAIN_TEXT_MAX_LENGTH).
bool MayHoldEscapes(const orlek_wstring& in_text)
{
    const std::int32_t length = in_text.GetLength();
    if (length > PLAIN_TEXT_MAX_LENGTH)
    {
        return true;
    }
    const char16_t* units = in_text.GetConstBuffer();
    for (std::int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = units[i];
        if ((unit >= 0x80) || ('?' == unit) || ('{' == unit))
        {
            return true;
        }
        // Sets an ASCII capital to its small letter; no other unit becomes a letter.
        const char16_t folded = unit | 0x20;
        if ((('l' == folded) && HasKeywordAt(units, length, i + 1, "ike")) ||
            (('c' == folded) && HasKeywordAt(units, length, i + 1, "onvert") && (i + 7 < length) &&
             ('(' == units[i + 7])))
        {
            return true;
        }
    }
    return false;
}

// Trace texts are built only when a line of that level would be written.
bool TraceOn(int in_level)
{
    return (0 != orlek_trace_mode) && orlek_trace_enabled(in_level);
}

bool IsLetter(UChar32 in_char)
{
    return u_isalpha(in_char);
}

// Whether the string ends in a letter or a digit, so that a replacement
// appended to it needs a separating blank.
bool EndsInAlphaNumeric(const orlek_wstring& in_string)
{
    const std::int32_t length = in_string.GetLength();
    if (0 == length)
    {
        return false;
    }
    const UChar* units = reinterpret_cast<const UChar*>(in_string.GetConstBuffer());
    UChar32 last = 0;
    std::int32_t at = length;
    U16_PREV(units, 0, at, last);
    return u_isalnum(last);
}

std::string ToUtf8(const orlek_wstring& in_string)
{
    return in_string.GetAsAnsiString(ENC_UTF8);
}

// Restores the scanner's text pointer on every way out of Apply.
class TextPointerGuard
{
public:
    explicit TextPointerGuard(const orlek_wstring*& io_pointer) : m_pointer(io_pointer) {}
    ~TextPointerGuard() { m_pointer = nullptr; }

private:
    const orlek_wstring*& m_pointer;
};
}  // namespace

const char* const ODBCEscaper::type_name[14] = {"UNKNOWN",   "PARAM", "FUNC",     "LIKEESCAPE", "DATE",
                                                "ESCAPE",    "GUID",  "INTERVAL", "TIME",       "TIMESTAMP",
                                                "OUTERJOIN", "CALL",  "RESULT",   "FN"};

ODBCEscaper::RAIIRegularExpression::RAIIRegularExpression(const char* in_pattern) : m_regex(nullptr)
{
    UErrorCode status = U_ZERO_ERROR;
    m_regex = uregex_openC(in_pattern, EscaperPatterns::FLAGS, nullptr, &status);
    if (U_FAILURE(status) && (nullptr != m_regex))
    {
        uregex_close(m_regex);
        m_regex = nullptr;
    }
    CheckICUStatus("uregex_openC", status);
}

ODBCEscaper::RAIIRegularExpression::RAIIRegularExpression(const RAIIRegularExpression& in_other)
    : m_regex(nullptr)
{
    UErrorCode status = U_ZERO_ERROR;
    m_regex = uregex_clone(in_other.m_regex, &status);
    if (U_FAILURE(status) && (nullptr != m_regex))
    {
        uregex_close(m_regex);
        m_regex = nullptr;
    }
    CheckICUStatus("uregex_clone", status);
}

ODBCEscaper::RAIIRegularExpression::~RAIIRegularExpression()
{
    if (nullptr != m_regex)
    {
        uregex_close(m_regex);
        m_regex = nullptr;
    }
}

void ODBCEscaper::RAIIRegularExpression::SetText(const orlek_wstring& in_text)
{
    UErrorCode status = U_ZERO_ERROR;
    static const UChar EMPTY[1] = {0};
    const UChar* units = reinterpret_cast<const UChar*>(in_text.GetConstBuffer());
    uregex_setText(m_regex, (nullptr == units) ? EMPTY : units, in_text.GetLength(), &status);
    CheckICUStatus("uregex_setText", status);
    uregex_setTimeLimit(m_regex, TimeLimitFor(in_text.GetLength()), &status);
    CheckICUStatus("uregex_setTimeLimit", status);
    uregex_setStackLimit(m_regex, STACK_LIMIT_BYTES, &status);
    CheckICUStatus("uregex_setStackLimit", status);
}

bool ODBCEscaper::RAIIRegularExpression::Find(std::int32_t in_start)
{
    UErrorCode status = U_ZERO_ERROR;
    const UBool found = uregex_find(m_regex, in_start, &status);
    CheckICUStatus("uregex_find", status);
    return found;
}

bool ODBCEscaper::RAIIRegularExpression::LookingAt(std::int32_t in_start)
{
    UErrorCode status = U_ZERO_ERROR;
    const UBool found = uregex_lookingAt(m_regex, in_start, &status);
    CheckICUStatus("uregex_lookingAt", status);
    return found;
}

std::int32_t ODBCEscaper::RAIIRegularExpression::GetGroupStart(std::int32_t in_group)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t start = uregex_start(m_regex, in_group, &status);
    CheckICUStatus("uregex_start", status);
    return start;
}

std::int32_t ODBCEscaper::RAIIRegularExpression::GetGroupEnd(std::int32_t in_group)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t end = uregex_end(m_regex, in_group, &status);
    CheckICUStatus("uregex_end", status);
    return end;
}

void ODBCEscaper::RAIIRegularExpression::ReportProgressTo(ODBCEscaper* in_escaper)
{
    UErrorCode status = U_ZERO_ERROR;
    uregex_setMatchCallback(m_regex, (nullptr == in_escaper) ? nullptr : &OnMatchProgress, in_escaper,
                            &status);
    CheckICUStatus("uregex_setMatchCallback", status);
}

// The escaper's own clones of the process's three expressions.
struct ODBCEscaper::Expressions
{
    Expressions() : m_scan(ScanExpression()), m_type(TypeExpression()), m_likeEscape(LikeEscapeExpression()) {}

    RAIIRegularExpression m_scan;
    RAIIRegularExpression m_type;
    RAIIRegularExpression m_likeEscape;
};

ODBCEscaper::ODBCEscaper() : m_text(nullptr) {}

ODBCEscaper::~ODBCEscaper() {}

std::uint64_t ODBCEscaper::GetScannedTextCount()
{
    return s_scannedTexts.load(std::memory_order_relaxed);
}

void ODBCEscaper::SetInterruption(std::function<void()> in_interruption)
{
    m_interruption = std::move(in_interruption);
}

void ODBCEscaper::Step()
{
    if (m_interruption && (0 == (++m_steps % STEPS_PER_INTERRUPTION_CHECK)))
    {
        m_interruption();
    }
}

bool ODBCEscaper::PollInterruption() noexcept
{
    try
    {
        m_interruption();
        return true;
    }
    catch (...)
    {
        m_interrupted = std::current_exception();
        return false;
    }
}

orlek_wstring ODBCEscaper::Apply(IReplacer& in_replacer, const orlek_wstring& in_text)
{
    if (in_text.IsNull() || in_text.IsEmpty())
    {
        return in_text;
    }
    if (m_interruption)
    {
        m_interruption();
    }

    // Building the expressions is most of what the first query of a process
    // costs; a traced text is still scanned, so that its trace stays whole.
    if (!TraceOn(3) && !MayHoldEscapes(in_text))
    {
        return in_text;
    }
    if (!m_expressions)
    {
        m_expressions.reset(new Expressions());
    }
    s_scannedTexts.fetch_add(1, std::memory_order_relaxed);

    TextPointerGuard guard(m_text);
    m_text = &in_text;
    m_expressions->m_scan.SetText(in_text);
    m_expressions->m_type.SetText(in_text);
    m_expressions->m_likeEscape.SetText(in_text);
    ODBCEscaper* const watcher = m_interruption ? this : nullptr;
    m_expressions->m_scan.ReportProgressTo(watcher);
    m_expressions->m_type.ReportProgressTo(watcher);
    m_expressions->m_likeEscape.ReportProgressTo(watcher);
    m_interrupted = nullptr;

    if (TraceOn(3))
    {
        ORLEK_TRACE(3, "< [%s] bytes=%d", ToUtf8(in_text).c_str(), in_text.GetLengthInBytes());
        ORLEK_TDUMP(4, in_text.GetConstBuffer(), in_text.GetLengthInBytes(), "text");
    }

    orlek_wstring result;
    std::int32_t end = 0;
    try
    {
        end = Apply(in_replacer, 0, 0, result);
    }
    catch (const ScanInterrupted&)
    {
        if (m_interrupted)
        {
            std::rethrow_exception(m_interrupted);
        }
        throw;
    }

    if (TraceOn(3))
    {
        ORLEK_TRACE(3, "> %d/%d [%s]", end, in_text.GetLength(), ToUtf8(result).c_str());
    }
    return result;
}

std::int32_t ODBCEscaper::Scan(std::int32_t in_start, const char* in_stopSet)
{
    const std::int32_t length = m_text->GetLength();
    const UChar* units = reinterpret_cast<const UChar*>(m_text->GetConstBuffer());
    std::int32_t start = in_start;
    for (;;)
    {
        Step();
        if (!m_expressions->m_scan.Find(start))
        {
            return length;
        }
        const std::int32_t stop = m_expressions->m_scan.GetGroupEnd(0);
        if (stop >= length)
        {
            return length;
        }
        const UChar unit = units[stop];
        if (IsLetter(unit) ||
            ((unit < 0x80) && (nullptr != std::strchr(in_stopSet, static_cast<char>(unit)))))
        {
            ORLEK_TRACE(3, "scan from %d stops at %d", start, stop);
            return stop;
        }
        start = stop + 1;
    }
}

void ODBCEscaper::DoReplace(IReplacer& in_replacer, ESC_TYPE in_type, std::vector<orlek_wstring>& io_args,
                            orlek_wstring& io_result)
{
    for (std::size_t i = 1; i < io_args.size(); ++i)
    {
        io_args[i].LTrim();
    }
    if (EndsInAlphaNumeric(io_result))
    {
        io_result += orlek_wstring(" ");
    }
    if (TraceOn(3))
    {
        ORLEK_TRACE(3, "replace %s with %d arguments", type_name[in_type], static_cast<int>(io_args.size()));
    }
    io_result += in_replacer(in_type, io_args);
    io_args.clear();
    Step();
}

std::int32_t ODBCEscaper::Apply(IReplacer& in_replacer, std::int32_t in_start, std::int32_t in_depth,
                                orlek_wstring& io_result)
{
    if (in_depth > MAX_NESTING_DEPTH)
    {
        std::vector<orlek_wstring> params;
        params.push_back(orlek_wstring(std::to_string(MAX_NESTING_DEPTH)));
        ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("EscapeNestingTooDeep"), params,
                                   -1, -1));
    }
    if (TraceOn(3))
    {
        ORLEK_TRACE(3, "< start=%d depth=%d sofar=[%s]", in_start, in_depth, ToUtf8(io_result).c_str());
    }

    const std::int32_t length = m_text->GetLength();
    const UChar* units = reinterpret_cast<const UChar*>(m_text->GetConstBuffer());

    WalkState state = STATE_INIT;
    std::vector<orlek_wstring> args;
    orlek_wstring junk;
    ESC_TYPE etype = UNKNOWN;
    std::int32_t round = 0;
    // Where the open escape of this level began; an escape that the text
    // leaves open is copied unchanged rather than dropped.
    std::int32_t escapeStart = in_start;
    std::int32_t position = in_start;

    for (;;)
    {
        orlek_wstring& target =
            (STATE_INIT == state) ? io_result : ((STATE_JUNK == state) ? junk : args.back());

        const std::int32_t stop = Scan(position, STATE_STOPS[state]);
        if (stop > position)
        {
            target += m_text->Substr(position, stop - position);
        }
        if (stop >= length)
        {
            if ((STATE_INIT != state) && (0 == in_depth))
            {
                io_result += m_text->Substr(escapeStart);
            }
            return stop;
        }

        const UChar unit = units[stop];
        if (IsLetter(unit))
        {
            if (STATE_INIT != state)
            {
                // A CONVERT( or LIKE inside an argument, an outer join or the
                // tail of a call stays in place within that text.
                position = Apply(in_replacer, stop, in_depth + 1, target);
                if (TraceOn(3))
                {
                    ORLEK_TRACE(3, "unnest to depth:%d result=[%s] state:%s", in_depth,
                                ToUtf8(io_result).c_str(), STATE_NAMES[state]);
                }
                continue;
            }
            escapeStart = stop;
            if (('L' == unit) || ('l' == unit))
            {
                if (!m_expressions->m_likeEscape.LookingAt(stop))
                {
                    io_result += orlek_wstring("LIKE");
                    position = stop + 4;
                    if (0 < in_depth)
                    {
                        return position;
                    }
                    continue;
                }
                const std::int32_t patternStart = m_expressions->m_likeEscape.GetGroupStart(2);
                const std::int32_t patternEnd = m_expressions->m_likeEscape.GetGroupEnd(2);
                std::int32_t escStart = m_expressions->m_likeEscape.GetGroupStart(3);
                std::int32_t escEnd = m_expressions->m_likeEscape.GetGroupEnd(3);
                if (escStart < 0)
                {
                    escStart = m_expressions->m_likeEscape.GetGroupStart(4);
                    escEnd = m_expressions->m_likeEscape.GetGroupEnd(4);
                }
                const std::int32_t matchEnd = m_expressions->m_likeEscape.GetGroupEnd(0);

                io_result += m_text->Substr(stop, patternStart - stop);
                args.clear();
                orlek_wstring pattern = m_text->Substr(patternStart, patternEnd - patternStart);
                orlek_wstring escapeValue = m_text->Substr(escStart, escEnd - escStart);
                const orlek_wstring marker("?");
                if (pattern == marker)
                {
                    pattern = in_replacer(PARAM, args);
                }
                if (escapeValue == marker)
                {
                    escapeValue = in_replacer(PARAM, args);
                }
                args.push_back(pattern);
                args.push_back(escapeValue);
                DoReplace(in_replacer, LIKEESCAPE, args, io_result);
                etype = LIKEESCAPE;
                position = matchEnd;
                if (0 < in_depth)
                {
                    return position;
                }
                state = STATE_INIT;
                continue;
            }

            // CONVERT immediately followed by its parenthesis.
            args.clear();
            args.push_back(m_text->Substr(stop, 7));
            args.push_back(orlek_wstring(""));
            etype = FUNC;
            round = 1;
            state = STATE_ARGS;
            position = stop + 8;
            continue;
        }

        position = stop + 1;
        switch (unit)
        {
            case '?':
            {
                target += in_replacer(PARAM, args);
                break;
            }
            case '{':
            {
                if (STATE_INIT != state)
                {
                    position = Apply(in_replacer, stop, in_depth + 1, args.back());
                    if (TraceOn(3))
                    {
                        ORLEK_TRACE(3, "unnest to depth:%d result=[%s] args:[%d]", in_depth,
                                    ToUtf8(io_result).c_str(), static_cast<int>(args.size()));
                    }
                    break;
                }
                escapeStart = stop;
                if (!m_expressions->m_type.LookingAt(position))
                {
                    // An unknown clause: the rest goes out as written.
                    io_result += m_text->Substr(stop);
                    return length;
                }
                const std::int32_t keyword = m_expressions->m_type.GetGroupStart(1);
                const std::int32_t matchEnd = m_expressions->m_type.GetGroupEnd(0);
                const UChar first = u_tolower(units[keyword]);
                switch (first)
                {
                    case 'c':
                        etype = CALL;
                        break;
                    case 'd':
                        etype = DATE;
                        break;
                    case 'e':
                        etype = ESCAPE;
                        break;
                    case 'f':
                        etype = FN;
                        break;
                    case 'g':
                        etype = GUID;
                        break;
                    case 'i':
                        etype = INTERVAL;
                        break;
                    case 'o':
                        etype = OUTERJOIN;
                        break;
                    case 't':
                        etype = ((keyword + 1 < length) && ('s' == u_tolower(units[keyword + 1]))) ? TIMESTAMP
                                                                                                   : TIME;
                        break;
                    default:
                        etype = RESULT;
                        break;
                }
                args.clear();

                if (OUTERJOIN == etype)
                {
                    args.push_back(orlek_wstring(""));
                    state = STATE_OJ;
                    position = matchEnd;
                    break;
                }
                if ((CALL == etype) || (RESULT == etype) || (FN == etype))
                {
                    const std::int32_t nameStart = m_expressions->m_type.GetGroupStart(3);
                    const std::int32_t nameEnd = m_expressions->m_type.GetGroupEnd(3);
                    const std::int32_t opener = m_expressions->m_type.GetGroupStart(4);
                    args.push_back(m_text->Substr(nameStart, nameEnd - nameStart));
                    state = STATE_ARGS;
                    if ('}' == units[opener])
                    {
                        position = opener;
                    }
                    else
                    {
                        args.push_back(orlek_wstring(""));
                        round = 1;
                        position = matchEnd;
                    }
                    break;
                }

                // A literal clause closes within the match.
                const std::int32_t literalStart = m_expressions->m_type.GetGroupStart(2);
                const std::int32_t literalEnd = m_expressions->m_type.GetGroupEnd(2);
                args.push_back(m_text->Substr(literalStart, literalEnd - literalStart));
                if (EndsInAlphaNumeric(io_result))
                {
                    io_result += orlek_wstring(" ");
                }
                io_result += in_replacer(etype, args);
                position = matchEnd;
                if (0 < in_depth)
                {
                    return position;
                }
                args.clear();
                break;
            }
            case '}':
            {
                DoReplace(in_replacer, etype, args, io_result);
                io_result += junk;
                junk.Clear();
                round = 0;
                if (0 < in_depth)
                {
                    return position;
                }
                state = STATE_INIT;
                break;
            }
            case '(':
            {
                target += orlek_wstring("(");
                ++round;
                break;
            }
            case ')':
            {
                --round;
                if (0 < round)
                {
                    target += orlek_wstring(")");
                    break;
                }
                round = 0;
                if (etype > OUTERJOIN)
                {
                    state = STATE_JUNK;
                    break;
                }
                DoReplace(in_replacer, etype, args, io_result);
                if (0 < in_depth)
                {
                    return position;
                }
                state = STATE_INIT;
                break;
            }
            case ',':
            {
                if (1 == round)
                {
                    args.push_back(orlek_wstring(""));
                }
                else
                {
                    target += orlek_wstring(",");
                }
                break;
            }
            default:
                break;
        }
    }
}
}  // namespace Support
}  // namespace Orlek
