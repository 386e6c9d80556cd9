#pragma once

#include "DSI/IColumn.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{

// The ordered columns of a result set, found by 0-based position or by name.
class DSIResultSetColumns : public IColumns
{
public:
    explicit DSIResultSetColumns(bool in_ownsColumns = true);

    // An owning list deletes its columns.
    ~DSIResultSetColumns() override;

    // Throws "InvalidColumnNum" with the position for one beyond the list.
    IColumn* GetColumn(std::uint16_t in_column) override;

    // The number of columns, modulo 65536.
    std::uint16_t GetColumnCount() override;

    void LogColumns(Support::ILogger* in_log) override;

    // The first column whose name equals in_name exactly (case-sensitive;
    // labels are not consulted); throws "InvalidColumnName" with the name.
    virtual IColumn* GetColumn(const std::string& in_name);
    virtual IColumn* GetColumn(const Support::orlek_wstring& in_name);

    virtual std::uint16_t GetColumnIndex(const std::string& in_name);
    virtual std::uint16_t GetColumnIndex(const Support::orlek_wstring& in_name);

    // Appends; an owning list owns the column from now on, even if appending fails.
    void AddColumn(IColumn* in_column);

private:
    DSIResultSetColumns(const DSIResultSetColumns&) = delete;
    DSIResultSetColumns& operator=(const DSIResultSetColumns&) = delete;

    bool m_ownsColumns;
    std::vector<IColumn*> m_columns;
};

}  // namespace DSI
}  // namespace Orlek
