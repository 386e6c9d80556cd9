#pragma once

#include "Support/orlek_wstring.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

struct URegularExpression;

namespace Orlek
{
namespace Support
{
// Finds the ODBC escape clauses, parameter markers, LIKE ... ESCAPE forms and
// CONVERT( calls of an SQL text and lets a replacer rewrite each of them. The
// scanner only splits; what an escape means is the replacer's business.
class ODBCEscaper
{
public:
    enum ESC_TYPE
    {
        UNKNOWN = 0,
        PARAM = 1,
        FUNC = 2,
        LIKEESCAPE = 3,
        DATE = 4,
        ESCAPE = 5,
        GUID = 6,
        INTERVAL = 7,
        TIME = 8,
        TIMESTAMP = 9,
        OUTERJOIN = 10,
        CALL = 11,
        RESULT = 12,
        FN = 13
    };

    // Names of the kinds, for trace lines.
    static const char* const type_name[14];

    // Deepest nesting of escapes inside escapes that a text may use; deeper
    // texts are rejected instead of exhausting the stack.
    static const std::int32_t MAX_NESTING_DEPTH = 256;

    class IReplacer
    {
    public:
        virtual ~IReplacer() {}

        // Returns the text that replaces one escape. For PARAM the vector must
        // be left as it is: the scanner keeps collecting arguments into it.
        virtual orlek_wstring operator()(ESC_TYPE in_type, std::vector<orlek_wstring>& io_args) = 0;
    };

    // One compiled ICU regular expression with its own match state.
    class RAIIRegularExpression
    {
    public:
        explicit RAIIRegularExpression(const char* in_pattern);

        // Shares the compiled pattern; the match state is the copy's own.
        RAIIRegularExpression(const RAIIRegularExpression& in_other);

        ~RAIIRegularExpression();

        // The string's buffer must outlive the use of the expression. Each
        // match on it gets a time budget that grows with the text's length;
        // a match that exceeds it fails with "EscapeScanTimeLimit".
        void SetText(const orlek_wstring& in_text);

        // Searches the whole input from in_start on (look-behind sees text
        // before in_start).
        bool Find(std::int32_t in_start);

        // Matches only a match that starts at in_start (look-behind sees text
        // before it).
        bool LookingAt(std::int32_t in_start);

        // Bounds of a group of the last match; -1 when it did not take part.
        std::int32_t GetGroupStart(std::int32_t in_group);
        std::int32_t GetGroupEnd(std::int32_t in_group);

        // Long matches ask the escaper's interruption now and then.
        void ReportProgressTo(ODBCEscaper* in_escaper);

    private:
        RAIIRegularExpression& operator=(const RAIIRegularExpression&) = delete;

        URegularExpression* m_regex;
    };

    // Builds nothing yet: the expressions are cloned for the first text that
    // needs them.
    ODBCEscaper();

    ~ODBCEscaper();

    // The text with every escape, parameter marker, LIKE ... ESCAPE form and
    // CONVERT( call replaced through the replacer. A short text that cannot
    // hold any of them is returned as it is without running the expressions.
    orlek_wstring Apply(IReplacer& in_replacer, const orlek_wstring& in_text);

    // The texts the expressions have been run on in this process.
    static std::uint64_t GetScannedTextCount();

    // Called when Apply starts and then now and then while it runs, also from inside a long match, so
    // that a text's scan ends soon after it should (a cancel, a deadline): it throws to end the scan, and
    // Apply throws what it threw. None by default.
    void SetInterruption(std::function<void()> in_interruption);

private:
    friend struct InterruptionAccess;

    // Runs the interruption every so many steps of the scan.
    void Step();

    // The interruption from inside a match: false when it threw, which it keeps for Apply to throw.
    bool PollInterruption() noexcept;

    std::int32_t Apply(IReplacer& in_replacer, std::int32_t in_start, std::int32_t in_depth,
                       orlek_wstring& io_result);

    std::int32_t Scan(std::int32_t in_start, const char* in_stopSet);

    void DoReplace(IReplacer& in_replacer, ESC_TYPE in_type, std::vector<orlek_wstring>& io_args,
                   orlek_wstring& io_result);

    ODBCEscaper(const ODBCEscaper&) = delete;
    ODBCEscaper& operator=(const ODBCEscaper&) = delete;

    struct Expressions;

    std::unique_ptr<Expressions> m_expressions;
    const orlek_wstring* m_text;
    std::function<void()> m_interruption;
    std::exception_ptr m_interrupted;
    std::uint32_t m_steps = 0;
};
}  // namespace Support
}  // namespace Orlek
