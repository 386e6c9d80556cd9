#include "AwsCore/Glue/Model/Database.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
Database::Database(const Utils::Json::JsonView& in_json) : m_name(in_json.GetString("Name")) {}
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
