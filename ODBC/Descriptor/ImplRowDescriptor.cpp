// The implementation row descriptor: the current result's columns, read field by field on demand.
#include "ODBC/Descriptor/ImplRowDescriptor.h"

#include "DSI/IColumn.h"
#include "DSI/IConnection.h"
#include "ODBC/Attributes/Attributes.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Descriptor/DescriptorValues.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/EncodingInfo.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"
#include "Support/TypeConversionInfo.h"

#include <sqlext.h>

#include <cstring>
#include <string>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Answers descriptor questions about a statement's current result without storing the columns'
// fields. PopulateRecords keeps a pointer to the column collection and its count, Reset drops
// both, and reads in between fetch the column and compute the field on the spot. GetField sorts a
// request into header, record or custom field, and GetRecord gathers several record fields through
// the same GetRecordField. Readers take the statement's lock and then the descriptor's, so the
// columns cannot be exchanged halfway through a read. Record fields cannot be written; SetField
// passes header fields on and refuses the rest.
[[noreturn]] void ThrowCannotModify()
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_CANT_MODIFY_ROW_DSCPTR, Support::ODBC_ERROR,
                                        MSG_KEY("CannotModImpRowDesc")));
}

[[noreturn]] void ThrowInvalidField()
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                        MSG_KEY("InvalidDescFieldIdent")));
}

// A data source value outside the range ODBC defines for the field.
std::int16_t CheckedRange(std::int32_t in_value, std::int32_t in_max, const char* in_fieldName)
{
    // The range includes both ends: with a maximum of 2 the value 2 passes, while 3 raises an
    // error naming the field and the number. The callers' maximums are 2 and 3, so the narrowing
    // below loses nothing.
    if ((in_value < 0) || (in_value > in_max))
    {
        ORLEK_THROW(ODBCInternalException(
            MSG_KEY("DescFieldValueNotSupported"),
            {Support::orlek_wstring(in_fieldName), Support::orlek_wstring(std::to_string(in_value))}));
    }
    return static_cast<std::int16_t>(in_value);
}

// Decides whether GetField treats an identifier as a standard column field or looks it up as a
// custom one. A new case in GetRecordField is out of GetField's reach until it is listed here. The
// encoding and type version fields are listed but have no case there, so the metadata helper must
// answer them.
bool IsRecordField(std::int16_t in_fieldId)
{
    switch (in_fieldId)
    {
        case SQL_DESC_CONCISE_TYPE:
        case SQL_COLUMN_LENGTH:
        case SQL_COLUMN_PRECISION:
        case SQL_COLUMN_SCALE:
        case SQL_DESC_DISPLAY_SIZE:
        case SQL_DESC_UNSIGNED:
        case SQL_DESC_FIXED_PREC_SCALE:
        case SQL_DESC_UPDATABLE:
        case SQL_DESC_AUTO_UNIQUE_VALUE:
        case SQL_DESC_CASE_SENSITIVE:
        case SQL_DESC_SEARCHABLE:
        case SQL_DESC_TYPE_NAME:
        case SQL_DESC_TABLE_NAME:
        case SQL_DESC_SCHEMA_NAME:
        case SQL_DESC_CATALOG_NAME:
        case SQL_DESC_LABEL:
        case SQL_DESC_BASE_COLUMN_NAME:
        case SQL_DESC_BASE_TABLE_NAME:
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
        case SQL_DESC_LITERAL_PREFIX:
        case SQL_DESC_LITERAL_SUFFIX:
        case SQL_DESC_LOCAL_TYPE_NAME:
        case SQL_DESC_NUM_PREC_RADIX:
        case SQL_DESC_TYPE:
        case SQL_DESC_LENGTH:
        case SQL_DESC_PRECISION:
        case SQL_DESC_SCALE:
        case SQL_DESC_DATETIME_INTERVAL_CODE:
        case SQL_DESC_NULLABLE:
        case SQL_DESC_NAME:
        case SQL_DESC_UNNAMED:
        case SQL_DESC_OCTET_LENGTH:
        case SQL_DESC_DATA_SOURCE_TYPE:
        case SQL_DESC_ENCODING:
        case SQL_DESC_DATA_TYPE_VERSION:
            return true;
        default:
            return false;
    }
}

// The text getters of a column fill a reference instead of returning a string. This type lets one
// helper call whichever getter is named, provided it has exactly this signature.
typedef void (DSI::IColumn::*TextGetter)(Support::orlek_wstring&) const;

Support::orlek_wstring Text(const DSI::IColumn& in_column, TextGetter in_getter)
{
    Support::orlek_wstring text;
    (in_column.*in_getter)(text);
    return text;
}

}  // namespace

// Starts unpopulated: until PopulateRecords runs, fields that need a result are refused. The
// statement is kept as a plain pointer and must outlive the descriptor, as its lock and attributes
// are used by later calls.
ImplRowDescriptor::ImplRowDescriptor(void* in_handle, Support::ILogger* in_log, Statement* in_statement)
    : Descriptor(in_handle, in_log, in_statement->GetParentConnection(), Support::LockRank::IMPL_ROW_DESCRIPTOR),
      m_columns(nullptr),
      m_isPopulated(false),
      m_statement(in_statement)
{
}

bool ImplRowDescriptor::IsSupportedHeaderField(std::int16_t in_fieldId)
{
    return DescriptorHelper::IsImplHeaderField(in_fieldId);
}

// Lets through the two header pointers an application may set on this descriptor, the row status
// array and the rows processed counter. SetField does not repeat the test; it checks only that the
// field belongs to the header.
void ImplRowDescriptor::RejectReadOnlyField(std::int16_t in_fieldId)
{
    if ((SQL_DESC_ARRAY_STATUS_PTR != in_fieldId) && (SQL_DESC_ROWS_PROCESSED_PTR != in_fieldId))
    {
        ThrowCannotModify();
    }
}

// An execution fills the records while it holds its parameter descriptors, on the pool for an
// asynchronous one, where it holds no statement lock: the descriptor's own lock keeps the order (the
// statement's before any descriptor's), and every reader of the records takes it too.
void ImplRowDescriptor::PopulateRecords(DSI::IColumns* in_columns)
{
    Support::CriticalSectionLock lock(GetCriticalSection());
    // Only the pointer is kept, so the collection must stay alive until Reset or the next call
    // here.
    m_columns = in_columns;
    // Null columns give count 0 and still count as populated, which is how a statement without a
    // result set differs from one that was not prepared.
    m_header.SetCount(static_cast<std::int16_t>((nullptr == in_columns) ? 0 : in_columns->GetColumnCount()));
    m_isPopulated = true;
}

// Must run before the columns go away, as m_columns would otherwise point at a destroyed
// collection. Pointer, flag and count change under one lock, so a reader sees either the whole old
// result or none.
void ImplRowDescriptor::Reset()
{
    Support::CriticalSectionLock lock(GetCriticalSection());
    m_columns = nullptr;
    m_isPopulated = false;
    m_header.SetCount(0);
}

// Records are numbered from 1: with three columns, 1 to 3 exist, and 0, the bookmark column, does
// not. Takes no lock itself.
bool ImplRowDescriptor::HasRecord(std::uint16_t in_recNumber) const
{
    return (1 <= in_recNumber) && (static_cast<std::int32_t>(in_recNumber) <= m_header.GetCount());
}

// The caller must hold the descriptor's lock, since the column comes from the shared pointer. A
// number beyond the last column raises the ODBC "no data" condition, which lets an application
// loop over records until it appears.
DSI::IColumn* ImplRowDescriptor::GetColumn(std::uint16_t in_recNumber)
{
    if (!HasRecord(in_recNumber) || (nullptr == m_columns))
    {
        ORLEK_THROW(NoDataException(MSG_KEY("DescRecNotFound")));
    }
    // Record numbers start at 1 and the collection at 0, so record 1 reads column 0. The check
    // above rules out 0, which would wrap to 65535 here.
    return m_columns->GetColumn(static_cast<std::uint16_t>(in_recNumber - 1));
}

void ImplRowDescriptor::CheckPopulated() const
{
    if (!m_isPopulated)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_STMT_NOT_PREPARED, Support::ODBC_ERROR,
                                            MSG_KEY("StmtNotPrep")));
    }
}

// Returns for numbers from 1 up without checking the upper end, which GetColumn does. For 0 both
// paths throw; the bookmark attribute only selects the error.
void ImplRowDescriptor::CheckRecordNumber(std::uint16_t in_recNumber)
{
    if (0 != in_recNumber)
    {
        return;
    }
    const Support::AttributeValue useBookmarks =
        m_statement->GetAttributes()->GetAttributeData(SQL_ATTR_USE_BOOKMARKS);
    // With bookmarks on, record 0 is a legitimate request the driver does not serve, hence a
    // different error from the invalid index raised when they are off. An attribute that is not
    // set counts as off.
    if ((nullptr != useBookmarks) && (SQL_UB_OFF != useBookmarks->GetUIntNativeValue()))
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("BookmarkColumnNotSupported")));
    }
    ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                        MSG_KEY("BookmarkColumnNotSupported")));
}

// Tries the header first, then the standard record fields, then custom fields. The record number
// is ignored for header fields. Both locks are held until the value has been written, because the
// column is borrowed from m_columns.
void ImplRowDescriptor::GetField(Support::IWarningListener* in_warnings, std::uint16_t in_recNumber,
                                 std::int16_t in_fieldId, void* out_value, std::int32_t in_bufferLength,
                                 std::int32_t* out_length, bool in_isLengthInChars)
{
    Support::CriticalSectionLock lock(m_statement->GetCriticalSection());
    Support::CriticalSectionLock fieldsLock(GetCriticalSection());
    if (DescriptorHelper::IsImplHeaderField(in_fieldId))
    {
        // Header fields other than the count do not depend on a result, so they can be read before
        // the statement is prepared.
        if (SQL_DESC_COUNT != in_fieldId)
        {
            m_header.GetField(in_fieldId, out_value, out_length);
            return;
        }
        CheckPopulated();
        // A populated result without columns answers 0: its count is known and valid.
        WriteFieldValue<std::int16_t>(m_header.GetCount(), out_value, out_length);
        return;
    }
    if (IsRecordField(in_fieldId))
    {
        // Checked before the record number, so an unprepared statement reports that state and not
        // a missing record or a bad index.
        CheckPopulated();
        CheckRecordNumber(in_recNumber);
        GetRecordField(in_warnings, GetColumn(in_recNumber), in_fieldId, out_value, in_bufferLength,
                       out_length, in_isLengthInChars);
        return;
    }
    // These header fields belong to the application descriptors. Refusing them here gives an
    // invalid field error whatever the record number, instead of a "no data" error from the column
    // lookup.
    if ((SQL_DESC_ARRAY_SIZE == in_fieldId) || (SQL_DESC_BIND_OFFSET_PTR == in_fieldId) ||
        (SQL_DESC_BIND_TYPE == in_fieldId))
    {
        ThrowInvalidField();
    }
    // Custom fields skip the populated check; without a result m_columns is null and GetColumn
    // raises "no data".
    DSI::IColumn* column = GetColumn(in_recNumber);
    const Support::AttributeData* custom =
        DescriptorHelper::FindCustomField(*column->GetMetadata(), in_fieldId);
    if (nullptr == custom)
    {
        ThrowInvalidField();
    }
    // As for parameter records, custom values are measured in bytes, so the caller must not ask
    // for character counts.
    ORLEK_ASSERT(!in_isLengthInChars);
    Attributes::ExtractAttrData(in_warnings, *custom, in_bufferLength, out_value, out_length);
}

// Gives the bytes a column takes when it is fetched with its default C type, which for wide text
// depends on the connection and not on the column alone.
std::int64_t ImplRowDescriptor::GetTransferOctetLength(DSI::IColumn& in_column)
{
    const Support::SqlTypeMetadata& metadata = *in_column.GetMetadata();
    const std::uint64_t columnSize = in_column.GetColumnSize();
    if (metadata.IsWideCharacterType())
    {
        Support::TypeConversionInfo* conversions =
            m_parentConnection->GetDSIConnection().GetTypeConversionInfo();
        // Wide text may be handed out as narrow text. If the default C type is SQL_C_CHAR the
        // application's encoding sets the unit size, otherwise the driver manager's. A column of
        // 10 gives 10 with one-byte units and 20 with two-byte units.
        const Support::TDWType cType = conversions->GetCDefaultType(metadata.GetTDWType());
        ORLEK_ASSERT(!Support::TypeConversionInfo::IsSqlType(cType));
        const Support::EncodingType encoding =
            (SQL_C_CHAR == Support::TypeConversionInfo::GetSqlTypeForTDWType(cType))
                ? m_parentConnection->GetAppCharEncoding()
                : Support::orlek_wstring::s_driverManagerEncoding;
        return static_cast<std::int64_t>(columnSize * Support::EncodingInfo::GetNumBytesInCodeUnit(encoding));
    }
    // Here the column size is already a byte count.
    if (metadata.IsCharacterType() || metadata.IsBinaryType())
    {
        return static_cast<std::int64_t>(columnSize);
    }
    // The step through 32 unsigned bits keeps the result between 0 and 4294967295.
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(metadata.GetOctetLength()));
}

// Does the reading for GetField and GetRecord, which have already locked, checked the state and
// looked up the column. Every numeric case has a fixed output width, and GetRecord's output
// pointers rely on those widths.
void ImplRowDescriptor::GetRecordField(Support::IWarningListener* in_warnings, DSI::IColumn* in_column,
                                       std::int16_t in_fieldId, void* out_value, std::int32_t in_bufferLength,
                                       std::int32_t* out_length, bool in_isLengthInChars)
{
    ORLEK_ASSERT(nullptr != in_column);
    const DSI::IColumn& column = *in_column;
    const Support::SqlTypeMetadata& metadata = *column.GetMetadata();
    const std::uint64_t columnSize = column.GetColumnSize();
    const std::int16_t conciseType = metadata.GetSqlType();
    const bool isExact = metadata.IsExactNumericType();
    const bool isInterval = metadata.IsIntervalType();
    auto writeText = [&](const Support::orlek_wstring& in_text)
    {
        DescriptorHelper::ExtractStringData(in_warnings, in_text, in_bufferLength, out_value, out_length,
                                            in_isLengthInChars);
    };
    // Fields the helper can answer from the type alone are finished here; the switch covers those
    // that need the column, the statement or a rule of this descriptor.
    if (DescriptorHelper::GetSqlTypeMetadataField(in_warnings, metadata, in_fieldId, out_value,
                                                  in_bufferLength, out_length, in_isLengthInChars))
    {
        return;
    }
    switch (in_fieldId)
    {
        case SQL_DESC_CONCISE_TYPE:
            // Only this field is adjusted to the ODBC version the statement works with. The
            // verbose type and the interval code further down are derived from the unadjusted
            // type.
            WriteFieldValue<std::int16_t>(
                DescriptorHelper::AdaptConciseTypeWithOdbcVersion(conciseType, m_statement->GetODBCVersion()),
                out_value, out_length);
            return;
        case SQL_COLUMN_LENGTH:
        case SQL_DESC_OCTET_LENGTH:
            // The old ODBC 2 length and the octet length share one answer, the transfer size in
            // bytes. The ODBC 3 length below is a different number: 10 for a wide column of 10,
            // where this may give 20.
            WriteFieldValue<std::int64_t>(GetTransferOctetLength(*in_column), out_value, out_length);
            return;
        case SQL_COLUMN_PRECISION:
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
            WriteFieldValue<std::int32_t>(
                isExact      ? metadata.GetPrecision()
                : isInterval ? static_cast<std::int32_t>(metadata.GetLengthOrIntervalPrecision())
                             : static_cast<std::int32_t>(columnSize),
                out_value, out_length);
            return;
        case SQL_COLUMN_SCALE:
        case SQL_DESC_SCALE:
            WriteFieldValue<std::int16_t>(
                (metadata.IsTimeType() || isInterval) ? metadata.GetPrecision() : metadata.GetScale(),
                out_value, out_length);
            return;
        case SQL_DESC_DISPLAY_SIZE:
            WriteFieldValue<std::int64_t>(metadata.GetDisplaySize(static_cast<std::uint32_t>(columnSize)),
                                          out_value, out_length);
            return;
        case SQL_DESC_UPDATABLE:
            // ODBC defines 0 to 2 here: read-only, writable and unknown.
            WriteFieldValue<std::int16_t>(CheckedRange(column.GetUpdatable(), 2, "SQL_DESC_UPDATABLE"),
                                          out_value, out_length);
            return;
        case SQL_DESC_AUTO_UNIQUE_VALUE:
            WriteFieldValue<std::int32_t>(column.IsAutoUnique() ? SQL_TRUE : SQL_FALSE, out_value,
                                          out_length);
            return;
        case SQL_DESC_CASE_SENSITIVE:
            WriteFieldValue<std::int32_t>(column.IsCaseSensitive() ? SQL_TRUE : SQL_FALSE, out_value,
                                          out_length);
            return;
        case SQL_DESC_SEARCHABLE:
            // The four ODBC values run from 0, usable in no predicate, to 3, usable in all.
            WriteFieldValue<std::int16_t>(CheckedRange(column.GetSearchable(), 3, "SQL_DESC_SEARCHABLE"),
                                          out_value, out_length);
            return;
        case SQL_DESC_TABLE_NAME:
        case SQL_DESC_BASE_TABLE_NAME:
            writeText(Text(column, &DSI::IColumn::GetTableName));
            return;
        case SQL_DESC_SCHEMA_NAME:
            writeText(Text(column, &DSI::IColumn::GetSchemaName));
            return;
        case SQL_DESC_CATALOG_NAME:
            writeText(Text(column, &DSI::IColumn::GetCatalogName));
            return;
        case SQL_DESC_LABEL:
            writeText(Text(column, &DSI::IColumn::GetLabel));
            return;
        case SQL_DESC_BASE_COLUMN_NAME:
            // Returns the column's name even if it is marked unnamed, whereas SQL_DESC_NAME
            // returns an empty string in that case.
            writeText(Text(column, &DSI::IColumn::GetName));
            return;
        case SQL_DESC_LITERAL_PREFIX:
            writeText(metadata.GetLiteralPrefix());
            return;
        case SQL_DESC_LITERAL_SUFFIX:
            writeText(metadata.GetLiteralSuffix());
            return;
        case SQL_DESC_TYPE:
            WriteFieldValue<std::int16_t>(DescriptorHelper::GetDescTypeFromConciseType(conciseType),
                                          out_value, out_length);
            return;
        case SQL_DESC_LENGTH:
            WriteFieldValue<std::uint64_t>(
                isExact ? static_cast<std::uint64_t>(static_cast<std::int64_t>(metadata.GetPrecision()))
                        : columnSize,
                out_value, out_length);
            return;
        case SQL_DESC_PRECISION:
        {
            // Types with a precision of their own report it. For text and binary columns the
            // column size stands in, so VARCHAR(50) gives 50.
            const bool isTyped =
                metadata.IsApproximateNumericType() || isExact || isInterval || metadata.IsDatetimeType();
            WriteFieldValue<std::int16_t>(
                isTyped ? metadata.GetPrecision() : static_cast<std::int16_t>(columnSize), out_value,
                out_length);
            return;
        }
        case SQL_DESC_DATETIME_INTERVAL_CODE:
            WriteFieldValue<std::int16_t>(DescriptorHelper::GetIntervalCodeFromConciseType(conciseType),
                                          out_value, out_length);
            return;
        case SQL_DESC_NULLABLE:
            // The range is 0 to 2, from no nulls to unknown.
            WriteFieldValue<std::int16_t>(CheckedRange(column.IsNullable(), 2, "SQL_DESC_NULLABLE"),
                                          out_value, out_length);
            return;
        case SQL_DESC_NAME:
            writeText(column.IsUnnamed() ? Support::orlek_wstring(L"")
                                         : Text(column, &DSI::IColumn::GetName));
            return;
        case SQL_DESC_UNNAMED:
            WriteFieldValue<std::int16_t>(column.IsUnnamed() ? SQL_UNNAMED : SQL_NAMED, out_value,
                                          out_length);
            return;
        case SQL_DESC_DATA_SOURCE_TYPE:
            WriteFieldValue<std::int16_t>(metadata.GetDataSourceType(), out_value, out_length);
            return;
        default:
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidDescFieldIdent")));
    }
}

// Reads the usual set of fields for one column under a single pair of locks, so the outputs
// describe the same result even if another thread repopulates the descriptor.
void ImplRowDescriptor::GetRecord(Support::IWarningListener* in_warnings, std::uint16_t in_recNumber,
                                  SQLWCHAR* out_name, std::int16_t in_bufferLength,
                                  std::int16_t* out_nameLength, std::int16_t* out_type,
                                  std::int16_t* out_subType, std::int64_t* out_length,
                                  std::int16_t* out_precision, std::int16_t* out_scale,
                                  std::int16_t* out_nullable)
{
    Support::CriticalSectionLock lock(m_statement->GetCriticalSection());
    Support::CriticalSectionLock fieldsLock(GetCriticalSection());
    // Record 0 is refused at once, before the populated check and without asking whether bookmarks
    // are on, unlike in GetField.
    if (0 == in_recNumber)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                            MSG_KEY("BookmarkColumnNotSupported")));
    }
    CheckPopulated();
    DSI::IColumn* column = GetColumn(in_recNumber);
    // The lambda's 32-bit out_length hides the method's 64-bit parameter of the same name, which
    // belongs to the octet length. The name is measured in characters, and in_warnings goes along
    // because text may be truncated.
    ReadRecordName(out_name, out_nameLength,
                   [&](void* out_value, std::int32_t* out_length) {
                       GetRecordField(in_warnings, column, SQL_DESC_NAME, out_value, in_bufferLength,
                                      out_length, true);
                   });
    // Each pointer type must match the width GetRecordField writes for its field: 64 bits for the
    // octet length, 16 for the others. Numbers need no warning listener, buffer length or returned
    // length.
    ReadRecordOutputs({{SQL_DESC_TYPE, out_type},
                       {SQL_DESC_DATETIME_INTERVAL_CODE, out_subType},
                       {SQL_DESC_OCTET_LENGTH, out_length},
                       {SQL_DESC_PRECISION, out_precision},
                       {SQL_DESC_SCALE, out_scale},
                       {SQL_DESC_NULLABLE, out_nullable}},
                      [this, column](std::int16_t in_fieldId, void* out_value)
                      { GetRecordField(nullptr, column, in_fieldId, out_value, 0, nullptr, false); });
}

// The record number and buffer length are unused, because only header fields get through and those
// are fixed in size.
void ImplRowDescriptor::SetField(std::uint16_t, std::int16_t in_fieldId, void* in_value, std::int32_t)
{
    Support::CriticalSectionLock lock(m_statement->GetCriticalSection());
    Support::CriticalSectionLock fieldsLock(GetCriticalSection());
    if (!DescriptorHelper::IsImplHeaderField(in_fieldId))
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("DescFieldNotSupported")));
    }
    m_header.SetField(in_fieldId, in_value);
}

// Copying into this descriptor would overwrite what the result defines, so it is refused without
// looking at the source. SetRecord does the same.
void ImplRowDescriptor::CopyDesc(Descriptor*)
{
    ThrowCannotModify();
}

void ImplRowDescriptor::SetRecord(std::uint16_t, std::int16_t, std::int16_t, std::int64_t, std::int16_t,
                                  std::int16_t, void*, std::int64_t*, std::int64_t*)
{
    ThrowCannotModify();
}

// Like the next two methods, hands the question to the statement, whose tasks and lock this
// descriptor depends on.
bool ImplRowDescriptor::IsOfAsynchronousRun()
{
    return m_statement->HasRunningTask();
}

bool ImplRowDescriptor::IsOfTaskBeside()
{
    return m_statement->IsBesideTask();
}

// Returns the lock that must be taken before the descriptor's own, so code holding only a
// descriptor can keep that order.
Support::CriticalSection* ImplRowDescriptor::GetStatementLock()
{
    return &m_statement->GetCriticalSection();
}

}  // namespace ODBC
}  // namespace Orlek
