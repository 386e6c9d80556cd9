// A Glue table: its name, database, storage descriptor and partition keys.
#pragma once

#include <string>
#include <vector>

#include "AwsCore/Glue/Model/Column.h"
#include "AwsCore/Glue/Model/StorageDescriptor.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
class Table
{
public:
    Table() = default;
    explicit Table(const Utils::Json::JsonView& in_json);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& in_name) { m_name = in_name; }

    const std::string& GetDatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const std::string& in_name) { m_databaseName = in_name; }

    const StorageDescriptor& GetStorageDescriptor() const { return m_storageDescriptor; }
    void SetStorageDescriptor(const StorageDescriptor& in_descriptor) { m_storageDescriptor = in_descriptor; }

    // The partition columns, in order; they follow the storage descriptor's columns.
    const std::vector<Column>& GetPartitionKeys() const { return m_partitionKeys; }
    void SetPartitionKeys(const std::vector<Column>& in_keys) { m_partitionKeys = in_keys; }

private:
    std::string m_name;
    std::string m_databaseName;
    StorageDescriptor m_storageDescriptor;
    std::vector<Column> m_partitionKeys;
};
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
