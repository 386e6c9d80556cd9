// The two readings of a result-stream row line that the fuzz harness and the unit test compare: the
// stream's own reader, and a whole document with member lookups, independent of it.
#pragma once

#include "AwsCore/Utils/Json/JsonDocumentReader.h"
#include "Divero/Model/AOStreamRowBuffer.h"

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <string>
#include <vector>

namespace Orlek
{
namespace Fuzz
{
// The values the stream's reader finds, "NULL" for SQL NULL.
inline std::vector<std::string> StreamRowValues(const std::string& in_line)
{
    Divero::AOStreamRowBuffer buffer;
    buffer.GetText() = in_line;
    buffer.NextLine();
    std::vector<Divero::AOCell> cells;
    buffer.GetResultRow(cells);
    std::vector<std::string> values;
    for (const Divero::AOCell& cell : cells)
    {
        values.push_back((nullptr == cell.m_text) ? "NULL" : std::string(cell.m_text, cell.m_length));
    }
    return values;
}

// Whether every number of the text is one the document reader of every answer takes.
inline bool HasOnlyNumbersInRange(const std::string& in_text, rapidjson::ParseErrorCode& out_error)
{
    struct Numbers : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Numbers>
    {
        bool RawNumber(const char* in_number, rapidjson::SizeType in_length, bool)
        {
            return Aws::Utils::Json::IsNumberInRange(in_number, in_length);
        }
    } numbers;
    rapidjson::StringStream stream(in_text.c_str());
    rapidjson::Reader reader;
    out_error = reader
                    .Parse<rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag |
                           rapidjson::kParseNumbersAsStringsFlag>(stream, numbers)
                    .Code();
    return rapidjson::kParseErrorNone == out_error;
}

// "NULL" for a value that is absent or not a string; no values for a line that is not a row. Read in
// place like the stream's lines, so the text ends at a NUL byte; the bytes of a byte-order mark are
// skipped one by one, as the row test's reader skips them. Numbers are taken as the document reader
// of every answer takes them: one beyond the doubles makes the line no row.
inline std::vector<std::string> DocumentRowValues(const std::string& in_line)
{
    std::size_t start = 0;
    for (const unsigned char mark : {0xEFu, 0xBBu, 0xBFu})
    {
        if ((start < in_line.size()) && (mark == static_cast<unsigned char>(in_line[start])))
        {
            ++start;
        }
    }
    std::string text = in_line.substr(start);
    rapidjson::Document document;
    std::vector<std::string> values;
    rapidjson::ParseErrorCode error = rapidjson::kParseErrorNone;
    if (!HasOnlyNumbersInRange(text, error) && (rapidjson::kParseErrorNumberTooBig == error))
    {
        // A number RapidJSON refuses before any handler sees it, written as the same double.
        text = Aws::Utils::Json::WithNumbersAsShortestDoubles(text);
        HasOnlyNumbersInRange(text, error);
    }
    if (rapidjson::kParseErrorNone != error)
    {
        return values;
    }
    if (document.ParseInsitu<rapidjson::kParseStopWhenDoneFlag>(&text[0]).HasParseError() || !document.IsObject())
    {
        return values;
    }
    rapidjson::Value::ConstMemberIterator data = document.FindMember("data");
    const char* valueName = "varCharValue";
    if (data == document.MemberEnd())
    {
        data = document.FindMember("Data");
        valueName = "VarCharValue";
    }
    if ((data == document.MemberEnd()) || !data->value.IsArray())
    {
        return values;
    }
    for (const rapidjson::Value& element : data->value.GetArray())
    {
        if (!element.IsObject())
        {
            values.push_back("NULL");
            continue;
        }
        rapidjson::Value::ConstMemberIterator value = element.FindMember(valueName);
        const bool isText = (value != element.MemberEnd()) && value->value.IsString();
        values.push_back(isText ? std::string(value->value.GetString(), value->value.GetStringLength()) : "NULL");
    }
    return values;
}
}  // namespace Fuzz
}  // namespace Orlek
