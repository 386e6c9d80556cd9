// The base of the schema-rowset adapters: an IResult that owns a catalog result and
// presents some of its columns in OLE DB form.
#include "DSI/Client/OLEDB/SchemaResultAdapter.h"

#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumn.h"
#include "Support/ComponentId.h"
#include "Support/OrlekAbort.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

#include <cstring>

namespace Orlek
{
namespace DSI
{

// Forwards the result operations of an adapter to the catalog result it owns, and in the mapped
// variant replaces column descriptions and computes some values. TakeResult has to come first,
// because the forwarding methods use m_wrapped without testing that a result is held. For a mapped
// column, RetrieveData looks up its rule, reads the source column through ReadCell into a cell
// kept for that column, and writes the converted value to the caller's SqlData through an output
// helper. The cells are shared working storage that the next read of the same column overwrites.
// Columns without a rule go straight to the wrapped result.
SchemaResultAdapter::~SchemaResultAdapter() {}

std::uint64_t SchemaResultAdapter::BulkFetch(std::uint64_t, const std::vector<IBulkProcessor*>&)
{
    ORLEK_THROW(Support::InvalidOperationException(
        Support::DIAG_GENERAL_ERROR, Support::DSI_ERROR, Support::SupportError(Support::SI_ERR_INVALID_OPR),
        {Support::orlek_wstring("FuncNotSupported"),
         Support::orlek_wstring("Client/OLEDB/SchemaResultAdapter"), Support::orlek_wstring("206")}));
}

bool SchemaResultAdapter::IsBulkFetchSupported(std::set<std::uint32_t>&)
{
    // Leaves the column set untouched. BulkFetch throws whatever it is given, so the two must
    // change together.
    return false;
}

void SchemaResultAdapter::CloseCursor()
{
    m_wrapped->CloseCursor();
}

bool SchemaResultAdapter::GetDataNeeded(std::uint16_t in_column)
{
    return m_wrapped->GetDataNeeded(in_column);
}

void SchemaResultAdapter::MarkCell(std::uint16_t in_column)
{
    m_wrapped->MarkCell(in_column);
}

DSIResultType SchemaResultAdapter::GetResultType()
{
    return m_wrapped->GetResultType();
}

bool SchemaResultAdapter::HasRowCount()
{
    return m_wrapped->HasRowCount();
}

bool SchemaResultAdapter::GetRowCount(std::uint64_t& out_rowCount)
{
    return m_wrapped->GetRowCount(out_rowCount);
}

void SchemaResultAdapter::SetCursorType(DSICursorType in_cursorType)
{
    m_wrapped->SetCursorType(in_cursorType);
}

void SchemaResultAdapter::SetFetchRowsetSize(std::uint64_t in_rowsetSize)
{
    m_wrapped->SetFetchRowsetSize(in_rowsetSize);
}

bool SchemaResultAdapter::Move(DSIDirection in_direction, std::int64_t in_offset)
{
    return m_wrapped->Move(in_direction, in_offset);
}

void SchemaResultAdapter::Wrap(Support::AutoPtr<IResult> in_result)
{
    if (in_result.Get() != m_wrapped.Get())
    {
        m_wrapped = std::move(in_result);
    }
    else
    {
        // Both pointers own the same object here. Letting go of the parameter's ownership keeps
        // its destructor from deleting the result that m_wrapped still holds.
        in_result.Detach();
    }
}

// Each wrapped column that a rule in in_computed reads, first or second source, must also be in
// in_cells, because Cell looks it up there and asserts that it is found.
MappedSchemaResultAdapter::MappedSchemaResultAdapter(std::vector<ReplacementColumn> in_replacements,
                                                     std::vector<std::uint16_t> in_cells,
                                                     std::vector<ComputedColumn> in_computed)
    : m_replacementColumns(std::move(in_replacements)),
      m_computedColumns(std::move(in_computed)),
      m_cellColumns(std::move(in_cells))
{
}

// The first entry for the column wins. A null answer means that the column has no rule and is
// passed through. The pointer refers into m_computedColumns, so that list must not change while it
// is in use.
const ComputedColumn* MappedSchemaResultAdapter::FindComputed(std::uint16_t in_column) const
{
    for (const ComputedColumn& computed : m_computedColumns)
    {
        if (in_column == computed.m_column)
        {
            return &computed;
        }
    }
    return nullptr;
}

void MappedSchemaResultAdapter::SetDataNeeded(std::uint16_t in_column, bool in_dataNeeded)
{
    const ComputedColumn* computed = FindComputed(in_column);
    // Only a request is passed to the second source; clearing the flag leaves that source as it
    // was. For the columns adapter, asking for column 11 also asks for 28. The first source is not
    // requested here, so a rule whose m_source differs from its own column would need that added.
    if (in_dataNeeded && (nullptr != computed) && (TYPE_INDICATOR == computed->m_rule))
    {
        m_wrapped->SetDataNeeded(computed->m_secondSource, true);
    }
    m_wrapped->SetDataNeeded(in_column, in_dataNeeded);
}

bool MappedSchemaResultAdapter::RetrieveData(std::uint16_t in_column, Support::SqlData* io_data,
                                             std::int64_t in_offset, std::int64_t in_maxSize)
{
    const ComputedColumn* computed = FindComputed(in_column);
    if (nullptr == computed)
    {
        return m_wrapped->RetrieveData(in_column, io_data, in_offset, in_maxSize);
    }
    switch (computed->m_rule)
    {
        case YES_AS_BIT:
            // The bit and integer rules write their whole value in one call, so they have no use
            // for the offset and size.
            OutputYesAsBit(computed->m_source, io_data);
            return false;
        case TYPE_INDICATOR:
            OutputTypeIndicator(computed->m_source, computed->m_secondSource, io_data);
            return false;
        case RULE_TEXT:
            // Text is the one computed value that can be fetched in pieces, so the offset and size
            // go along and the helper's answer is returned.
            return OutputRuleText(computed->m_source, io_data, in_offset, in_maxSize);
        case PLUS_ONE:
            OutputPlusOne(computed->m_source, io_data);
            return false;
        case BIT_COPY:
            OutputBitCopy(computed->m_source, io_data);
            return false;
        default:
            ORLEK_ABORT_INVALID_ENUM(computed->m_rule);
    }
}

// Each call reads the code again and rebuilds the full text, so a later chunk needs nothing
// remembered from the call before. The offset and size are applied only to the finished text.
bool MappedSchemaResultAdapter::OutputRuleText(std::uint16_t in_ruleColumn, Support::SqlData* io_data,
                                               std::int64_t in_offset, std::int64_t in_maxSize)
{
    if (!ReadCell(in_ruleColumn))
    {
        OutputNull(io_data);
        return false;
    }
    const char* text = nullptr;
    switch (ReadInteger(Cell(in_ruleColumn)))
    {
        case 0:
            text = "CASCADE";
            break;
        case 2:
            text = "SET NULL";
            break;
        case 3:
            text = "NO ACTION";
            break;
        case 4:
            text = "SET DEFAULT";
            break;
        // A code without a text here, such as 1, is presented as NULL rather than as an error.
        default:
            OutputNull(io_data);
            return false;
    }
    // The other rules clear the NULL flag in OutputBytes. This path does not go through it, so the
    // flag that an earlier row may have set is cleared here.
    io_data->SetNull(false);
    return DSITypeUtilities::OutputWVarCharStringData(Support::orlek_wstring(text), io_data, in_offset,
                                                      in_maxSize);
}

void MappedSchemaResultAdapter::OutputPlusOne(std::uint16_t in_column, Support::SqlData* io_data)
{
    if (!ReadCell(in_column))
    {
        OutputNull(io_data);
        return;
    }
    // The sum is formed in 64 bits and then narrowed to the two bytes written out: a wrapped 1
    // becomes 2.
    const std::int16_t value = static_cast<std::int16_t>(ReadInteger(Cell(in_column)) + 1);
    OutputBytes(&value, sizeof(value), io_data);
}

void MappedSchemaResultAdapter::OutputBitCopy(std::uint16_t in_column, Support::SqlData* io_data)
{
    // The cell was made from the wrapped column's metadata, so its type is known before anything
    // is read. Text has to branch off here because ReadInteger answers 0 for character types,
    // which would turn "YES" into 0.
    if (Cell(in_column).GetMetadata()->IsAnyCharacterType())
    {
        OutputYesAsBit(in_column, io_data);
        return;
    }
    if (!ReadCell(in_column))
    {
        OutputNull(io_data);
        return;
    }
    // Normalizes the value, so that a wrapped 2 also comes out as 1.
    const std::uint8_t bit = (0 != ReadInteger(Cell(in_column))) ? 1 : 0;
    OutputBytes(&bit, 1, io_data);
}

void MappedSchemaResultAdapter::TakeResult(Support::AutoPtr<IResult> in_result)
{
    // The result must be wrapped before its columns are asked for, since both the column list and
    // the cells below are built from m_wrapped.
    Wrap(std::move(in_result));
    IColumns* wrappedColumns = m_wrapped->GetSelectColumns();
    if (!m_replacementColumns.empty())
    {
        m_columns.Attach(new ColumnsMetadataAdapter(wrappedColumns));
        for (const ReplacementColumn& column : m_replacementColumns)
        {
            m_columns->AddMappedColumn(
                column.m_column,
                MakeOLEDBColumn(column.m_name, column.m_sqlType, column.m_isUnsigned, column.m_isNullable));
        }
    }
    Support::SqlDataFactory* dataFactory = Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
    // Drops the cells of a result taken earlier, whose metadata may not fit the new one.
    m_cells.DeleteClear();
    for (std::uint16_t column : m_cellColumns)
    {
        // A cell has the type of the wrapped column, not of its replacement. IS_GRANTABLE, for
        // example, is declared as a bit but is read as the wrapped result delivers it and
        // converted afterwards.
        m_cells.TakeOwnership(
            column, dataFactory->CreateNewSqlData(wrappedColumns->GetColumn(column)->GetMetadata()));
    }
}

IColumns* MappedSchemaResultAdapter::GetSelectColumns()
{
    return m_columns.IsNull() ? m_wrapped->GetSelectColumns() : m_columns.Get();
}

// Valid only for columns in the constructor's cell list, and only after TakeResult has made the
// cells. The reference is to the shared cell, so its content lasts until the next ReadCell of that
// column.
Support::SqlData& MappedSchemaResultAdapter::Cell(std::uint16_t in_column)
{
    Support::AutoValueMap<std::uint16_t, Support::SqlData>::iterator found = m_cells.find(in_column);
    ORLEK_ASSERT(m_cells.end() != found);
    return *found->second;
}

bool MappedSchemaResultAdapter::ReadCell(std::uint16_t in_column)
{
    Support::SqlData& cell = Cell(in_column);
    // The cell is reused from row to row. Without this, a NULL from an earlier row could still be
    // marked when the flag is tested below.
    cell.SetNull(false);
    // The whole value is requested at once, so the answer about remaining data is not needed.
    m_wrapped->RetrieveData(in_column, &cell, 0, RETRIEVE_ALL_DATA);
    return !cell.IsNull();
}

void MappedSchemaResultAdapter::OutputYesAsBit(std::uint16_t in_textColumn, Support::SqlData* io_data)
{
    if (!ReadCell(in_textColumn))
    {
        OutputNull(io_data);
        return;
    }
    const std::uint8_t bit =
        (Support::orlek_wstring(Cell(in_textColumn)) == Support::orlek_wstring("YES")) ? 1 : 0;
    OutputBytes(&bit, 1, io_data);
}

void MappedSchemaResultAdapter::OutputTypeIndicator(std::uint16_t in_dataTypeColumn,
                                                    std::uint16_t in_unsignedColumn,
                                                    Support::SqlData* io_data)
{
    if (!ReadCell(in_dataTypeColumn))
    {
        OutputNull(io_data);
        return;
    }
    // A NULL unsigned attribute counts as signed, as does 0; a 1 makes the type unsigned. ReadCell
    // has to be the left operand, because it fills the cell that ReadInteger reads and keeps a
    // NULL cell from being read. The data type is in a cell of its own, so this read leaves it
    // intact.
    const bool isSigned = !ReadCell(in_unsignedColumn) || (0 == ReadInteger(Cell(in_unsignedColumn)));
    const std::int16_t indicator = static_cast<std::int16_t>(
        Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance()->GetDBTYPEForSQLType(
            static_cast<std::int16_t>(ReadInteger(Cell(in_dataTypeColumn))), isSigned));
    OutputBytes(&indicator, sizeof(indicator), io_data);
}

// The buffer is read without a NULL test, so callers go on only after ReadCell has answered true.
// The width and sign come from the value's own metadata: a byte 0xFF gives 255 as an unsigned
// tinyint and -1 as a signed one.
std::int64_t ReadInteger(const Support::SqlData& in_data)
{
    const void* buffer = in_data.GetBuffer();
    switch (in_data.GetMetadata()->GetTDWType())
    {
        case Support::TDW_SQL_BIT:
        case Support::TDW_SQL_UTINYINT:
            return *static_cast<const std::uint8_t*>(buffer);
        case Support::TDW_SQL_STINYINT:
            return *static_cast<const std::int8_t*>(buffer);
        case Support::TDW_SQL_SSMALLINT:
            return *static_cast<const std::int16_t*>(buffer);
        case Support::TDW_SQL_USMALLINT:
            return *static_cast<const std::uint16_t*>(buffer);
        case Support::TDW_SQL_SINTEGER:
            return *static_cast<const std::int32_t*>(buffer);
        case Support::TDW_SQL_UINTEGER:
            return *static_cast<const std::uint32_t*>(buffer);
        case Support::TDW_SQL_SBIGINT:
        case Support::TDW_SQL_UBIGINT:
            return *static_cast<const std::int64_t*>(buffer);
        default:
            // Cannot be told from a stored zero, so a caller that may meet another type must check
            // for it first, as OutputBitCopy does.
            return 0;
    }
}

void OutputNull(Support::SqlData* io_data)
{
    io_data->SetNull(true);
}

void OutputBytes(const void* in_bytes, std::uint32_t in_length, Support::SqlData* io_data)
{
    io_data->SetNull(false);
    // The length is set before the buffer is fetched, so the copy cannot use a pointer from before
    // a resize.
    io_data->SetLength(in_length);
    // With a length of zero the value is empty but not NULL, and in_bytes is not touched.
    if (0 != in_length)
    {
        std::memcpy(io_data->GetBuffer(), in_bytes, in_length);
    }
}

}  // namespace DSI
}  // namespace Orlek
