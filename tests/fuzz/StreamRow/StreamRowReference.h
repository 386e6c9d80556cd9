// The values of a result-stream row line as a whole document and member lookups find them: the
// independent reading that the stream's row reader is checked against.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace Orlek
{
namespace Fuzz
{
// "NULL" for a value that is absent or not a string; no values for a line that is not a row.
inline std::vector<std::string> DocumentRowValues(const std::string& in_line)
{
    rapidjson::Document document;
    std::vector<std::string> values;
    if (document.Parse<rapidjson::kParseStopWhenDoneFlag>(in_line.c_str(), in_line.size()).HasParseError() ||
        !document.IsObject())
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
