// Divero type names read once here: cutting, lengths, precision and scale, SQL type codes.
#include "Divero/AOTypeUtilities.h"

#include "Divero/AOErrors.h"
#include "Divero/AOSqlEngineNames.h"
#include "Divero/AOTextConversion.h"
#include "Divero/Core/AOConstants.h"
#include "Divero/Core/DiveroSettings.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"

#include <sqlext.h>

#include <cstring>

namespace Orlek
{
namespace Divero
{
namespace
{
using Support::IsEqualCI;
using Support::orlek_wstring;

// Types whose length defaults to 1. Divero and ODBC spellings stand side by side, so a type text
// from either source is recognised.
const char* const FIXED_CHARACTER_TYPES[] = {CHAR_TYPE_NAME, WCHAR_TYPE_NAME, SQLEngine::SE_CHAR_STR,
                                             SQLEngine::SE_WCHAR_STR};
// Character types whose length defaults to 65535 when none is written.
const char* const VARIABLE_CHARACTER_TYPES[] = {VARCHAR_TYPE_NAME, WVARCHAR_TYPE_NAME,
                                                SQLEngine::SE_VARCHAR_STR, SQLEngine::SE_WVARCHAR_STR};
// The order matters: GetUserDefinedDataType derives its codes from the position, so a new name in
// the middle would shift the codes after it.
const char* const COMPLEX_TYPES[] = {ARRAY_TYPE_NAME, MAP_TYPE_NAME, STRUCT_TYPE_NAME, ROW_TYPE_NAME};

// clang-format off
// Divero type name -> SQL type code (ODBC 3 codes; dates and timestamps have ODBC 2 twins).
struct DiveroTypeRow
{
    // The bare name without parameters; callers cut the type text before they search.
    const char* m_name;
    SQLSMALLINT m_sqlType;
};
// Names without a row, such as time or row, end up as a variable character type in
// MapDiveroTypeNameToSqlType.
const DiveroTypeRow DIVERO_TYPES[] = {
    {"boolean",   SQL_BIT},
    {"tinyint",   SQL_TINYINT},
    {"smallint",  SQL_SMALLINT},
    {"int",       SQL_INTEGER},
    {"integer",   SQL_INTEGER},
    {"bigint",    SQL_BIGINT},
    {"float",     SQL_REAL},
    {"real",      SQL_REAL},
    {"double",    SQL_DOUBLE},
    {"decimal",   SQL_DECIMAL},
    {"date",      SQL_TYPE_DATE},
    {"timestamp", SQL_TYPE_TIMESTAMP},
    {"binary",    SQL_VARBINARY},
    {"varbinary", SQL_VARBINARY},
    {"string",    SQL_VARCHAR},
    {"char",      SQL_CHAR},
    {"varchar",   SQL_VARCHAR},
    {"array",     SQL_VARCHAR},
    {"map",       SQL_VARCHAR},
    {"struct",    SQL_VARCHAR},
};

// The widest text of a value of a type of one width: sign and digits, "false", a date.
struct TextWidthRow
{
    const char* m_name;
    std::int32_t m_width;
};
// The integer widths are those of the lowest values: -128 takes 4, -32768 takes 6, -2147483648
// takes 11 and -9223372036854775808 takes 20. For a double, -1.7976931348623157E+308 takes 24.
const TextWidthRow FIXED_TEXT_WIDTHS[] = {
    {"boolean",  5},
    {"tinyint",  4},
    {"smallint", 6},
    {"int",      11},
    {"integer",  11},
    {"bigint",   20},
    {"float",    24},
    {"real",     24},
    {"double",   24},
    {"date",     10},
};

// ODBC SQL type name, also accepted with the prefix "SQL_" -> Divero type name.
struct SqlTypeNameRow
{
    // Stored without the SQL_ prefix, because FindDiveroNameForSqlName removes it before
    // comparing.
    const char* m_sqlName;
    const char* m_diveroName;
};
// The wide names map to the same Divero types as the narrow ones. A name without a row is refused
// by MapSqlTypeNameToDiveroTypeName, so a CONVERT to SQL_TIME is an error.
const SqlTypeNameRow SQL_TYPE_NAMES[] = {
    {"BIT",            "boolean"},
    {"TINYINT",        "tinyint"},
    {"SMALLINT",       "smallint"},
    {"INTEGER",        "integer"},
    {"BIGINT",         "bigint"},
    {"FLOAT",          "float"},
    {"REAL",           "real"},
    {"DOUBLE",         "double"},
    {"DECIMAL",        "decimal"},
    {"DATE",           "date"},
    {"TYPE_DATE",      "date"},
    {"TIMESTAMP",      "timestamp"},
    {"TYPE_TIMESTAMP", "timestamp"},
    {"VARBINARY",      "varbinary"},
    {"CHAR",           "char"},
    {"WCHAR",          "char"},
    {"VARCHAR",        "varchar"},
    {"WVARCHAR",       "varchar"},
};
// clang-format on

const char SQL_PREFIX[] = "SQL_";
const char* const BINARY_TYPES[] = {BINARY_TYPE_NAME, VARBINARY_TYPE_NAME};
const char WITH_TIME_ZONE[] = "with time zone";
const std::int32_t CLOCK_WIDTH = 8;        // hh:mm:ss
const std::int32_t DATE_TIME_WIDTH = 19;   // yyyy-mm-dd hh:mm:ss
// One blank, the sign and the five characters of hh:mm.
const std::int32_t ZONE_OFFSET_WIDTH = 7;  // " +hh:mm"
const std::int32_t DEFAULT_FRACTION_DIGITS = 3;
// Upper bound for the digits in FractionDigits, whether they come from the type text or from the
// reported precision.
const std::int32_t MAX_FRACTION_DIGITS = 12;

// Taking the array by reference lets the compiler deduce N, so the name lists need neither a
// length nor an end marker.
template <std::size_t N>
bool IsOneOfCI(const std::string& in_text, const char* const (&in_names)[N])
{
    for (const char* name : in_names)
    {
        if (IsEqualCI(in_text, name))
        {
            return true;
        }
    }
    return false;
}

// A decimal type written with or without the ODBC prefix.
bool IsDecimalName(const std::string& in_name)
{
    return IsEqualCI(in_name, DECIMAL_TYPE_NAME) || IsEqualCI(in_name, SQLEngine::SE_DECIMAL_STR);
}

// The result points into the static table and stays valid; it is null for an unknown name. The
// name must already be cut, since decimal(10,2) equals no row.
const DiveroTypeRow* FindDiveroType(const std::string& in_name)
{
    for (const DiveroTypeRow& row : DIVERO_TYPES)
    {
        if (IsEqualCI(in_name, row.m_name))
        {
            return &row;
        }
    }
    return nullptr;
}

const char* FindDiveroNameForSqlName(const std::string& in_sqlName)
{
    std::string name = in_sqlName;
    if (Support::DoesStringBeginWithCI(name, SQL_PREFIX))
    {
        // SQL_TYPE_DATE becomes TYPE_DATE, which has a row of its own; a name without the prefix
        // is searched as written.
        name.erase(0, std::strlen(SQL_PREFIX));
    }
    for (const SqlTypeNameRow& row : SQL_TYPE_NAMES)
    {
        if (IsEqualCI(name, row.m_sqlName))
        {
            return row.m_diveroName;
        }
    }
    return nullptr;
}

// The fractional digits of a time or timestamp: those written in the type text ("time(6)"), else the
// service's precision, else the service's usual milliseconds.
std::int32_t FractionDigits(const std::string& in_typeText, std::int32_t in_precision)
{
    // A precision of 0 or less counts as not reported and gives 3 digits. A 0 written in the type
    // text is honoured, so time(0) has no fraction.
    std::int32_t digits = (in_precision > 0) ? in_precision : DEFAULT_FRACTION_DIGITS;
    const std::string::size_type open = in_typeText.find('(');
    if (std::string::npos != open)
    {
        std::int32_t written = 0;
        std::string::size_type i = open + 1;
        // The test against 100 keeps the number from overflowing. For "(1234)" the loop stops at
        // 123 with the 4 still unread, the check below finds no closing parenthesis, and the
        // written value is ignored.
        for (; (i < in_typeText.size()) && ('0' <= in_typeText[i]) && (in_typeText[i] <= '9') &&
               (written < 100);
             ++i)
        {
            written = written * 10 + (in_typeText[i] - '0');
        }
        // The number counts only if digits run right up to the closing parenthesis; the last test
        // rejects "()".
        if ((i < in_typeText.size()) && (')' == in_typeText[i]) && (i > open + 1))
        {
            digits = written;
        }
    }
    return (digits > MAX_FRACTION_DIGITS) ? MAX_FRACTION_DIGITS : digits;
}

std::int32_t SecondsWidth(std::int32_t in_fractionDigits)
{
    // The decimal point needs a place only when digits follow: 3 digits take 4 characters, none
    // take 0.
    return (0 == in_fractionDigits) ? 0 : 1 + in_fractionDigits;
}

SQLSMALLINT ToOdbc2Code(SQLSMALLINT in_sqlType)
{
    // Date and timestamp are the only codes replaced; the others pass through unchanged.
    switch (in_sqlType)
    {
        case SQL_TYPE_DATE:
            return SQL_DATE;
        case SQL_TYPE_TIMESTAMP:
            return SQL_TIMESTAMP;
        default:
            return in_sqlType;
    }
}
}  // namespace

std::string AOTypeUtilities::CanonicalizeTypeName(const std::string& in_typeName)
{
    // The angle bracket is looked for first: array<decimal(10,2)> has to be cut to array, and
    // cutting at the parenthesis would leave array<decimal.
    std::string::size_type cut = in_typeName.find('<');
    if (std::string::npos == cut)
    {
        cut = in_typeName.find('(');
    }
    return (std::string::npos == cut) ? in_typeName : in_typeName.substr(0, cut);
}

// The caller's values serve as defaults and are overwritten only by numbers that are in range. A
// text that is no decimal, lacks a part or does not parse therefore raises no error.
void AOTypeUtilities::ExtractDecimalPrecisionAndScale(const std::string& in_typeText,
                                                      std::int16_t& io_precision, std::int16_t& io_scale)
{
    if (!IsDecimalName(CanonicalizeTypeName(in_typeText)))
    {
        return;
    }
    const orlek_wstring text = FromUtf8(in_typeText);
    std::int32_t position = 0;
    // The token is the type name and is dropped; the call is made to move position past the
    // opening parenthesis.
    text.Tokenize(position, orlek_wstring("("));
    if (-1 == position)
    {
        return;
    }
    const orlek_wstring precisionText = text.Tokenize(position, orlek_wstring(","));
    if (-1 == position)
    {
        return;
    }
    const orlek_wstring scaleText = text.Tokenize(position, orlek_wstring(")"));
    if (-1 == position)
    {
        return;
    }
    try
    {
        // A scale that does not parse leaves the precision already read.
        const std::int16_t precision = Support::NumberConverter::ConvertWStringToInt16(precisionText, true);
        // A precision outside 1 to MAX_DECIMAL_PRECISION leaves both values as the caller set
        // them, because a scale means nothing without its precision.
        if ((precision < 1) || (MAX_DECIMAL_PRECISION < precision))
        {
            return;
        }
        io_precision = precision;
        const std::int16_t scale = Support::NumberConverter::ConvertWStringToInt16(scaleText, true);
        // A scale above the precision is ignored: decimal(10,12) sets the precision to 10 and
        // keeps the caller's scale.
        if ((0 <= scale) && (scale <= precision))
        {
            io_scale = scale;
        }
    }
    catch (const Support::ErrorException&)
    {
    }
}

// Gives -1 for a type that is not a character type, otherwise the written length or the default of
// the type. Text that cannot be read leads to the default, not to an exception.
std::int32_t AOTypeUtilities::ExtractCharacterColMaxLen(const std::string& in_typeText)
{
    const std::string name = CanonicalizeTypeName(in_typeText);
    if (!IsCharacterType(name))
    {
        return -1;
    }
    // Worked out before the text is read, since each failure below falls back to it.
    const std::int32_t defaultLength = GetDefaultCharacterLength(name);
    const orlek_wstring text = FromUtf8(in_typeText);
    std::int32_t position = 0;
    text.Tokenize(position, orlek_wstring("("));
    if (-1 == position)
    {
        return defaultLength;
    }
    const orlek_wstring lengthText = text.Tokenize(position, orlek_wstring(")"));
    if (-1 == position)
    {
        return defaultLength;
    }
    try
    {
        const std::int32_t length = Support::NumberConverter::ConvertWStringToInt32(lengthText, true);
        // A length of 0 is kept as written; a negative one gives way to the default.
        return (length < 0) ? defaultLength : length;
    }
    catch (const Support::ErrorException&)
    {
        return defaultLength;
    }
}

bool AOTypeUtilities::IsCharacterType(const std::string& in_typeName)
{
    // Compares whole names, so the caller has to cut the type text first: varchar(20) would not
    // match.
    return IsOneOfCI(in_typeName, FIXED_CHARACTER_TYPES) || IsOneOfCI(in_typeName, VARIABLE_CHARACTER_TYPES);
}

std::int32_t AOTypeUtilities::GetDefaultCharacterLength(const std::string& in_typeName)
{
    // Any name outside the fixed list gets 65535, even one that is no character type, so callers
    // test IsCharacterType beforehand.
    return IsOneOfCI(in_typeName, FIXED_CHARACTER_TYPES) ? 1 : 65535;
}

// Gives the greatest number of characters a value takes as text, or 0 when the type sets no bound
// here, as for varchar or a timestamp with a zone. Numbers written in the type text take
// precedence over the two arguments.
std::int32_t AOTypeUtilities::GetTextWidth(const std::string& in_typeText, std::int32_t in_precision,
                                           std::int32_t in_scale)
{
    std::string text = in_typeText;
    // The trimming works on a copy and must come before the zone test, which compares the very end
    // of the text.
    Support::LTrim(Support::RTrim(text));
    // sizeof counts the terminating zero too; without the - 1 the suffix would never match its 14
    // characters.
    const std::size_t zoneLength = sizeof(WITH_TIME_ZONE) - 1;
    const bool withZone =
        (text.size() >= zoneLength) && IsEqualCI(text.substr(text.size() - zoneLength), WITH_TIME_ZONE);
    // The zone goes before the name is cut, so "time with time zone" leaves "time " and the trim
    // below removes the blank. For "time(3) with time zone" the cut at the parenthesis does the
    // same work.
    std::string name = CanonicalizeTypeName(withZone ? text.substr(0, text.size() - zoneLength) : text);
    Support::RTrim(name);
    for (const TextWidthRow& row : FIXED_TEXT_WIDTHS)
    {
        if (IsEqualCI(name, row.m_name) && !withZone)
        {
            return row.m_width;
        }
    }
    if (IsEqualCI(name, "time"))
    {
        // time(3) with time zone needs 8 + 4 + 7 = 19 characters; a plain time with no reported
        // precision needs 8 + 4 = 12.
        return CLOCK_WIDTH + SecondsWidth(FractionDigits(text, in_precision)) +
               (withZone ? ZONE_OFFSET_WIDTH : 0);
    }
    // A plain timestamp needs 19 + 4 = 23 characters and timestamp(6) needs 19 + 7 = 26.
    if (IsEqualCI(name, "timestamp") && !withZone)
    {
        // A zone of a timestamp may be a region's name, whose length has no bound here.
        return DATE_TIME_WIDTH + SecondsWidth(FractionDigits(text, in_precision));
    }
    if (IsDecimalName(name))
    {
        // Brings the reported precision into range, with the maximum in place of an unusable
        // value, before it serves as the default for the text.
        std::int16_t precision = static_cast<std::int16_t>(
            ((in_precision < 1) || (MAX_DECIMAL_PRECISION < in_precision)) ? MAX_DECIMAL_PRECISION
                                                                           : in_precision);
        std::int16_t scale =
            static_cast<std::int16_t>(((in_scale < 0) || (precision < in_scale)) ? 0 : in_scale);
        // Must run after both defaults are set, as it replaces only what the type text states. By
        // the sum below decimal(10,2) takes 10 + 1 + 1 = 12, as in -12345678.90, and decimal(2,2)
        // takes 2 + 1 + 1 + 1 = 5, as in -0.25.
        ExtractDecimalPrecisionAndScale(text, precision, scale);
        // A sign, the point, and the zero before it when every digit is a fraction's.
        return precision + 1 + ((scale > 0) ? 1 : 0) + ((scale == precision) ? 1 : 0);
    }
    return 0;
}

bool AOTypeUtilities::IsBinaryType(const std::string& in_typeName)
{
    return IsOneOfCI(in_typeName, BINARY_TYPES);
}

std::int16_t AOTypeUtilities::GetUserDefinedDataType(const orlek_wstring& in_typeText)
{
    // The codes follow the order of COMPLEX_TYPES; the prefix test keeps case.
    const std::string text = ToUtf8(in_typeText);
    // The code of the first name in COMPLEX_TYPES; the map, struct and row names follow with
    // 16386, 16387 and 16388. A text that starts with none of them gives 0.
    std::int16_t code = 16385;
    for (const char* prefix : COMPLEX_TYPES)
    {
        // Only the start is compared, so element types after the name do no harm and the text need
        // not be cut. A text shorter than the prefix does not match.
        if (0 == text.compare(0, std::strlen(prefix), prefix))
        {
            return code;
        }
        ++code;
    }
    return 0;
}

bool AOTypeUtilities::IsComplexType(const std::string& in_typeName)
{
    // Unlike the prefix test above, this wants the bare name and ignores case.
    return IsOneOfCI(in_typeName, COMPLEX_TYPES);
}

std::string AOTypeUtilities::RectifyTypeName(const std::string& in_typeName)
{
    // Folds synonyms into one spelling. The name must come without parameters, and a name that is
    // no synonym keeps its own spelling and case.
    if (IsEqualCI(in_typeName, INT_TYPE_NAME))
    {
        return INTEGER_TYPE_NAME;
    }
    if (IsEqualCI(in_typeName, BINARY_TYPE_NAME))
    {
        return VARBINARY_TYPE_NAME;
    }
    if (IsEqualCI(in_typeName, ROW_TYPE_NAME))
    {
        return STRUCT_TYPE_NAME;
    }
    return in_typeName;
}

std::string AOTypeUtilities::RectifyTypeName(const std::string& in_typeName, std::int32_t in_length)
{
    // A varchar of exactly 65535 stays a varchar; from 65536 on it is reported as a string. This
    // overload does not fold the synonyms that the other one handles.
    if (IsEqualCI(in_typeName, VARCHAR_TYPE_NAME) && (in_length > 65535))
    {
        return STRING_TYPE_NAME;
    }
    return in_typeName;
}

std::int16_t AOTypeUtilities::MapDiveroTypeNameToSqlType(const std::string& in_typeText,
                                                         const DiveroSettings& in_settings)
{
    const DiveroTypeRow* row = FindDiveroType(CanonicalizeTypeName(in_typeText));
    // An unknown type is no error here: it is described as variable character data.
    if (nullptr == row)
    {
        return in_settings.m_useSqlUnicodeTypes ? SQL_WVARCHAR : SQL_VARCHAR;
    }
    if (in_settings.m_useSqlUnicodeTypes)
    {
        return (SQL_CHAR == row->m_sqlType) ? SQL_WCHAR : SQL_WVARCHAR;
    }
    // For date this gives SQL_TYPE_DATE, or its twin SQL_DATE when the application speaks ODBC 2.
    return in_settings.m_isOdbc2Application ? ToOdbc2Code(row->m_sqlType) : row->m_sqlType;
}

std::string AOTypeUtilities::MapSqlTypeNameToDiveroTypeName(const std::string& in_sqlTypeText)
{
    // The cut drops any length or precision, so GetCastClause has to add them again from the
    // original text.
    const char* diveroName = FindDiveroNameForSqlName(CanonicalizeTypeName(in_sqlTypeText));
    if (nullptr == diveroName)
    {
        // The message shows the type as the statement wrote it, parameters included.
        ThrowAOError(Support::DIAG_INVALID_SQL_DATA_TYPE, MSG_KEY("AOInvalidSqlType"),
                     {FromUtf8(in_sqlTypeText)});
    }
    return diveroName;
}
}  // namespace Divero
}  // namespace Orlek
