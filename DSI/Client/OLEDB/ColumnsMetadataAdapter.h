// The column list of a schema-rowset adapter: the wrapped list with some columns replaced.
#pragma once

#include "DSI/IColumn.h"
#include "Support/AutoPtr.h"
#include "Support/AutoValueMap.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{

// Replacements stand in for existing columns; they never add any.
class ColumnsMetadataAdapter : public IColumns
{
public:
    // The wrapped list lives as long as the wrapped result.
    explicit ColumnsMetadataAdapter(IColumns* in_wrapped);

    IColumn* GetColumn(std::uint16_t in_column) override;

    std::uint16_t GetColumnCount() override;

    // Logs the replacement columns in ascending number; the logger must exist.
    void LogColumns(Support::ILogger* in_log) override;

    // An existing replacement of that number is deleted.
    virtual void AddMappedColumn(std::uint16_t in_column, Support::AutoPtr<IColumn> in_replacement);

private:
    IColumns* m_wrapped;
    Support::AutoValueMap<std::uint16_t, IColumn> m_replacements;
};

// A replacement column in OLE DB form: its name as label and name, the type of the SQL
// type code, and the given nullability; not searchable, read only.
Support::AutoPtr<IColumn> MakeOLEDBColumn(const char* in_name, std::int16_t in_sqlType, bool in_isUnsigned,
                                          bool in_isNullable);

}  // namespace DSI
}  // namespace Orlek
