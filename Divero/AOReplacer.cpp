// The Divero replacer of the ODBC escape scanner: literals, intervals, CONVERT, scalar functions and
// refusals.
#include "Divero/AOReplacer.h"

#include "Divero/AOErrors.h"
#include "Divero/AOScalarFunctions.h"
#include "Divero/AOSqlEngineNames.h"
#include "Divero/AOTextConversion.h"
#include "Divero/AOTypeUtilities.h"
#include "Divero/Core/AOConstants.h"
#include "Support/MessageKey.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"

#include <string>

namespace Orlek
{
namespace Divero
{
namespace
{
using Support::ODBCEscaper;
using Support::orlek_wstring;

// clang-format off
struct IntervalUnitRow
{
    // SQL_TSI_ name as the clause writes it; GetIntervalType compares it without regard to case.
    const char* m_odbcName;
    const char* m_diveroUnit;
};
// A unit that has no row here is not refused: GetIntervalType hands the text back as it came.
const IntervalUnitRow INTERVAL_UNITS[] = {
    {SQLEngine::SE_SCALAR_INTERVAL_FRACTION, "millisecond"},
    {SQLEngine::SE_SCALAR_INTERVAL_SECOND,   "second"},
    {SQLEngine::SE_SCALAR_INTERVAL_MINUTE,   "minute"},
    {SQLEngine::SE_SCALAR_INTERVAL_HOUR,     "hour"},
    {SQLEngine::SE_SCALAR_INTERVAL_DAY,      "day"},
    {SQLEngine::SE_SCALAR_INTERVAL_WEEK,     "week"},
    {SQLEngine::SE_SCALAR_INTERVAL_MONTH,    "month"},
    {SQLEngine::SE_SCALAR_INTERVAL_QUARTER,  "quarter"},
    {SQLEngine::SE_SCALAR_INTERVAL_YEAR,     "year"},
};
// clang-format on

AOScalarCall ToCall(const std::vector<orlek_wstring>& in_parts)
{
    AOScalarCall call;
    // An empty part list yields a call with an empty name instead of reading in_parts[0]; the
    // arguments start at index 1.
    call.m_name = in_parts.empty() ? std::string() : ToUtf8(in_parts[0]);
    for (std::size_t i = 1; i < in_parts.size(); ++i)
    {
        call.m_args.push_back(ToUtf8(in_parts[i]));
    }
    return call;
}

// DATE '2020-01-31' and its kin, with the trailing blank the parts expect.
orlek_wstring Literal(const char* in_keyword, const std::vector<orlek_wstring>& in_parts)
{
    // Each part gets one blank before it and the text one blank after it, so DATE with the part
    // '2020-01-31' (quotes included) becomes DATE '2020-01-31' plus a blank. The parts are copied
    // as they stand, so their quotes must already be there.
    orlek_wstring text(in_keyword);
    for (const orlek_wstring& part : in_parts)
    {
        text += orlek_wstring(" ");
        text += part;
    }
    return text + orlek_wstring(" ");
}

orlek_wstring Interval(const std::vector<orlek_wstring>& in_parts)
{
    // Nothing is put between the keyword and the part, so a blank between them has to come with
    // the part itself. Parts after the first are not used.
    return orlek_wstring("(INTERVAL") + (in_parts.empty() ? orlek_wstring("") : in_parts[0]) +
           orlek_wstring(")");
}

// A CONVERT( written without {fn }: the type comes first.
orlek_wstring BareConvert(const std::vector<orlek_wstring>& in_parts)
{
    const AOScalarCall call = ToCall(in_parts);
    // A name other than CONVERT is put together again as name(a1,a2) and passes through without a
    // look at the function table.
    if (!Support::IsEqualCI(call.m_name, SQLEngine::SE_CONVERT_STR))
    {
        return FromUtf8(FormatCall(call));
    }
    // m_args leaves out the name, so two arguments mean three parts. This check is what makes the
    // reads of in_parts[1] and in_parts[2] below valid.
    if (2 != call.m_args.size())
    {
        ThrowAOError(Support::DIAG_WRONG_NUM_PARAMS, MSG_KEY("AOInvalidEscapeParams"),
                     {FromUtf8(FormatCall(call))});
    }
    // CONVERT(SQL_INTEGER, x) has the type in part 1 and the expression in part 2, while
    // GetCastClause takes the expression first; the result is CAST(x AS integer).
    return AOReplacer::GetCastClause(in_parts[2], in_parts[1]);
}
}  // namespace

AOReplacer::AOReplacer(std::int32_t in_stringColumnLength) : m_stringColumnLength(in_stringColumnLength) {}

AOReplacer::~AOReplacer() {}

orlek_wstring AOReplacer::operator()(ODBCEscaper::ESC_TYPE in_type, std::vector<orlek_wstring>& io_args)
{
    switch (in_type)
    {
        case ODBCEscaper::PARAM:
            // A parameter marker skips Bounded, so it adds nothing to the built length.
            return orlek_wstring("?");
        case ODBCEscaper::DATE:
            return Bounded(Literal(SQLEngine::SE_SQL92_DATE_STR, io_args));
        case ODBCEscaper::TIME:
            return Bounded(Literal(SQLEngine::SE_SQL92_TIME_STR, io_args));
        case ODBCEscaper::TIMESTAMP:
            return Bounded(Literal(SQLEngine::SE_SQL92_TIMESTAMP_STR, io_args));
        case ODBCEscaper::INTERVAL:
            return Bounded(Interval(io_args));
        case ODBCEscaper::FUNC:
            return Bounded(BareConvert(io_args));
        case ODBCEscaper::FN:
            return Bounded(FromUtf8(RewriteScalarFunction(ToCall(io_args))));
        default:
            ThrowAOError(Support::DIAG_INVALID_ESC_SQNCE, MSG_KEY("AOUnsupportedOdbcEscape"));
    }
}

orlek_wstring AOReplacer::Bounded(orlek_wstring in_answer)
{
    // Units first: the characters are counted only for an answer that may be too long.
    const std::int32_t units = in_answer.GetLength();
    // A character takes at least one unit, so a text within the limit in units is also within it
    // in characters, and the costly conversion to UTF-8 is skipped for it.
    if ((units > MAX_STATEMENT_LENGTH) && (CharacterCount(ToUtf8(in_answer)) > MAX_STATEMENT_LENGTH))
    {
        ThrowEscapeTextTooLong();
    }
    // The total grows over the life of the replacer and is never reset, so one object must not
    // serve several statements. The limit is 16 * 262144 = 4194304 units: a total of exactly that
    // passes, one unit more is refused.
    m_builtLength += units;
    if (m_builtLength > MAX_BUILT_LENGTH)
    {
        ThrowAOError(Support::DIAG_GENERAL_ERROR, MSG_KEY("AOEscapeRewriteTooLarge"),
                     {Support::NumberConverter::ConvertInt64ToWString(MAX_BUILT_LENGTH)});
    }
    return in_answer;
}

void AOReplacer::WrapDateExpression(orlek_wstring& io_expression)
{
    io_expression = orlek_wstring("CAST(") + io_expression + orlek_wstring(" AS DATE)");
}

void AOReplacer::WrapTimestampExpression(orlek_wstring& io_expression)
{
    io_expression = orlek_wstring("CAST(") + io_expression + orlek_wstring(" AS TIMESTAMP)");
}

orlek_wstring AOReplacer::GetIntervalType(const orlek_wstring& in_odbcInterval)
{
    const std::string name = ToUtf8(in_odbcInterval);
    for (const IntervalUnitRow& row : INTERVAL_UNITS)
    {
        // Case is ignored, so sql_tsi_day also gives day.
        if (Support::IsEqualCI(name, row.m_odbcName))
        {
            return orlek_wstring(row.m_diveroUnit);
        }
    }
    return in_odbcInterval;
}

orlek_wstring AOReplacer::GetCastClause(const orlek_wstring& in_expression,
                                        const orlek_wstring& in_sqlTypeName)
{
    const std::string typeText = ToUtf8(in_sqlTypeName);
    // The mapping comes first because it throws for an unknown type name. Its result has lost any
    // length or precision, so the branches below read those from typeText again.
    std::string diveroType = AOTypeUtilities::MapSqlTypeNameToDiveroTypeName(typeText);
    if (AOTypeUtilities::IsCharacterType(diveroType))
    {
        // SQL_VARCHAR(20) becomes varchar(20); without a written length SQL_CHAR becomes char(1)
        // and SQL_VARCHAR becomes varchar(65535).
        diveroType += "(" + std::to_string(AOTypeUtilities::ExtractCharacterColMaxLen(typeText)) + ")";
    }
    else if (diveroType == DECIMAL_TYPE_NAME)
    {
        // These defaults stand when the type text gives no usable numbers: SQL_DECIMAL becomes
        // decimal(38,0), SQL_DECIMAL(10,2) becomes decimal(10,2).
        std::int16_t precision = 38;
        std::int16_t scale = 0;
        AOTypeUtilities::ExtractDecimalPrecisionAndScale(typeText, precision, scale);
        diveroType += "(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
    }
    return orlek_wstring("CAST(") + in_expression + orlek_wstring(" AS ") + FromUtf8(diveroType) +
           orlek_wstring(")");
}
}  // namespace Divero
}  // namespace Orlek
