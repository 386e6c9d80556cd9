// The base of the Divero result sets: columns from Divero's column descriptions, the current row's cells,
// typed values.
#pragma once

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "Divero/DataEngine/AOCell.h"
#include "ServiceClients/Divero/Model/DiveroShapes.h"
#include "Support/TDWType.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
class ILogger;
}
namespace DSI
{
class IStatement;
}

namespace Divero
{
class AOClient;
struct DiveroSettings;

class AOBaseResultSet : public DSI::DSISimpleResultSet
{
public:
    // in_hasHeaderRow: the query is select-like, so its first row holds the column names.
    AOBaseResultSet(DSI::IStatement& in_statement, AOClient& in_client, const DiveroSettings& in_settings,
                    Support::ILogger* in_log, bool in_hasRowCount, bool in_hasHeaderRow);

    ~AOBaseResultSet() override;

    // Writes the current row's cell; true only while binary data remains.
    bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                      std::int64_t in_maxSize) override;

    bool HasRowCount() override;
    using DSI::DSISimpleResultSet::GetRowCount;
    // The count is never known (all bits set); answers the flag given at construction.
    bool GetRowCount(std::uint64_t& out_rowCount) override;
    DSI::IColumns* GetSelectColumns() override;

protected:
    // The row-width check of a new page or of the first streamed row.
    virtual void CheckResultSetBlock() = 0;

    // Builds the columns once, from the first result-set metadata.
    void InitializeColumns(const std::vector<Aws::Divero::Model::ColumnInfo>& in_columns);

    // Sizes the cells to the columns, all NULL.
    void ResetCells();

    // Fill the cells from one row; false (cells untouched) when there are no
    // columns or the row has no values.
    bool ParseCurrRow(const AOCell* in_values, std::size_t in_count);

    // Decides between direct and tab-delimited cells for rows of this many
    // values; throws HY000 "AOUnexpectedNumResultColumns" for short rows
    // without the tab-delimited fallback.
    void CheckRowWidth(std::uint64_t in_valueCount);

    void PostUnexpectedNumColsWarning(std::uint64_t in_valueCount);

    std::uint16_t GetColumnCount() const { return static_cast<std::uint16_t>(m_columnTypes.size()); }
    bool HasHeaderRow() const { return m_hasHeaderRow; }
    bool IsTabDelimited() const { return m_isTabDelimited; }

    Support::ILogger* m_log;
    const DiveroSettings& m_settings;
    AOClient& m_client;
    // Set at the first move: later moves advance first.
    bool m_isStarted;

private:
    template <typename ValueAt>
    bool ParseValues(std::size_t in_valueCount, ValueAt in_valueAt);
    void ParseCellsAsTabDelimited(const AOCell& in_first);
    bool RetrieveBinary(const AOCell& in_cell, Support::SqlData* io_data, std::int64_t in_offset,
                        std::int64_t in_maxSize);

    std::vector<Support::TDWType> m_columnTypes;
    std::vector<AOCell> m_cells;
    DSI::IStatement& m_statement;
    const bool m_hasRowCount;
    const bool m_hasHeaderRow;
    bool m_isTabDelimited;
    DSI::DSIResultSetColumns m_columns;
    // Reused for binary cells, so decoding allocates only when a longer value comes.
    std::string m_hexDigits;
    std::vector<unsigned char> m_bytes;
};
}  // namespace Divero
}  // namespace Orlek
