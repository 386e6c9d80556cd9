// Stream lines parsed in place with RapidJSON: the values of a row point into the line itself.
#include "Divero/Model/AOStreamRowBuffer.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"

#include <rapidjson/document.h>

namespace Orlek
{
namespace Divero
{
namespace
{
// The array of a row line and the member name of its values.
const rapidjson::Value* FindRowArray(const rapidjson::Document& in_document, const char*& out_valueMember)
{
    if (!in_document.IsObject())
    {
        return nullptr;
    }
    rapidjson::Value::ConstMemberIterator data = in_document.FindMember("data");
    out_valueMember = "varCharValue";
    if (data == in_document.MemberEnd())
    {
        data = in_document.FindMember("Data");
        out_valueMember = "VarCharValue";
    }
    if ((data == in_document.MemberEnd()) || !data->value.IsArray())
    {
        return nullptr;
    }
    return &data->value;
}
}  // namespace

struct AOStreamRowBuffer::ParsedLine
{
    rapidjson::Document m_document;
};

AOStreamRowBuffer::AOStreamRowBuffer() : m_hasMetadata(false) {}

AOStreamRowBuffer::~AOStreamRowBuffer() {}

bool AOStreamRowBuffer::SetMetadataFromLine(const std::string& in_line)
{
    const Aws::Utils::Json::JsonValue json(in_line);
    if (!json.WasParseSuccessful())
    {
        return false;
    }
    m_metadata = Aws::Divero::Model::ResultSetMetadata(json.View());
    m_hasMetadata = true;
    return true;
}

void AOStreamRowBuffer::GetResultRow(std::vector<AOCell>& out_values)
{
    out_values.clear();
    if (!m_parsed)
    {
        m_parsed.reset(new ParsedLine);
    }
    // Parsed in place: strings are decoded into the line's own bytes.
    rapidjson::Document& document = m_parsed->m_document;
    if (document.ParseInsitu<rapidjson::kParseStopWhenDoneFlag>(&m_line[0]).HasParseError())
    {
        return;
    }
    const char* valueMember = nullptr;
    const rapidjson::Value* row = FindRowArray(document, valueMember);
    if (nullptr == row)
    {
        return;
    }
    for (const rapidjson::Value& element : row->GetArray())
    {
        rapidjson::Value::ConstMemberIterator value =
            element.IsObject() ? element.FindMember(valueMember) : element.MemberEnd();
        if (element.IsObject() && (value != element.MemberEnd()) && value->value.IsString())
        {
            out_values.push_back(AOCell{value->value.GetString(), value->value.GetStringLength()});
        }
        else
        {
            out_values.push_back(AOCell{nullptr, 0});
        }
    }
}

bool IsStreamRowLine(const std::string& in_line)
{
    rapidjson::Document document;
    if (document.Parse<rapidjson::kParseStopWhenDoneFlag>(in_line.c_str(), in_line.size()).HasParseError())
    {
        return false;
    }
    return document.IsObject() && (document.HasMember("data") || document.HasMember("Data"));
}
}  // namespace Divero
}  // namespace Orlek
