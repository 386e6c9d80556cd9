// DESCRIBE output read into columns: the form of its pages, the cutting of a tab-form line, and the catalog
// record of a column made from its Divero type.
#include "Divero/API/AODescribeLines.h"

#include "Divero/AOTextConversion.h"
#include "Divero/AOTypeUtilities.h"
#include "Divero/Core/AOConstants.h"
#include "Divero/Core/DiveroSettings.h"
#include "Support/NarrowStringUtilities.h"

#include <sqlext.h>

namespace Orlek
{
namespace Divero
{
namespace
{
// Turns DESCRIBE output into column records. A caller first decides from a page's shape whether
// its lines are tab-separated, then cuts such a line into name, type and comment. The type text
// then yields the SQL type, sizes and reported name of the catalog record. The functions share no
// state; what varies by configuration comes in through the settings.
const std::int16_t DEFAULT_DECIMAL_PRECISION = MAX_DECIMAL_PRECISION;
const std::int16_t DEFAULT_DECIMAL_SCALE = 0;

// Narrow and wide types both count, because the SQL type mapped for a column depends on the
// settings.
bool IsTextType(std::int16_t in_sqlType)
{
    return (SQL_CHAR == in_sqlType) || (SQL_VARCHAR == in_sqlType) || (SQL_WCHAR == in_sqlType) ||
           (SQL_WVARCHAR == in_sqlType);
}

std::string Trimmed(std::string in_text)
{
    return Support::LTrim(Support::RTrim(in_text));
}
}  // namespace

bool IsDescribeTabForm(const Aws::Divero::Model::ResultSet& in_resultSet)
{
    const std::size_t described = in_resultSet.GetResultSetMetadata().GetColumnInfo().size();
    // With no row to compare, the described count decides alone: 2 gives true, 3 gives false.
    if (in_resultSet.GetRows().empty())
    {
        return described < 3;
    }
    // Only the first row is compared, so it stands for the whole page: 3 described columns over a
    // row of 1 value means tab form.
    return described != in_resultSet.GetRows()[0].GetData().size();
}

bool ReadDescribeLine(const std::string& in_line, ColumnMetadata& out_column)
{
    const Support::orlek_wstring tab("\t");
    const Support::orlek_wstring text = FromUtf8(in_line);
    std::int32_t position = 0;
    const Support::orlek_wstring name = text.Tokenize(position, tab);
    // A position of -1 means the text ran out, so it must not be passed on to another cut. For
    // "id" followed by one tab and "int", the second cut sets -1 and the line is refused.
    const Support::orlek_wstring type =
        (-1 == position) ? Support::orlek_wstring() : text.Tokenize(position, tab);
    if (-1 == position)
    {
        return false;
    }
    // Reached only on success, so a refused line leaves out_column untouched. The comment keeps
    // its blanks and any further tabs.
    out_column = ColumnMetadata{Trimmed(ToUtf8(name)), Trimmed(ToUtf8(type)), ToUtf8(text.Substr(position))};
    return true;
}

AOColumnMetadata* MakeColumnMetadata(const std::string& in_catalog, const std::string& in_schema,
                                     const std::string& in_table, const std::string& in_column,
                                     const std::string& in_comment, std::int32_t in_ordinal,
                                     const std::string& in_typeName, const DiveroSettings& in_settings)
{
    const std::int16_t sqlType = AOTypeUtilities::MapDiveroTypeNameToSqlType(in_typeName, in_settings);
    const std::string canonical = AOTypeUtilities::CanonicalizeTypeName(in_typeName);
    std::int16_t precision = DEFAULT_DECIMAL_PRECISION;
    std::int16_t scale = DEFAULT_DECIMAL_SCALE;
    // Precision and scale go in holding the defaults, which stay at 38 and 0 unless the type is a
    // decimal with both numbers.
    AOTypeUtilities::ExtractDecimalPrecisionAndScale(in_typeName, precision, scale);
    std::int32_t columnSize = AOTypeUtilities::ExtractCharacterColMaxLen(in_typeName);
    // The configured lengths for string and complex types replace whatever length was extracted;
    // the text width below is a fallback for a size still negative.
    if (Support::IsEqualCI(canonical, STRING_TYPE_NAME))
    {
        columnSize = in_settings.m_stringColumnLength;
    }
    else if (AOTypeUtilities::IsComplexType(canonical))
    {
        columnSize = in_settings.m_complexTypeColumnLength;
    }
    else if ((columnSize < 0) && IsTextType(sqlType) && (0 < AOTypeUtilities::GetTextWidth(in_typeName, 0, 0)))
    {
        // A type read as text (time; every type under Unicode types) is as long as its widest value.
        columnSize = AOTypeUtilities::GetTextWidth(in_typeName, 0, 0);
    }
    // Only varchar has its length passed along for the reported name.
    const std::string reported = Support::IsEqualCI(canonical, VARCHAR_TYPE_NAME)
                                     ? AOTypeUtilities::RectifyTypeName(canonical, columnSize)
                                     : AOTypeUtilities::RectifyTypeName(canonical);
    // The caller owns the returned record. Values follow the field order of AOColumnMetadata;
    // swapping neighbours of one type, such as precision and scale, would still compile.
    return new AOColumnMetadata{FromUtf8(in_catalog),
                                FromUtf8(in_schema),
                                FromUtf8(in_table),
                                FromUtf8(in_column),
                                sqlType,
                                FromUtf8(reported),
                                FromUtf8(in_comment),
                                in_ordinal,
                                precision,
                                scale,
                                columnSize,
                                in_settings.m_binaryColumnLength};
}
}  // namespace Divero
}  // namespace Orlek
