/*
 * Parses an interval literal such as INTERVAL '5' DAY(3) TO SECOND(2) into an IntervalData record
 * supplied by the caller. Parse resets the record, loads the scanner and starts a fresh
 * GrammarRun, which pulls tokens one at a time and fills the record as it goes. The outcome is the
 * returned flag plus one message, while exceptions pass through after the scanner has dropped its
 * text. The parser owns its scanner but merely points at the record, which must outlive any later
 * use of GetIntervalData.
 */
#include "Support/IntervalParser.h"

#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/IntervalParser/IntervalLexer.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <limits>
#include <new>

namespace Orlek
{
namespace Support
{

namespace
{

const char* const SYNTAX_ERROR = "syntax error";

// SECOND is kept apart because it has its own precision forms, both alone and after TO.
bool IsNonSecondField(int32_t in_token)
{
    return in_token == ITOK_YEAR || in_token == ITOK_MONTH || in_token == ITOK_DAY || in_token == ITOK_HOUR ||
           in_token == ITOK_MINUTE;
}

IntervalType SingleFieldKind(int32_t in_field)
{
    switch (in_field)
    {
        case ITOK_MONTH:
            return INTERVAL_MONTH;
        case ITOK_YEAR:
            return INTERVAL_YEAR;
        case ITOK_DAY:
            return INTERVAL_DAY;
        case ITOK_HOUR:
            return INTERVAL_HOUR;
        case ITOK_MINUTE:
            return INTERVAL_MINUTE;
        case ITOK_SECOND:
            return INTERVAL_SECOND;
        default:
            return INTERVAL_NONE;
    }
}

// Pairs run from a larger to a smaller field. Any other combination, such as YEAR TO DAY, gives
// INTERVAL_NONE, which Qualifier stores as the type without reporting a syntax error.
IntervalType FieldPairKind(int32_t in_start, int32_t in_end)
{
    if (in_start == ITOK_YEAR && in_end == ITOK_MONTH)
        return INTERVAL_YEAR_TO_MONTH;
    if (in_start == ITOK_DAY && in_end == ITOK_HOUR)
        return INTERVAL_DAY_TO_HOUR;
    if (in_start == ITOK_DAY && in_end == ITOK_MINUTE)
        return INTERVAL_DAY_TO_MINUTE;
    if (in_start == ITOK_DAY && in_end == ITOK_SECOND)
        return INTERVAL_DAY_TO_SECOND;
    if (in_start == ITOK_HOUR && in_end == ITOK_MINUTE)
        return INTERVAL_HOUR_TO_MINUTE;
    if (in_start == ITOK_HOUR && in_end == ITOK_SECOND)
        return INTERVAL_HOUR_TO_SECOND;
    if (in_start == ITOK_MINUTE && in_end == ITOK_SECOND)
        return INTERVAL_MINUTE_TO_SECOND;
    return INTERVAL_NONE;
}

// Clamps instead of narrowing, so 40000 becomes 32767 rather than wrapping to a negative number.
int16_t ToFractionalPrecision(int32_t in_value)
{
    return in_value > std::numeric_limits<int16_t>::max() ? std::numeric_limits<int16_t>::max()
                                                          : static_cast<int16_t>(in_value);
}

// Recursive descent over the literal grammar with one token of look-ahead. The
// record is written at the points where the grammar's productions complete, and
// the parse ends with success as soon as a literal is complete: whatever follows
// it is never examined beyond the one token needed to close the qualifier.
class GrammarRun
{
public:
    GrammarRun(IntervalLexer& in_lexer, IntervalData& io_data) : m_lexer(in_lexer), m_data(io_data) {}

    // Returns false at the first token that does not fit. Fields written before that point keep
    // their values, so after a failure the record may hold a sign and a value but no type.
    bool Run()
    {
        int32_t token = Peek();
        // Empty or blank text counts as success and leaves the record as Parse reset it. A lone
        // opening brace does not, since INTERVAL must follow it.
        if (ITOK_END == token)
        {
            return true;
        }
        bool braced = false;
        if ('{' == token)
        {
            Consume();
            braced = true;
            token = Peek();
        }
        if (ITOK_INTERVAL != token)
        {
            return false;
        }
        Consume();

        token = Peek();
        // Written for unsigned literals too; a plus sign is accepted and has no effect on the
        // record.
        m_data.m_isNegative = ('-' == token);
        if ('+' == token || '-' == token)
        {
            Consume();
        }

        if (ITOK_INTERVALVALUE != Peek())
        {
            return false;
        }
        // The scanner only produces quoted tokens of at least two characters.
        m_data.m_value.assign(m_text, 1, m_text.size() - 2);
        Consume();

        if (!Qualifier())
        {
            return false;
        }
        // A closing brace is demanded just when an opening one was read.
        if (braced)
        {
            if ('}' != Peek())
            {
                return false;
            }
            Consume();
        }
        return true;
    }

private:
    // Fetches a token if none is pending, so repeated calls return the same one. Fetching may
    // overwrite m_text and m_number, so their values must be taken before the next token is
    // fetched.
    int32_t Peek()
    {
        if (!m_hasLookahead)
        {
            m_lookahead = m_lexer.Next(m_text, m_number);
            m_hasLookahead = true;
        }
        return m_lookahead;
    }

    // Drops just the pending mark; m_text and m_number stay readable until the following Peek.
    void Consume() { m_hasLookahead = false; }

    bool Expect(int32_t in_token)
    {
        if (in_token != Peek())
        {
            return false;
        }
        Consume();
        return true;
    }

    // Leaves out_value alone on failure. Callers preload it with a default and pass it on once the
    // closing parenthesis has been seen.
    bool ExpectPrecision(int32_t& out_value)
    {
        if (ITOK_PRECISION != Peek())
        {
            return false;
        }
        out_value = m_number;
        Consume();
        return true;
    }

    // Reads the field part after the quoted value. SECOND alone may carry two precisions; the
    // other fields carry a leading one and may continue with TO. The type is stored last, once the
    // precisions have been accepted.
    bool Qualifier()
    {
        const int32_t field = Peek();
        if (ITOK_SECOND == field)
        {
            Consume();
            if (!SecondsLeadingAndFractionalPrecision())
            {
                return false;
            }
            m_data.m_type = INTERVAL_SECOND;
            return true;
        }
        if (!IsNonSecondField(field))
        {
            return false;
        }
        Consume();
        if (!LeadingPrecision())
        {
            return false;
        }
        // The token looked at here may lie beyond the literal. If it is not TO, it stays pending
        // and the single field is complete.
        if (ITOK_TO != Peek())
        {
            m_data.m_type = SingleFieldKind(field);
            return true;
        }
        Consume();

        const int32_t endField = Peek();
        if (IsNonSecondField(endField))
        {
            Consume();
        }
        else if (ITOK_SECOND == endField)
        {
            Consume();
            // Must run after LeadingPrecision, which sets the fractional precision to 0. DAY(3) TO
            // SECOND(2) first stores 3 and 0, then replaces the 0 with 2.
            if (!FractionalPrecision())
            {
                return false;
            }
        }
        else
        {
            return false;
        }
        m_data.m_type = FieldPairKind(field, endField);
        return true;
    }

    bool LeadingPrecision()
    {
        // The default is 2 digits. The separate flag is needed because DAY and DAY(2) store the
        // same number.
        int32_t value = 2;
        const bool given = ('(' == Peek());
        if (given)
        {
            Consume();
            if (!ExpectPrecision(value) || !Expect(')'))
            {
                return false;
            }
        }
        m_data.m_leadingPrecision = value;
        m_data.m_isLeadingPrecisionSpecified = given;
        // Reset here for fields without a fraction; a following TO SECOND overwrites both values.
        m_data.m_fractionalPrecision = 0;
        m_data.m_isFractionalPrecisionSpecified = false;
        return true;
    }

    bool FractionalPrecision()
    {
        // After TO, the number in parentheses is the fractional precision, with 6 as the default.
        // Nothing is stored if the parentheses are malformed.
        int32_t value = 6;
        const bool given = ('(' == Peek());
        if (given)
        {
            Consume();
            if (!ExpectPrecision(value) || !Expect(')'))
            {
                return false;
            }
        }
        m_data.m_fractionalPrecision = ToFractionalPrecision(value);
        m_data.m_isFractionalPrecisionSpecified = given;
        return true;
    }

    // For SECOND on its own the first number is the leading precision, not the fractional one.
    // SECOND gives 2 and 6, SECOND(3) gives 3 and 6, SECOND(3,2) gives 3 and 2, and SECOND(,2)
    // fails.
    bool SecondsLeadingAndFractionalPrecision()
    {
        int32_t leading = 2;
        int32_t fraction = 6;
        bool leadingGiven = false;
        bool fractionGiven = false;
        if ('(' == Peek())
        {
            Consume();
            if (!ExpectPrecision(leading))
            {
                return false;
            }
            leadingGiven = true;
            if (',' == Peek())
            {
                Consume();
                if (!ExpectPrecision(fraction))
                {
                    return false;
                }
                fractionGiven = true;
            }
            if (!Expect(')'))
            {
                return false;
            }
        }
        m_data.m_leadingPrecision = leading;
        m_data.m_isLeadingPrecisionSpecified = leadingGiven;
        m_data.m_fractionalPrecision = ToFractionalPrecision(fraction);
        m_data.m_isFractionalPrecisionSpecified = fractionGiven;
        return true;
    }

    IntervalLexer& m_lexer;
    IntervalData& m_data;
    int32_t m_lookahead = ITOK_END;
    bool m_hasLookahead = false;
    std::string m_text;
    int32_t m_number = 0;
};

}  // namespace

IntervalParser::IntervalParser() : m_intervalData(nullptr), m_scanner(nullptr)
{
    // The nothrow form returns null on failure, which is turned into the product's own exception
    // type instead of std::bad_alloc.
    m_scanner = new (std::nothrow) IntervalLexer();
    if (nullptr == m_scanner)
    {
        ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("GenErr1"),
                                   std::vector<orlek_wstring>{orlek_wstring("Lexer Initialization failed")}));
    }
}

IntervalParser::~IntervalParser()
{
    delete m_scanner;
}

// Each call replaces the messages and the record pointer of the previous one. A null text is
// scanned as empty and therefore succeeds.
bool IntervalParser::Parse(const char* in_text, IntervalData& out_intervalData)
{
    m_errorMessages.clear();
    m_intervalData = &out_intervalData;
    m_scanner->SetInput(in_text);
    out_intervalData.Reset();

    bool succeeded = false;
    try
    {
        succeeded = RunGrammar();
    }
    catch (...)
    {
        // The scanner's copy of the text is released on this path as well; no message is added
        // when an exception leaves.
        m_scanner->Clear();
        throw;
    }
    m_scanner->Clear();

    if (!succeeded)
    {
        m_errorMessages.push_back(orlek_wstring(SYNTAX_ERROR));
        return false;
    }
    m_errorMessages.push_back(orlek_wstring("SUCCESS"));
    return true;
}

// The run object is local, so no look-ahead token carries over from one parse to the next.
bool IntervalParser::RunGrammar()
{
    GrammarRun run(*m_scanner, *m_intervalData);
    return run.Run();
}

// Needs an earlier Parse call, since the pointer is null until then. The result is the caller's
// own record from the latest call, not a copy.
IntervalData& IntervalParser::GetIntervalData()
{
    ORLEK_ASSERT(m_intervalData);
    return *m_intervalData;
}

// The parser keeps ownership and deletes the scanner in its destructor, so the pointer must not be
// freed or kept longer than the parser.
IntervalLexer* IntervalParser::GetScanner()
{
    return m_scanner;
}

// Empty before the first Parse; afterwards it holds "SUCCESS" or "syntax error" from the latest
// call that returned normally. The next Parse clears the vector behind this reference.
const std::vector<orlek_wstring>& IntervalParser::GetErrorMessages() const
{
    return m_errorMessages;
}

}  // namespace Support
}  // namespace Orlek
