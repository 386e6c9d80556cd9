/*
 * Reads a column from its JSON object, used for both ordinary columns and partition keys.
 */
#include "AwsCore/Glue/Model/Column.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
Column::Column(const Utils::Json::JsonView& in_json)
    : m_name(in_json.GetString("Name")),
      m_type(in_json.GetString("Type")),
      m_comment(in_json.GetString("Comment"))
{
}
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
