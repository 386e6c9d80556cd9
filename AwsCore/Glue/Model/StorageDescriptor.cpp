/*
 * Reads a table's columns from the descriptor's "Columns" array, keeping their order and leaving
 * the descriptor's other members unread.
 */
#include "AwsCore/Glue/Model/StorageDescriptor.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
StorageDescriptor::StorageDescriptor(const Utils::Json::JsonView& in_json)
{
    const Utils::Array<Utils::Json::JsonView> columns = in_json.GetArray("Columns");
    m_columns.reserve(columns.GetLength());
    for (size_t i = 0; i < columns.GetLength(); ++i)
    {
        m_columns.emplace_back(columns[i]);
    }
}
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
