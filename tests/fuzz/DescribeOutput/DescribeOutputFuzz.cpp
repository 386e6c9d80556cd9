// Fuzzes the reading of DESCRIBE output into catalog columns: a page of query
// results is read in its form, tab-form lines are cut as a plain split at tabs
// reads them, and each column's record keeps sizes the catalog functions can
// report: a decimal precision from 1 to 38 with a scale within it, a
// character length of at least 0, and COLUMN_SIZE and BUFFER_LENGTH that the
// SQL type accepts, counts except the -1 of a type reported as text without
// a length.
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "Divero/AOTypeUtilities.h"
#include "Divero/API/AODescribeLines.h"
#include "Divero/Core/DiveroSettings.h"
#include "Divero/DataEngine/Metadata/AOMetadataHelperUtilities.h"
#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"
#include "fuzz/AwsAnswers.h"
#include "fuzz/FuzzSupport.h"

#include <string>
#include <vector>

using namespace Orlek::Divero;
using Aws::Divero::Model::GetQueryResultsResult;
using Aws::Utils::Json::JsonValue;
using Orlek::Fuzz::Shown;

namespace
{
std::string Trimmed(const std::string& in_text)
{
    const char* const spaces = " \t\n\v\f\r";
    const std::size_t first = in_text.find_first_not_of(spaces);
    if (std::string::npos == first)
    {
        return std::string();
    }
    return in_text.substr(first, in_text.find_last_not_of(spaces) - first + 1);
}

bool IsValidUtf8(const std::string& in_text)
{
    const Orlek::Support::orlek_wstring wide(in_text.data(), static_cast<std::int32_t>(in_text.size()),
                                             Orlek::Support::ENC_UTF8);
    return wide.GetAsAnsiString(Orlek::Support::ENC_UTF8) == in_text;
}

// Without backslashes every tab cuts: name, type, and the rest as the comment.
void CheckLine(const std::string& in_line, bool in_isRead, const ColumnMetadata& in_column)
{
    if (std::string::npos != in_line.find('\\') || !IsValidUtf8(in_line))
    {
        return;
    }
    const std::size_t first = in_line.find('\t');
    const std::size_t second = (std::string::npos == first) ? first : in_line.find('\t', first + 1);
    FUZZ_CHECK(in_isRead == (std::string::npos != second), "line \"%s\" read: %d", Shown(in_line).c_str(),
               in_isRead ? 1 : 0);
    if (!in_isRead)
    {
        return;
    }
    FUZZ_CHECK(Trimmed(in_line.substr(0, first)) == in_column.m_name, "line \"%s\": name \"%s\"",
               Shown(in_line).c_str(), Shown(in_column.m_name).c_str());
    FUZZ_CHECK(Trimmed(in_line.substr(first + 1, second - first - 1)) == in_column.m_typeName,
               "line \"%s\": type \"%s\"", Shown(in_line).c_str(), Shown(in_column.m_typeName).c_str());
    FUZZ_CHECK(in_line.substr(second + 1) == in_column.m_comment, "line \"%s\": comment \"%s\"",
               Shown(in_line).c_str(), Shown(in_column.m_comment).c_str());
}

void CheckColumn(const ColumnMetadata& in_column, const DiveroSettings& in_settings)
{
    const Orlek::Support::AutoPtr<AOColumnMetadata> record(
        MakeColumnMetadata("AwsDataCatalog", "s", "t", in_column.m_name, in_column.m_comment, 1,
                           in_column.m_typeName, in_settings));
    const std::string type = Shown(in_column.m_typeName);
    FUZZ_CHECK(1 <= record->m_decimalPrecision && record->m_decimalPrecision <= 38 &&
                   0 <= record->m_decimalScale && record->m_decimalScale <= record->m_decimalPrecision,
               "type \"%s\": precision %d, scale %d", type.c_str(), record->m_decimalPrecision,
               record->m_decimalScale);
    if (AOTypeUtilities::IsCharacterType(AOTypeUtilities::CanonicalizeTypeName(in_column.m_typeName)))
    {
        FUZZ_CHECK(0 <= record->m_columnSize, "type \"%s\": length %d", type.c_str(), record->m_columnSize);
    }
    std::int32_t columnSize = 0;
    std::int32_t bufferLength = 0;
    try
    {
        columnSize =
            AOMetadataHelperUtilities::GetColumnSize(record->m_sqlType, record->m_decimalPrecision,
                                                     record->m_columnSize, record->m_binaryColumnLength);
        bufferLength =
            AOMetadataHelperUtilities::GetBufferLength(record->m_sqlType, record->m_decimalPrecision,
                                                       record->m_columnSize, record->m_binaryColumnLength);
    }
    catch (const Orlek::Support::ErrorException&)
    {
        FUZZ_CHECK(false, "type \"%s\" maps to SQL type %d, which has no size", type.c_str(),
                   record->m_sqlType);
    }
    // Only the length -1 of a type that has none (a character SQL type for a name that is not a
    // character type) reads as -1; every other size is a count.
    const bool isUnsized = (-1 == record->m_columnSize) && (-1 == columnSize);
    FUZZ_CHECK((0 <= columnSize && 0 <= bufferLength) || isUnsized,
               "type \"%s\": COLUMN_SIZE %d, BUFFER_LENGTH %d", type.c_str(), columnSize, bufferLength);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::unique_ptr<JsonValue> payload = Orlek::Fuzz::AnswerOf(in_data, in_size);
    if (!payload)
    {
        return 0;
    }
    const GetQueryResultsResult page = Orlek::Fuzz::PageOf(*payload);
    const Aws::Divero::Model::ResultSet& resultSet = page.GetResultSet();
    const bool isTabForm = IsDescribeTabForm(resultSet);
    const DiveroSettings settings(nullptr);
    for (const Aws::Divero::Model::Row& row : resultSet.GetRows())
    {
        const std::vector<Aws::Divero::Model::Datum>& values = row.GetData();
        ColumnMetadata column;
        if (!isTabForm)
        {
            if (values.size() < 3)
            {
                continue;
            }
            column = ColumnMetadata{values[0].GetVarCharValue(), values[1].GetVarCharValue(),
                                    values[2].GetVarCharValue()};
        }
        else
        {
            const std::string line = values.empty() ? std::string() : values[0].GetVarCharValue();
            const bool isRead = ReadDescribeLine(line, column);
            CheckLine(line, isRead, column);
            if (!isRead)
            {
                continue;
            }
        }
        CheckColumn(column, settings);
    }
    return 0;
}
