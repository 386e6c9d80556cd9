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
// Iterative: the nesting of a line from the service must not cost a stack frame a level.
const unsigned LINE_PARSE_FLAGS = rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;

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

// Where the JSON of a line begins: after the bytes of a UTF-8 byte order mark,
// each skipped on its own as the JSON reader of every other answer skips them.
std::size_t JsonStart(const std::string& in_line)
{
    std::size_t start = 0;
    for (const unsigned char mark : {0xEFu, 0xBBu, 0xBFu})
    {
        if ((start < in_line.size()) && (mark == static_cast<unsigned char>(in_line[start])))
        {
            ++start;
        }
    }
    return start;
}

// The element's text, or null when the element is not an object with a string of that name.
const rapidjson::Value* TextOf(const rapidjson::Value& in_element, const char* in_valueMember)
{
    if (!in_element.IsObject())
    {
        return nullptr;
    }
    rapidjson::Value::ConstMemberIterator value = in_element.FindMember(in_valueMember);
    return ((value != in_element.MemberEnd()) && value->value.IsString()) ? &value->value : nullptr;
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
    if (document.ParseInsitu<LINE_PARSE_FLAGS>(&m_line[JsonStart(m_line)]).HasParseError())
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
        const rapidjson::Value* text = TextOf(element, valueMember);
        out_values.push_back((nullptr == text) ? AOCell{nullptr, 0}
                                               : AOCell{text->GetString(), text->GetStringLength()});
    }
}

bool IsStreamRowLine(const std::string& in_line)
{
    rapidjson::Document document;
    if (document.Parse<LINE_PARSE_FLAGS>(in_line.c_str(), in_line.size()).HasParseError())
    {
        return false;
    }
    return document.IsObject() && (document.HasMember("data") || document.HasMember("Data"));
}
}  // namespace Divero
}  // namespace Orlek
