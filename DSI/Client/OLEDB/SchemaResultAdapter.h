// The base of the schema-rowset adapters: an IResult that owns a catalog result and
// presents some of its columns in OLE DB form.
#pragma once

#include "DSI/Client/OLEDB/ColumnsMetadataAdapter.h"
#include "DSI/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/AutoValueMap.h"
#include "Support/SqlData.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace DSI
{

// Created empty, then given its catalog result once with TakeResult. Operations that
// the adapter does not change go to the wrapped result; bulk fetching is refused.
class SchemaResultAdapter : public IResult
{
public:
    ~SchemaResultAdapter() override;

    // Throws InvalidOperationException ("FuncNotSupported"), whatever the wrapped result can do.
    std::uint64_t BulkFetch(std::uint64_t in_rowsetSize,
                            const std::vector<IBulkProcessor*>& in_processors) override;
    bool IsBulkFetchSupported(std::set<std::uint32_t>& io_columns) override;

    void CloseCursor() override;
    bool GetDataNeeded(std::uint16_t in_column) override;
    void MarkCell(std::uint16_t in_column) override;
    DSIResultType GetResultType() override;
    bool HasRowCount() override;
    using IResult::GetRowCount;
    bool GetRowCount(std::uint64_t& out_rowCount) override;
    void SetCursorType(DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(std::uint64_t in_rowsetSize) override;
    bool Move(DSIDirection in_direction, std::int64_t in_offset) override;

    // Takes the catalog result with its ownership.
    virtual void TakeResult(Support::AutoPtr<IResult> in_result) = 0;

protected:
    SchemaResultAdapter() {}

    // Deletes a different result held before.
    void Wrap(Support::AutoPtr<IResult> in_result);

    Support::AutoPtr<IResult> m_wrapped;

private:
    SchemaResultAdapter(const SchemaResultAdapter&) = delete;
    SchemaResultAdapter& operator=(const SchemaResultAdapter&) = delete;
};

// The SQL type codes of the columns that the adapters declare.
const std::int16_t ADAPTER_SQL_BIT = -7;
const std::int16_t ADAPTER_SQL_SMALLINT = 5;
const std::int16_t ADAPTER_SQL_INTEGER = 4;
const std::int16_t ADAPTER_SQL_WVARCHAR = -9;

// One replacement column of an adapter's list.
struct ReplacementColumn
{
    std::uint16_t m_column;
    const char* m_name;
    std::int16_t m_sqlType;
    bool m_isUnsigned;
    bool m_isNullable;
};

// How a computed column gets its value from the cells of wrapped columns.
enum ComputedValueRule : std::int32_t
{
    // Grant or nullability text to a bit: 1 for "YES" (case-sensitive), else 0.
    YES_AS_BIT,
    // The OLE DB type indicator of a data type and its unsigned attribute.
    TYPE_INDICATOR,
    // A foreign-key rule code as its text, in chunks.
    RULE_TEXT,
    // A procedure type counted from 1.
    PLUS_ONE,
    // A bit as the wrapped bit (a text is read as YES_AS_BIT).
    BIT_COPY
};

struct ComputedColumn
{
    std::uint16_t m_column;
    ComputedValueRule m_rule;
    // The wrapped columns read, the second only for TYPE_INDICATOR.
    std::uint16_t m_source;
    std::uint16_t m_secondSource;
};

// An adapter that replaces columns and computes some values from cells of wrapped columns;
// NULL stays NULL. Every other column is read from the wrapped result.
class MappedSchemaResultAdapter : public SchemaResultAdapter
{
public:
    void TakeResult(Support::AutoPtr<IResult> in_result) override;

    // The adapter's column list, or the wrapped one when it replaces no column.
    IColumns* GetSelectColumns() override;

    // A computed column that reads a second column asks the wrapped result for it too.
    void SetDataNeeded(std::uint16_t in_column, bool in_dataNeeded) override;

    // Computed columns other than RULE_TEXT ignore the offset and size and answer false.
    bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                      std::int64_t in_maxSize) override;

protected:
    // The cells are made in the order given.
    MappedSchemaResultAdapter(std::vector<ReplacementColumn> in_replacements,
                              std::vector<std::uint16_t> in_cells, std::vector<ComputedColumn> in_computed);

    // Reads the wrapped column into its cell; false for NULL.
    bool ReadCell(std::uint16_t in_column);

    Support::SqlData& Cell(std::uint16_t in_column);

    // Grant or nullability text to a bit: 1 for "YES" (case-sensitive), else 0; NULL stays NULL.
    void OutputYesAsBit(std::uint16_t in_textColumn, Support::SqlData* io_data);

    // The OLE DB type indicator of a data type cell and its unsigned attribute; NULL stays NULL.
    void OutputTypeIndicator(std::uint16_t in_dataTypeColumn, std::uint16_t in_unsignedColumn,
                             Support::SqlData* io_data);

private:
    const ComputedColumn* FindComputed(std::uint16_t in_column) const;

    bool OutputRuleText(std::uint16_t in_ruleColumn, Support::SqlData* io_data, std::int64_t in_offset,
                        std::int64_t in_maxSize);

    void OutputPlusOne(std::uint16_t in_column, Support::SqlData* io_data);

    void OutputBitCopy(std::uint16_t in_column, Support::SqlData* io_data);

    std::vector<ReplacementColumn> m_replacementColumns;
    std::vector<ComputedColumn> m_computedColumns;
    std::vector<std::uint16_t> m_cellColumns;
    Support::AutoPtr<ColumnsMetadataAdapter> m_columns;
    Support::AutoValueMap<std::uint16_t, Support::SqlData> m_cells;
};

// The integer in a value of any integer or bit type.
std::int64_t ReadInteger(const Support::SqlData& in_data);

// A NULL value, or a non-NULL value of the given bytes in the value's buffer.
void OutputNull(Support::SqlData* io_data);
void OutputBytes(const void* in_bytes, std::uint32_t in_length, Support::SqlData* io_data);

}  // namespace DSI
}  // namespace Orlek
