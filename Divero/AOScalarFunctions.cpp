// One table of the ODBC scalar functions Divero knows, each with its argument count and its rewriting.
#include "Divero/AOScalarFunctions.h"

#include "Divero/AOErrors.h"
#include "Divero/AOReplacer.h"
#include "Divero/AOSqlEngineNames.h"
#include "Divero/AOTextConversion.h"
#include "Support/MessageKey.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"

#include <cstdint>
#include <cstring>

namespace Orlek
{
namespace Divero
{
namespace
{
using namespace SQLEngine;
using Args = std::vector<std::string>;
using Rewrite = std::string (*)(const AOScalarCall&);

// Function names the table below needs in addition to those of the SQLEngine namespace.
const char ODBC_STR_FN_BIT_LENGTH[] = "BIT_LENGTH";
const char ODBC_STR_FN_CHAR_LENGTH[] = "CHAR_LENGTH";
const char ODBC_STR_FN_CHARACTER_LENGTH[] = "CHARACTER_LENGTH";
const char ODBC_STR_FN_DIFFERENCE[] = "DIFFERENCE";
const char ODBC_STR_FN_OCTET_LENGTH[] = "OCTET_LENGTH";

// Rows accepting any number of arguments.
const std::int32_t ANY_COUNT = -1;

// "FROM " after "SECOND " in EXTRACT(SECOND FROM ts): one blank on each side.
const std::int32_t EXTRACT_SECOND_PREFIX_LENGTH = 12;

// The separator goes before each item but the first, so an empty list gives an empty text and a
// single item stands alone.
std::string Join(const Args& in_args, const char* in_separator)
{
    std::string text;
    for (std::size_t i = 0; i < in_args.size(); ++i)
    {
        if (0 != i)
        {
            text += in_separator;
        }
        text += in_args[i];
    }
    return text;
}

// Reports the whole call as text. RepeatCount raises it too, so this diagnostic can mean a count
// that is too large as well as a wrong number of arguments.
[[noreturn]] void ThrowInvalidParams(const AOScalarCall& in_call)
{
    ThrowAOError(Support::DIAG_WRONG_NUM_PARAMS, MSG_KEY("AOInvalidEscapeParams"),
                 {FromUtf8(FormatCall(in_call))});
}

// The return type is there only to fit the Rewrite signature of the table; the function ends by
// throwing.
std::string Unsupported(const AOScalarCall& in_call)
{
    ThrowAOError(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, MSG_KEY("AOUnsupportedScalarFn"),
                 {FromUtf8(in_call.m_name)});
}

// Goes through orlek_wstring and back because the wrapping helper edits a wide string in place. An
// expression d comes back as CAST(d AS DATE).
std::string DateOf(const std::string& in_expression)
{
    Support::orlek_wstring wrapped = FromUtf8(in_expression);
    AOReplacer::WrapDateExpression(wrapped);
    return ToUtf8(wrapped);
}

// Counts of REPEAT and SPACE are literal numbers; anything else fails in the
// number conversion, and counts that would build huge texts are refused.
std::int32_t RepeatCount(const AOScalarCall& in_call, const std::string& in_countText)
{
    const std::int32_t count = Support::NumberConverter::ConvertStringToInt32(in_countText, true);
    // Exactly 10000 still passes. Zero and negative counts are returned as they are, and Repeated
    // turns them into an empty literal.
    if (count > AOReplacer::MAX_REPEAT_COUNT)
    {
        ThrowInvalidParams(in_call);
    }
    return count;
}

std::string Repeated(const std::string& in_item, std::int32_t in_count)
{
    // Without this test a count of 0 would produce CONCAT() with no arguments.
    if (in_count <= 0)
    {
        return "''";
    }
    // One repetition is the item itself, so no CONCAT with a single argument is written.
    if (1 == in_count)
    {
        return in_item;
    }
    // Nested repetitions multiply: the size is judged before anything is built.
    if (8 + in_count * (CharacterCount(in_item) + 1) > AOReplacer::MAX_STATEMENT_LENGTH)
    {
        // The 8 covers "CONCAT(" and ")", and each item is counted with a comma. SPACE(10000)
        // repeats a literal of 3 characters: 8 + 10000 * 4 = 40008 passes. An item of 26
        // characters gives 8 + 10000 * 27 = 270008, above 262144, and is refused. CharacterCount
        // returns 64 bits, so the product is computed in 64 bits.
        ThrowEscapeTextTooLong();
    }
    std::string text = "CONCAT(";
    // Memory is reserved in bytes, while the limit above counts characters; the two differ once
    // the item holds multi-byte text.
    text.reserve(8 + in_count * (in_item.size() + 1));
    for (std::int32_t i = 0; i < in_count; ++i)
    {
        // The comma precedes each item but the first: 'ab' repeated 3 times gives
        // CONCAT('ab','ab','ab').
        text += (0 == i) ? "" : ",";
        text += in_item;
    }
    return text + ")";
}

// The single argument holds both field and source, such as SECOND FROM ts. For seconds the
// fraction is added to the EXTRACT; other fields are passed on as written.
std::string Extract(const AOScalarCall& in_call)
{
    const std::string& field = in_call.m_args[0];
    const Support::orlek_wstring wideField = FromUtf8(field);
    // "SECOND FROM " has 6 + 1 + 4 + 1 = 12 characters. The text must be longer than that, so that
    // Substr below leaves at least one character of source to wrap.
    if ((wideField.GetLength() <= EXTRACT_SECOND_PREFIX_LENGTH) ||
        !Support::DoesStringBeginWithCI(field, SE_SECOND_STR))
    {
        return "EXTRACT(" + field + ")";
    }
    Support::orlek_wstring source = wideField.Substr(EXTRACT_SECOND_PREFIX_LENGTH);
    AOReplacer::WrapTimestampExpression(source);
    // The '%f' text is read as a number of millionths: 250000 / 1000000.0 adds 0.25 to the
    // seconds. The source is cast to TIMESTAMP first, so DATE_FORMAT gets a timestamp.
    return "EXTRACT(" + field + ") + CAST(DATE_FORMAT(" + ToUtf8(source) + ",'%f') AS DOUBLE) / 1000000.0";
}

std::string IntervalUnit(const std::string& in_odbcName)
{
    return ToUtf8(AOReplacer::GetIntervalType(FromUtf8(in_odbcName)));
}

// Counts from 1, as the argument lists of the functions do. It needs a parameter called in_call in
// the lambda around it and does no range check, relying on the count test in
// RewriteScalarFunction.
#define ARG(n) in_call.m_args[n - 1]

// clang-format off
struct ScalarFunctionRow
{
    const char* m_name;
    // The exact number of arguments the row takes, or ANY_COUNT.
    std::int32_t m_argCount;
    // A plain function pointer, so the lambdas of the table cannot capture anything. It is called
    // after the count has matched, which lets it index m_args directly.
    Rewrite m_rewrite;
};

// Looked up top to bottom: the first row of the name whose count matches decides.
const ScalarFunctionRow SCALAR_FUNCTIONS[] = {
    {SE_ASCII_STR,                 ANY_COUNT, Unsupported},
    {ODBC_STR_FN_BIT_LENGTH,       ANY_COUNT, Unsupported},
    {ODBC_STR_FN_DIFFERENCE,       ANY_COUNT, Unsupported},
    {ODBC_STR_FN_OCTET_LENGTH,     ANY_COUNT, Unsupported},
    {SE_SOUNDEX_STR,               ANY_COUNT, Unsupported},
    {SE_WEEK_ISO_STR,              ANY_COUNT, Unsupported},
    {SE_COT_STR,                   1, [](const AOScalarCall& in_call) { return "1/TAN(" + ARG(1) + ")"; }},
    {SE_LOG_STR,                   1, [](const AOScalarCall& in_call) { return "LN(" + ARG(1) + ")"; }},
    {SE_RAND_STR,                  0, [](const AOScalarCall&) { return std::string("RANDOM()"); }},
    {SE_RAND_STR,                  1, [](const AOScalarCall& in_call) { return "RANDOM(" + ARG(1) + ")"; }},
    // Truncation toward zero; rounding would change the digits that are kept.
    {SE_TRUNCATE_STR,              2, [](const AOScalarCall& in_call) { return "TRUNCATE(" + ARG(1) + "," + ARG(2) + ")"; }},
    {SE_CHARFN_STR,                1, [](const AOScalarCall& in_call) { return "CHR(" + ARG(1) + ")"; }},
    {ODBC_STR_FN_CHAR_LENGTH,      1, [](const AOScalarCall& in_call) { return "LENGTH(" + ARG(1) + ")"; }},
    {ODBC_STR_FN_CHARACTER_LENGTH, 1, [](const AOScalarCall& in_call) { return "LENGTH(" + ARG(1) + ")"; }},
    {SE_INSERT_SCALAR_STR,         4, [](const AOScalarCall& in_call) {
         // INSERT('abcdef',2,3,'X') keeps SUBSTR(...,1,2-1) = 'a', puts in 'X' and goes on at
         // position 2+3 with 'ef', giving 'aXef'. The first two arguments are written twice into
         // the result.
         return "CONCAT(SUBSTR(" + ARG(1) + ",1," + ARG(2) + "-1)," + ARG(4) + ",SUBSTR(" + ARG(1) + "," + ARG(2) + "+" + ARG(3) + "))"; }},
    {SE_LCASE_STR,                 1, [](const AOScalarCall& in_call) { return "LOWER(" + ARG(1) + ")"; }},
    {SE_LEFT_STR,                  2, [](const AOScalarCall& in_call) { return "SUBSTR(" + ARG(1) + ",1," + ARG(2) + ")"; }},
    {SE_LOCATE_STR,                2, [](const AOScalarCall& in_call) { return "STRPOS(" + ARG(2) + "," + ARG(1) + ")"; }},
    // With a start the answer is still the position in the whole string.
    {SE_LOCATE_STR,                3, [](const AOScalarCall& in_call) {
         // LOCATE('b','abcb',3) searches 'cb' and finds position 2 there.
         const std::string found = "STRPOS(SUBSTR(" + ARG(2) + "," + ARG(3) + ")," + ARG(1) + ")";
         // Adding the start less one turns that 2 into 2+(3)-1 = 4, the position in the whole
         // string. The WHEN 0 branch is needed because a failed search would otherwise answer
         // 0+3-1 = 2.
         return "CASE " + found + " WHEN 0 THEN 0 ELSE " + found + "+(" + ARG(3) + ")-1 END"; }},
    {SE_REPEAT_STR,                2, [](const AOScalarCall& in_call) { return Repeated(ARG(1), RepeatCount(in_call, ARG(2))); }},
    {SE_RIGHT_STR,                 2, [](const AOScalarCall& in_call) { return "SUBSTR(" + ARG(1) + ",-(" + ARG(2) + "))"; }},
    {SE_SPACE_STR,                 1, [](const AOScalarCall& in_call) { return Repeated("' '", RepeatCount(in_call, ARG(1))); }},
    {SE_SUBSTRING_STR,             3, [](const AOScalarCall& in_call) { return "SUBSTR(" + ARG(1) + "," + ARG(2) + "," + ARG(3) + ")"; }},
    {SE_UCASE_STR,                 1, [](const AOScalarCall& in_call) { return "UPPER(" + ARG(1) + ")"; }},
    {SE_CURRENT_DATE_STR,          1, [](const AOScalarCall&) { return std::string("CURRENT_DATE"); }},
    {SE_CURDATE_STR,               1, [](const AOScalarCall&) { return std::string("CURRENT_DATE"); }},
    {SE_CURRENT_TIME_STR,          1, [](const AOScalarCall&) { return std::string("CURRENT_TIME"); }},
    {SE_CURTIME_STR,               1, [](const AOScalarCall&) { return std::string("CURRENT_TIME"); }},
    {SE_CURRENT_TIMESTAMP_STR,     1, [](const AOScalarCall&) { return std::string("CURRENT_TIMESTAMP"); }},
    {SE_DAYNAME_STR,               1, [](const AOScalarCall& in_call) { return "DATE_FORMAT(" + DateOf(ARG(1)) + ",'%a')"; }},
    {SE_DAYOFMONTH_STR,            1, [](const AOScalarCall& in_call) { return "DAY_OF_MONTH(" + DateOf(ARG(1)) + ")"; }},
    // Divero counts Monday as 1, ODBC Sunday.
    {SE_DAYOFWEEK_STR,             1, [](const AOScalarCall& in_call) {
         // The expression is kept in a variable because the CASE below needs it twice.
         const std::string weekday = "DAY_OF_WEEK(" + DateOf(ARG(1)) + ")";
         // Sunday is 7 in Divero and becomes 1; Monday goes from 1 to 2 and Saturday from 6 to 7.
         return "CASE " + weekday + " WHEN 7 THEN 1 ELSE " + weekday + " + 1 END"; }},
    {SE_DAYOFYEAR_STR,             1, [](const AOScalarCall& in_call) { return "DAY_OF_YEAR(" + DateOf(ARG(1)) + ")"; }},
    {SE_EXTRACT_STR,               1, Extract},
    {SE_MONTHNAME_STR,             1, [](const AOScalarCall& in_call) { return "DATE_FORMAT(" + DateOf(ARG(1)) + ",'%M')"; }},
    {SE_TIMESTAMPADD_STR,          3, [](const AOScalarCall& in_call) {
         // The unit is quoted because DATE_ADD takes it as a string:
         // TIMESTAMPADD(SQL_TSI_DAY,3,ts) becomes DATE_ADD('day',3,ts).
         return "DATE_ADD('" + IntervalUnit(ARG(1)) + "'," + ARG(2) + "," + ARG(3) + ")"; }},
    {SE_TIMESTAMPDIFF_STR,         3, [](const AOScalarCall& in_call) {
         return "DATE_DIFF('" + IntervalUnit(ARG(1)) + "'," + ARG(2) + "," + ARG(3) + ")"; }},
    {SE_CONVERT_STR,               2, [](const AOScalarCall& in_call) {
         // Inside {fn } the expression comes first and the type second, the reverse of the bare
         // CONVERT handled by the replacer.
         return ToUtf8(AOReplacer::GetCastClause(FromUtf8(ARG(1)), FromUtf8(ARG(2)))); }},
};
// clang-format on

#undef ARG
}  // namespace

std::int64_t CharacterCount(const std::string& in_text)
{
    std::int64_t count = 0;
    // In UTF-8 a continuation byte has the top bits 10. The two bytes C3 A9 count as one
    // character: C3 & C0 is C0 and counts, A9 & C0 is 80 and does not.
    for (const char byte : in_text)
    {
        // Every byte but a continuation byte starts a character.
        count += (0x80 != (static_cast<unsigned char>(byte) & 0xC0)) ? 1 : 0;
    }
    return count;
}

void ThrowEscapeTextTooLong()
{
    ThrowAOError(Support::DIAG_GENERAL_ERROR, MSG_KEY("AOEscapeTextTooLong"),
                 {Support::NumberConverter::ConvertInt32ToWString(AOReplacer::MAX_STATEMENT_LENGTH)});
}

std::string FormatCall(const AOScalarCall& in_call)
{
    // No blank follows the commas, and a call without arguments keeps its parentheses, as in f().
    return in_call.m_name + "(" + Join(in_call.m_args, ",") + ")";
}

std::string RewriteScalarFunction(const AOScalarCall& in_call)
{
    const std::int32_t count = static_cast<std::int32_t>(in_call.m_args.size());
    // Tells a known function with a wrong argument count, which is refused, from an unknown one,
    // which passes through.
    bool known = false;
    for (const ScalarFunctionRow& row : SCALAR_FUNCTIONS)
    {
        if (!Support::IsEqualCI(in_call.m_name, row.m_name))
        {
            continue;
        }
        known = true;
        // A mismatch does not end the search, because a name can have several rows: LOCATE with 3
        // arguments fails the row for 2 and matches the next.
        if ((ANY_COUNT == row.m_argCount) || (count == row.m_argCount))
        {
            return row.m_rewrite(in_call);
        }
    }
    if (known)
    {
        // Reached when the name was found but no row took the count, for example RAND with 2
        // arguments.
        ThrowInvalidParams(in_call);
    }
    return FormatCall(in_call);
}
}  // namespace Divero
}  // namespace Orlek
