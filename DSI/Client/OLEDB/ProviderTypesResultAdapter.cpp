// The type-information catalog result as an OLE DB provider-types rowset, served from memory.
#include "DSI/Client/OLEDB/ProviderTypesResultAdapter.h"

#include "DSI/DSIException.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"

#include <algorithm>
#include <cstring>

namespace Orlek
{
namespace DSI
{

namespace
{

// Column numbers count from zero, in the order of the ODBC type-information result. They also
// index a loaded row's cells, because ReadRow adds one cell for each column in turn.
const std::uint16_t DATA_TYPE_COLUMN = 1;
const std::uint16_t NULLABLE_COLUMN = 6;
const std::uint16_t CASE_SENSITIVE_COLUMN = 7;
const std::uint16_t SEARCHABLE_COLUMN = 8;
const std::uint16_t UNSIGNED_ATTRIBUTE_COLUMN = 9;
const std::uint16_t FIXED_PREC_SCALE_COLUMN = 10;
const std::uint16_t AUTO_UNIQUE_VALUE_COLUMN = 11;
// Lies just past the 19 standard columns, 0 to 18, so a result may lack it.
const std::uint16_t BEST_MATCH_COLUMN = 19;

// Per class of type: the long form, the fixed form and the varying form that betters it.
struct TypeClass
{
    std::int16_t m_long;
    std::int16_t m_fixed;
    std::int16_t m_varying;
};

// The order matters: WeighBestMatch uses 0 for character, 1 for wide character and 2 for binary,
// as the index both here and in m_trackers.
const TypeClass TYPE_CLASSES[3] = {
    {-1, 1, 12},    // SQL_LONGVARCHAR, SQL_CHAR, SQL_VARCHAR
    {-10, -8, -9},  // SQL_WLONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR
    {-4, -2, -3},   // SQL_LONGVARBINARY, SQL_BINARY, SQL_VARBINARY
};

// The bytes are in the machine's own order, and the argument's type sets the cell's width: a
// std::uint32_t gives four bytes. Callers therefore cast to the width of the declared column.
template <typename T>
std::vector<std::uint8_t> BytesOf(T in_value)
{
    std::vector<std::uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &in_value, sizeof(T));
    return bytes;
}

Support::SqlDataTypeUtilities& TypeUtilities()
{
    return *Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance();
}

}  // namespace

ProviderTypesResultAdapter::ProviderTypesResultAdapter(bool in_restrictToType, std::uint16_t in_type,
                                                       bool in_restrictToBestMatch, bool in_bestMatch)
    : m_isStarted(false),
      m_restrictToType(in_restrictToType),
      m_type(in_type),
      m_restrictToBestMatch(in_restrictToBestMatch),
      m_bestMatch(in_bestMatch),
      m_trackers{0, 0, 0}
{
    // Until a result is taken the range is empty, so Move finds no row and the row count is 0.
    m_first = m_end = m_current = m_rows.end();
}

// Loads the whole result into m_rows and positions the cursor before the first chosen row. The
// wrapping must come first, since both the column list and the loading read from m_wrapped.
void ProviderTypesResultAdapter::TakeResult(Support::AutoPtr<IResult> in_result)
{
    Wrap(std::move(in_result));
    InitializeColumnsAdapter();
    // WeighBestMatch searches m_rows while loading, so rows of an earlier result would compete
    // with the new ones.
    m_rows.clear();
    try
    {
        LoadResultData();
    }
    catch (...)
    {
        // LoadResultData closes the wrapped cursor only when it reaches its end, so a failure has
        // to close it here.
        m_wrapped->CloseCursor();
        throw;
    }
    // The bounds are taken from the finished set of rows; chosen earlier, they could leave out
    // rows inserted later.
    ChooseRange();
    m_current = m_first;
    m_isStarted = false;
}

void ProviderTypesResultAdapter::InitializeColumnsAdapter()
{
    m_columns.Attach(new ColumnsMetadataAdapter(m_wrapped->GetSelectColumns()));
    // The types here must agree with the bytes that ReadRow makes: one byte for ADAPTER_SQL_BIT,
    // four for ADAPTER_SQL_INTEGER. IS_NULLABLE is itself nullable because ReadRow turns an
    // unknown nullability into null.
    const ReplacementColumn replacements[] = {
        {DATA_TYPE_COLUMN, "DATA_TYPE", ADAPTER_SQL_SMALLINT, true, false},
        {NULLABLE_COLUMN, "IS_NULLABLE", ADAPTER_SQL_BIT, false, true},
        {CASE_SENSITIVE_COLUMN, "CASE_SENSITIVE", ADAPTER_SQL_BIT, false, false},
        {AUTO_UNIQUE_VALUE_COLUMN, "AUTO_UNIQUE_VALUE", ADAPTER_SQL_BIT, false, false},
        {SEARCHABLE_COLUMN, "SEARCHABLE", ADAPTER_SQL_INTEGER, true, false},
        {FIXED_PREC_SCALE_COLUMN, "FIXED_PREC_SCALE", ADAPTER_SQL_INTEGER, true, false},
        {UNSIGNED_ATTRIBUTE_COLUMN, "UNSIGNED_ATTRIBUTE", ADAPTER_SQL_BIT, false, true},
    };
    for (const ReplacementColumn& column : replacements)
    {
        m_columns->AddMappedColumn(
            column.m_column,
            MakeOLEDBColumn(column.m_name, column.m_sqlType, column.m_isUnsigned, column.m_isNullable));
    }
}

void ProviderTypesResultAdapter::LoadResultData()
{
    IColumns* columns = m_wrapped->GetSelectColumns();
    const std::uint16_t columnCount = columns->GetColumnCount();
    // These flags only record what the caller asks for; RetrieveData serves the loaded cells
    // without consulting them.
    m_dataNeeded.assign(columnCount, false);
    Support::SqlDataFactory* dataFactory = Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
    std::vector<Support::AutoPtr<Support::SqlData>> cells;
    for (std::uint16_t column = 0; column < columnCount; ++column)
    {
        // Each column is requested from the source, because the rows are copied before the caller
        // has said what it needs. The buffers take the source's column types, not the
        // replacements', since conversion happens later in ReadRow.
        m_wrapped->SetDataNeeded(column, true);
        cells.emplace_back(dataFactory->CreateNewSqlData(columns->GetColumn(column)->GetMetadata()));
    }
    m_wrapped->SetCursorType(DSI_FORWARD_ONLY);
    // Zero means that no best match of the class has been seen; a value left from an earlier load
    // would wrongly demote new rows.
    std::fill(std::begin(m_trackers), std::end(m_trackers), 0);
    while (m_wrapped->Move(DSI_DIR_NEXT, 1))
    {
        LoadedRow row = ReadRow(cells);
        if (row.m_isBestMatch)
        {
            WeighBestMatch(row);
        }
        // The key is built after the weighing, which may have demoted the row or exchanged its
        // cells. Its second part is the negated flag, so for one type the best match sorts first:
        // (130, false) before (130, true).
        m_rows.insert(std::make_pair(RowKey(row.m_indicator, !row.m_isBestMatch), std::move(row.m_cells)));
    }
    m_wrapped->CloseCursor();
}

ProviderTypesResultAdapter::LoadedRow ProviderTypesResultAdapter::ReadRow(
    std::vector<Support::AutoPtr<Support::SqlData>>& io_cells)
{
    // The whole row is fetched before any cell is converted, because DATA_TYPE at 1 also needs
    // UNSIGNED_ATTRIBUTE at 9. The buffers are reused from row to row, hence the reset of the null
    // flag.
    for (std::uint16_t column = 0; column < io_cells.size(); ++column)
    {
        io_cells[column]->SetNull(false);
        m_wrapped->RetrieveData(column, io_cells[column].Get(), 0, RETRIEVE_ALL_DATA);
    }
    LoadedRow row;
    for (std::uint16_t column = 0; column < io_cells.size(); ++column)
    {
        const Support::SqlData& value = *io_cells[column];
        Cell cell;
        // A null cell is still added, to keep positions equal to column numbers. Only the
        // best-match column goes on with a null, which counts as 1.
        if (value.IsNull() && (BEST_MATCH_COLUMN != column))
        {
            row.m_cells.push_back(cell);
            continue;
        }
        const std::int64_t number = value.IsNull() ? 1 : ReadInteger(value);
        cell.m_isNull = false;
        switch (column)
        {
            case DATA_TYPE_COLUMN:
            {
                row.m_sqlType = static_cast<std::int16_t>(number);
                // A missing or null attribute counts as signed.
                const bool isUnsigned = (UNSIGNED_ATTRIBUTE_COLUMN < io_cells.size()) &&
                                        !io_cells[UNSIGNED_ATTRIBUTE_COLUMN]->IsNull() &&
                                        (0 != ReadInteger(*io_cells[UNSIGNED_ATTRIBUTE_COLUMN]));
                row.m_indicator = TypeUtilities().GetDBTYPEForSQLType(row.m_sqlType, !isUnsigned);
                cell.m_bytes = BytesOf(row.m_indicator);
                break;
            }
            case NULLABLE_COLUMN:
                // 0 and 1 become false and true; another value, such as ODBC's 2 for unknown,
                // becomes null.
                cell.m_isNull = (0 != number) && (1 != number);
                cell.m_bytes = BytesOf(static_cast<std::uint8_t>(1 == number ? 1 : 0));
                break;
            case CASE_SENSITIVE_COLUMN:
            case UNSIGNED_ATTRIBUTE_COLUMN:
            case AUTO_UNIQUE_VALUE_COLUMN:
                cell.m_bytes = BytesOf(static_cast<std::uint8_t>(1 == number ? 1 : 0));
                break;
            case FIXED_PREC_SCALE_COLUMN:
                // The column is declared a 32-bit integer: its whole width carries the flag.
                cell.m_bytes = BytesOf(static_cast<std::uint32_t>(1 == number ? 1 : 0));
                break;
            case SEARCHABLE_COLUMN:
            {
                // ODBC numbers searchability 0 to 3 and OLE DB 1 to 4, so 3 becomes 4. Anything
                // above 3 becomes null, and so does -1, which the cast turns into 65535.
                const std::uint16_t searchable = static_cast<std::uint16_t>(number);
                cell.m_isNull = (3 < searchable);
                cell.m_bytes = BytesOf(static_cast<std::uint32_t>(searchable + 1u));
                break;
            }
            case BEST_MATCH_COLUMN:
                cell.m_bytes =
                    value.IsNull()
                        ? BytesOf(static_cast<std::uint8_t>(1))
                        : std::vector<std::uint8_t>(
                              static_cast<const std::uint8_t*>(value.GetBuffer()),
                              static_cast<const std::uint8_t*>(value.GetBuffer()) + value.GetLength());
                // Relies on m_sqlType, which the loop has set at column 1 before it gets here.
                // Only the first byte of the flag is tested.
                row.m_isBestMatch = !TypeUtilities().IsIntervalType(row.m_sqlType) && !cell.m_bytes.empty() &&
                                    (0 != cell.m_bytes[0]);
                break;
            default:
                cell.m_bytes.assign(static_cast<const std::uint8_t*>(value.GetBuffer()),
                                    static_cast<const std::uint8_t*>(value.GetBuffer()) + value.GetLength());
                break;
        }
        // Drops bytes written before the null was decided, such as the 0 stored for a nullability
        // of 2.
        if (cell.m_isNull)
        {
            cell.m_bytes.clear();
        }
        row.m_cells.push_back(std::move(cell));
    }
    if (!row.m_isBestMatch)
    {
        // An interval type is never the best match, whatever the data source said.
        Demote(row);
    }
    return row;
}

// Settles which of several rows claiming to be the best match keeps the claim. In the character
// class, rows -1, 1 and 12 in that order each displace the one before, leaving SQL_VARCHAR; if 12
// comes first, 1 and -1 are demoted.
void ProviderTypesResultAdapter::WeighBestMatch(LoadedRow& io_row)
{
    Support::SqlDataTypeUtilities& utilities = TypeUtilities();
    int typeClass = -1;
    if (utilities.IsCharacterType(io_row.m_sqlType))
    {
        typeClass = 0;
    }
    else if (utilities.IsWideCharacterType(io_row.m_sqlType))
    {
        typeClass = 1;
    }
    else if (utilities.IsBinaryType(io_row.m_sqlType))
    {
        typeClass = 2;
    }
    const RowKey bestKey(io_row.m_indicator, false);
    // Outside the three classes the first best match of an indicator stays, and later ones are
    // demoted.
    if (0 > typeClass)
    {
        if (m_rows.end() != m_rows.find(bestKey))
        {
            Demote(io_row);
        }
        return;
    }
    std::int16_t& tracker = m_trackers[typeClass];
    const TypeClass& types = TYPE_CLASSES[typeClass];
    // The first claimant of a class is accepted as it is; 0 is none of the codes in TYPE_CLASSES.
    if (0 == tracker)
    {
        tracker = io_row.m_sqlType;
        return;
    }
    // The long form yields to any other type of its class, the fixed form only to the varying one.
    const bool isBetter = ((types.m_long == tracker) && (io_row.m_sqlType != types.m_long)) ||
                          ((types.m_fixed == tracker) && (io_row.m_sqlType == types.m_varying));
    if (!isBetter)
    {
        Demote(io_row);
        return;
    }
    tracker = io_row.m_sqlType;
    // Only the cells change hands and the key stays in place, which works because bestKey carries
    // the new row's own indicator. If nothing is found, the row remains a best match and
    // LoadResultData inserts it as such.
    Rows::iterator best = m_rows.find(bestKey);
    if (m_rows.end() != best)
    {
        // The new row takes the best row's place, and the former best goes in as demoted.
        std::swap(best->second, io_row.m_cells);
        Demote(io_row);
    }
}

// Flag and cell must change together: the flag goes into the row's key, while the cell is what the
// caller reads. Without the best-match column only the flag changes.
void ProviderTypesResultAdapter::Demote(LoadedRow& io_row)
{
    io_row.m_isBestMatch = false;
    if (BEST_MATCH_COLUMN < io_row.m_cells.size())
    {
        Cell& bestMatch = io_row.m_cells[BEST_MATCH_COLUMN];
        bestMatch.m_isNull = false;
        bestMatch.m_bytes.assign(1, 0);
    }
}

void ProviderTypesResultAdapter::ChooseRange()
{
    // Without a type the range covers all rows, and a best-match restriction is left to
    // SkipUnselected.
    if (!m_restrictToType)
    {
        m_first = m_rows.begin();
        m_end = m_rows.end();
    }
    else if (!m_restrictToBestMatch)
    {
        // false sorts before true, so these bounds take in both the best match and the demoted
        // rows of the type.
        m_first = m_rows.lower_bound(RowKey(m_type, false));
        m_end = m_rows.upper_bound(RowKey(m_type, true));
    }
    else
    {
        // The key holds the negated flag: asking for best matches looks up false.
        std::pair<Rows::iterator, Rows::iterator> range = m_rows.equal_range(RowKey(m_type, !m_bestMatch));
        m_first = range.first;
        m_end = range.second;
    }
}

bool ProviderTypesResultAdapter::Selects(Rows::const_iterator in_row) const
{
    return !m_restrictToBestMatch || (in_row->first.second == !m_bestMatch);
}

void ProviderTypesResultAdapter::SkipUnselected()
{
    // Has an effect when best match is restricted but the type is not; a range found by
    // equal_range already holds only selected rows. Stopping at m_end keeps the iterator inside
    // the range.
    while ((m_end != m_current) && !Selects(m_current))
    {
        ++m_current;
    }
}

IColumns* ProviderTypesResultAdapter::GetSelectColumns()
{
    return m_columns.Get();
}

void ProviderTypesResultAdapter::SetCursorType(DSICursorType in_cursorType)
{
    if (DSI_FORWARD_ONLY != in_cursorType)
    {
        ORLEK_THROW(DSIException(
            MSG_KEY("CursorTypeNotSupported"),
            {Support::NumberConverter::ConvertInt32ToWString(static_cast<std::int32_t>(in_cursorType))}));
    }
    // Rewinds to before the first row, so the loaded rows can be read again, even after
    // CloseCursor.
    m_current = m_first;
    m_isStarted = false;
}

// Steps one row forward; the offset is ignored.
bool ProviderTypesResultAdapter::Move(DSIDirection in_direction, std::int64_t)
{
    if (DSI_DIR_NEXT != in_direction)
    {
        ORLEK_THROW(DSIException(
            MSG_KEY("ResultSetTraverseDirNotSupported"),
            {Support::NumberConverter::ConvertInt32ToWString(static_cast<std::int32_t>(in_direction))}));
    }
    // The first call lands on the first row instead of stepping past it. Once at the end the
    // cursor stays there, and further calls keep returning false.
    if (!m_isStarted)
    {
        m_isStarted = true;
        m_current = m_first;
    }
    else if (m_end != m_current)
    {
        ++m_current;
    }
    SkipUnselected();
    return m_end != m_current;
}

void ProviderTypesResultAdapter::CloseCursor()
{
    // Marked as started on purpose: otherwise the next Move would begin again at m_first. The rows
    // stay in memory.
    m_isStarted = true;
    m_current = m_end;
}

bool ProviderTypesResultAdapter::RetrieveData(std::uint16_t in_column, Support::SqlData* io_data,
                                              std::int64_t in_offset, std::int64_t in_maxSize)
{
    // The caller must be on a row, that is, the last Move returned true.
    ORLEK_ASSERT(m_isStarted && (m_end != m_current));
    ORLEK_ASSERT(in_column < m_current->second.size());
    const Cell& cell = m_current->second[in_column];
    if (cell.m_isNull)
    {
        io_data->SetNull(true);
        return false;
    }
    const std::uint64_t length = cell.m_bytes.size();
    std::uint64_t offset = 0;
    std::uint64_t count = length;
    // When all data is asked for, the offset is ignored. Otherwise both numbers are clamped: with
    // 10 bytes, offset 4 and maximum 4 give bytes 4 to 7 and return true, as 8 < 10; offset 8 then
    // gives the last 2 and returns false.
    if (RETRIEVE_ALL_DATA != in_maxSize)
    {
        offset =
            std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(in_offset, 0)), length);
        count = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(in_maxSize, 0)),
                                        length - offset);
    }
    OutputBytes(cell.m_bytes.data() + offset, static_cast<std::uint32_t>(count), io_data);
    return offset + count < length;
}

void ProviderTypesResultAdapter::SetDataNeeded(std::uint16_t in_column, bool in_dataNeeded)
{
    // A number beyond the loaded columns is ignored here, and GetDataNeeded answers false for it.
    if (in_column < m_dataNeeded.size())
    {
        m_dataNeeded[in_column] = in_dataNeeded;
    }
}

bool ProviderTypesResultAdapter::GetDataNeeded(std::uint16_t in_column)
{
    return (in_column < m_dataNeeded.size()) && m_dataNeeded[in_column];
}

bool ProviderTypesResultAdapter::GetRowCount(std::uint64_t& out_rowCount)
{
    out_rowCount = 0;
    // Counts with an iterator of its own, so the cursor does not move and the result does not
    // depend on its position.
    for (Rows::iterator row = m_first; row != m_end; ++row)
    {
        out_rowCount += Selects(row) ? 1 : 0;
    }
    return true;
}

void ProviderTypesResultAdapter::MarkCell(std::uint16_t)
{
    ORLEK_THROW(DSIException(MSG_KEY("CellmarkingNotSupported")));
}

}  // namespace DSI
}  // namespace Orlek
