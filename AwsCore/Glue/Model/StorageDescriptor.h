// Where and how a Glue table's data is stored; the driver reads its columns.
#pragma once

#include <vector>

#include "AwsCore/Glue/Model/Column.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
class StorageDescriptor
{
public:
    StorageDescriptor() = default;
    explicit StorageDescriptor(const Utils::Json::JsonView& in_json);

    // In the table's column order.
    const std::vector<Column>& GetColumns() const { return m_columns; }
    void SetColumns(const std::vector<Column>& in_columns) { m_columns = in_columns; }
    StorageDescriptor& AddColumns(const Column& in_column)
    {
        m_columns.push_back(in_column);
        return *this;
    }

private:
    std::vector<Column> m_columns;
};
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
