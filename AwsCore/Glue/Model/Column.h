// One column of a Glue table: name, type and comment.
#pragma once

#include <string>

namespace Aws
{
namespace Utils
{
namespace Json
{
// A declaration suffices for the constructor's reference and spares users of this header the JSON
// serializer.
class JsonView;
}  // namespace Json
}  // namespace Utils

namespace Glue
{
namespace Model
{
// Serves both a storage descriptor's columns and a table's partition keys.
class Column
{
public:
    Column() = default;
    explicit Column(const Utils::Json::JsonView& in_json);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& in_name) { m_name = in_name; }
    // Returns the column itself so that calls can be chained, as in
    // Column().WithName("id").WithType("int").
    Column& WithName(const std::string& in_name)
    {
        SetName(in_name);
        return *this;
    }

    // The type is kept as the text Glue sent; nothing here parses or checks it.
    const std::string& GetType() const { return m_type; }
    void SetType(const std::string& in_type) { m_type = in_type; }
    Column& WithType(const std::string& in_type)
    {
        SetType(in_type);
        return *this;
    }

    const std::string& GetComment() const { return m_comment; }
    void SetComment(const std::string& in_comment) { m_comment = in_comment; }
    Column& WithComment(const std::string& in_comment)
    {
        SetComment(in_comment);
        return *this;
    }

private:
    std::string m_name;
    std::string m_type;
    std::string m_comment;
};
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
