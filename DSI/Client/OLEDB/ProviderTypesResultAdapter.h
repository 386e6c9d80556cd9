// The type-information catalog result as an OLE DB provider-types rowset, served from memory.
#pragma once

#include "DSI/Client/OLEDB/SchemaResultAdapter.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Orlek
{
namespace DSI
{

// Reads every row of the wrapped result when it takes it, converts the values OLE DB wants
// in another form, picks one best-match row per type indicator, sorts the rows by indicator
// (the best match first) and serves them, restricted by type and best match.
class ProviderTypesResultAdapter : public SchemaResultAdapter
{
public:
    ProviderTypesResultAdapter(bool in_restrictToType, std::uint16_t in_type, bool in_restrictToBestMatch,
                               bool in_bestMatch);

    // Any failure while loading closes the wrapped cursor and is thrown on.
    void TakeResult(Support::AutoPtr<IResult> in_result) override;

    IColumns* GetSelectColumns() override;

    // Only forward-only; rewinds to the first row.
    void SetCursorType(DSICursorType in_cursorType) override;

    // Only DSI_DIR_NEXT.
    bool Move(DSIDirection in_direction, std::int64_t in_offset) override;

    void CloseCursor() override;

    bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                      std::int64_t in_maxSize) override;

    void SetDataNeeded(std::uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(std::uint16_t in_column) override;

    // The rows the restrictions select.
    bool GetRowCount(std::uint64_t& out_rowCount) override;
    using SchemaResultAdapter::GetRowCount;
    bool HasRowCount() override { return true; }
    DSIResultType GetResultType() override { return RESULT_SET; }
    void SetFetchRowsetSize(std::uint64_t) override {}

    // Throws "CellmarkingNotSupported".
    void MarkCell(std::uint16_t in_column) override;

private:
    // A NULL cell has no bytes and is marked so.
    struct Cell
    {
        bool m_isNull = true;
        std::vector<std::uint8_t> m_bytes;
    };
    typedef std::vector<Cell> Row;
    // The type indicator, then whether the row is not the best match.
    typedef std::pair<std::uint16_t, bool> RowKey;
    typedef std::multimap<RowKey, Row> Rows;

    struct LoadedRow
    {
        Row m_cells;
        std::int16_t m_sqlType = 0;
        std::uint16_t m_indicator = 0;
        bool m_isBestMatch = true;
    };

    void InitializeColumnsAdapter();
    void LoadResultData();
    LoadedRow ReadRow(std::vector<Support::AutoPtr<Support::SqlData>>& io_cells);
    void WeighBestMatch(LoadedRow& io_row);
    static void Demote(LoadedRow& io_row);
    void ChooseRange();
    bool Selects(Rows::const_iterator in_row) const;
    void SkipUnselected();

    Rows m_rows;
    Rows::iterator m_first;
    Rows::iterator m_end;
    Rows::iterator m_current;
    std::vector<bool> m_dataNeeded;
    bool m_isStarted;
    bool m_restrictToType;
    std::uint16_t m_type;
    bool m_restrictToBestMatch;
    bool m_bestMatch;
    Support::AutoPtr<ColumnsMetadataAdapter> m_columns;
    // The SQL type code of the best row so far of the character, wide and binary classes; 0 for none.
    std::int16_t m_trackers[3];
};

}  // namespace DSI
}  // namespace Orlek
