// A Glue database; the driver lists it as a schema.
#pragma once

#include <string>

namespace Aws
{
namespace Utils
{
namespace Json
{
class JsonView;
}  // namespace Json
}  // namespace Utils

namespace Glue
{
namespace Model
{
class Database
{
public:
    Database() = default;
    explicit Database(const Utils::Json::JsonView& in_json);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& in_name) { m_name = in_name; }

private:
    std::string m_name;
};
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
