/*
 * Reads a table's definition from JSON, delegating the ordinary columns to StorageDescriptor.
 */
#include "AwsCore/Glue/Model/Table.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
Table::Table(const Utils::Json::JsonView& in_json)
    : m_name(in_json.GetString("Name")),
      m_databaseName(in_json.GetString("DatabaseName")),
      m_storageDescriptor(in_json.GetObject("StorageDescriptor"))
{
    // Partition keys have the same JSON shape as columns but arrive in a separate array, so
    // GetColumns on the descriptor does not include them.
    const Utils::Array<Utils::Json::JsonView> keys = in_json.GetArray("PartitionKeys");
    m_partitionKeys.reserve(keys.GetLength());
    for (size_t i = 0; i < keys.GetLength(); ++i)
    {
        m_partitionKeys.emplace_back(keys[i]);
    }
}
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
