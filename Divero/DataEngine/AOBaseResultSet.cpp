// Columns from Divero's column descriptions, cells of the current row, and each cell's typed value.
#include "Divero/DataEngine/AOBaseResultSet.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IStatement.h"
#include "Divero/AOErrors.h"
#include "Divero/AOLogging.h"
#include "Divero/AOTextConversion.h"
#include "Divero/AOTypeUtilities.h"
#include "Divero/Core/AOConstants.h"
#include "Divero/Core/DiveroSettings.h"
#include "Support/AutoPtr.h"
#include "Support/ILogger.h"
#include "Support/IWarningListener.h"
#include "Support/MessageKey.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"
#include "Support/Trace.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Orlek
{
namespace Divero
{
namespace
{
namespace Model = Aws::Divero::Model;
using Support::orlek_wstring;

const char* const LOG_CLASS = "AOBaseResultSet";

// Reads m_log of the enclosing object, so it works only inside member functions.
#define AO_RESULT_ENTRANCE(function) AO_LOG_ENTRANCE(m_log, LOG_CLASS, function)

// Metadata keep a pointer to the factory that made them, so it lives as long as the process.
Support::SqlTypeMetadataFactory& TypeMetadataFactory()
{
    static Support::SqlTypeMetadataFactory s_factory;
    return s_factory;
}

// Only a varchar passes its precision on, so only its rectified name can depend on the declared
// length; the other types are rectified by name alone.
std::string RectifiedTypeName(const Model::ColumnInfo& in_column)
{
    const std::string& type = in_column.GetType();
    return Support::IsEqualCI(type, VARCHAR_TYPE_NAME)
               ? AOTypeUtilities::RectifyTypeName(type, in_column.GetPrecision())
               : AOTypeUtilities::RectifyTypeName(type);
}

// The character length of a column: the string length for strings, the complex-type length for complex
// types; the precision of a character or binary type (the complex-type length when it is unknown); for
// any other type read as text, the width of its text, as the precision of a time or a number counts its
// digits and not the characters of its text, and the complex-type length when that width is unbounded.
std::int32_t CharacterLength(const std::string& in_typeName, std::int32_t in_precision, std::int32_t in_scale,
                             const DiveroSettings& in_settings)
{
    if (Support::IsEqualCI(in_typeName, STRING_TYPE_NAME))
    {
        return in_settings.m_stringColumnLength;
    }
    if (AOTypeUtilities::IsComplexType(in_typeName))
    {
        return in_settings.m_complexTypeColumnLength;
    }
    // InitializeColumns asks for a length only when the column's SQL type is a character type, so
    // a binary type name gets here only when it is mapped to text.
    if (AOTypeUtilities::IsCharacterType(in_typeName) || AOTypeUtilities::IsBinaryType(in_typeName))
    {
        // With the default settings a precision of 20 gives 20, and an unknown precision, given as
        // 0, gives 65535.
        return (0 == in_precision) ? in_settings.m_complexTypeColumnLength : in_precision;
    }
    const std::int32_t width = AOTypeUtilities::GetTextWidth(in_typeName, in_precision, in_scale);
    return (0 < width) ? width : in_settings.m_complexTypeColumnLength;
}

// Whether a SQL type is a character type is asked of the metadata itself, so one object is made
// first with an owned buffer and replaced by an attached one if the answer is yes. RetrieveData
// relies on this split: it attaches character cells and writes the other types into the owned
// buffer.
Support::AutoPtr<Support::SqlTypeMetadata> MakeTypeMetadata(std::int16_t in_sqlType)
{
    Support::AutoPtr<Support::SqlTypeMetadata> metadata(
        TypeMetadataFactory().CreateNewSqlTypeMetadata(in_sqlType, false, Support::TDW_BUFFER_OWNED));
    if (metadata->IsAnyCharacterType())
    {
        // Character values point at the cell text instead of copying it.
        metadata.Attach(
            TypeMetadataFactory().CreateNewSqlTypeMetadata(in_sqlType, false, Support::TDW_BUFFER_ATTACHED));
    }
    return metadata;
}

// Nullability, searchability and updatability are fixed answers here and are not read from the
// column description. in_size is 0 for columns that are neither character nor binary.
Support::AutoPtr<DSI::DSIColumnMetadata> MakeColumnMetadata(const Model::ColumnInfo& in_column,
                                                            std::uint32_t in_size)
{
    Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
    metadata->m_label = FromUtf8(in_column.GetLabel());
    metadata->m_name = FromUtf8(in_column.GetName());
    metadata->m_tableName = FromUtf8(in_column.GetTableName());
    metadata->m_schemaName = FromUtf8(in_column.GetSchemaName());
    metadata->m_catalogName = FromUtf8(in_column.GetCatalogName());
    metadata->m_nullable = DSI::DSI_NULLABLE;
    metadata->m_searchable = DSI::DSI_PRED_BASIC;
    metadata->m_updatable = DSI::DSI_READ_WRITE_UNKNOWN;
    metadata->m_autoUnique = false;
    metadata->m_caseSensitive = in_column.GetCaseSensitive();
    metadata->m_unnamed = false;
    metadata->m_charOrBinarySize = in_size;
    return metadata;
}

// The buffer is untyped, so T must be exactly the C++ type that belongs to the column's TDW type;
// a wider T would write past the value.
template <typename T>
void Store(Support::SqlData* io_data, T in_value)
{
    *static_cast<T*>(io_data->GetBuffer()) = in_value;
}

// Short texts stay in the string's own storage, so integers cost no allocation.
std::string Text(const char* in_text, std::uint64_t in_length)
{
    // The copy also adds the terminating null that a cell's text lacks and that a converter taking
    // a C string needs.
    return std::string(in_text, static_cast<std::size_t>(in_length));
}
}  // namespace

// The object starts without columns or cells. A derived class has to call InitializeColumns, then
// ResetCells, before it parses a row, and CheckRowWidth decides how the rows after it are split.
// The statement, client and settings are held by reference and must outlive the result set.
AOBaseResultSet::AOBaseResultSet(DSI::IStatement& in_statement, AOClient& in_client,
                                 const DiveroSettings& in_settings, Support::ILogger* in_log,
                                 bool in_hasRowCount, bool in_hasHeaderRow)
    : m_log(in_log),
      m_settings(in_settings),
      m_client(in_client),
      m_isStarted(false),
      m_statement(in_statement),
      m_hasRowCount(in_hasRowCount),
      m_hasHeaderRow(in_hasHeaderRow),
      m_isTabDelimited(false),
      m_columns(true)
{
    AO_RESULT_ENTRANCE("AOBaseResultSet");
}

AOBaseResultSet::~AOBaseResultSet()
{
    AO_RESULT_ENTRANCE("~AOBaseResultSet");
}

bool AOBaseResultSet::HasRowCount()
{
    AO_RESULT_ENTRANCE("HasRowCount");
    return m_hasRowCount;
}

bool AOBaseResultSet::GetRowCount(std::uint64_t& out_rowCount)
{
    AO_RESULT_ENTRANCE("GetRowCount");
    // The count is set to the unknown value even when the answer is false, so the caller never
    // reads an unset variable.
    out_rowCount = std::numeric_limits<std::uint64_t>::max();
    return m_hasRowCount;
}

// The columns stay a member of the result set, so the pointer is valid only as long as this
// object.
DSI::IColumns* AOBaseResultSet::GetSelectColumns()
{
    AO_RESULT_ENTRANCE("GetSelectColumns");
    return &m_columns;
}

// Works out each column's SQL type from its type name, then its lengths, and appends the column. A
// second call would append the same columns again after the first ones, so it must run once.
// m_columnTypes gets one entry per column in the same order, and RetrieveData picks its conversion
// from it.
void AOBaseResultSet::InitializeColumns(const std::vector<Model::ColumnInfo>& in_columns)
{
    AO_RESULT_ENTRANCE("InitializeColumns");
    for (const Model::ColumnInfo& column : in_columns)
    {
        // The SQL type, the character length and the reported type name all come from this one
        // rectified name, so they agree with each other.
        const std::string typeName = RectifiedTypeName(column);
        Support::AutoPtr<Support::SqlTypeMetadata> typeMetadata(
            MakeTypeMetadata(AOTypeUtilities::MapDiveroTypeNameToSqlType(typeName, m_settings)));
        typeMetadata->SetTypeName(FromUtf8(typeName));
        typeMetadata->SetLocalTypeName(FromUtf8(typeName));

        // Stays 0 for numbers, dates and other types that have no character or binary length.
        std::uint32_t size = 0;
        if (typeMetadata->IsAnyCharacterType())
        {
            const std::int32_t length =
                CharacterLength(typeName, column.GetPrecision(), column.GetScale(), m_settings);
            size = static_cast<std::uint32_t>(length);
            typeMetadata->SetLengthOrIntervalPrecision(size);
            typeMetadata->SetEncoding(Support::ENC_UTF8);
        }
        else if (typeMetadata->IsBinaryType())
        {
            // The length comes from the setting, 32767 by default, and not from the precision of
            // the column.
            size = static_cast<std::uint32_t>(m_settings.m_binaryColumnLength);
            typeMetadata->SetLengthOrIntervalPrecision(size);
        }
        else if (typeMetadata->IsExactNumericType())
        {
            // For a decimal(10,2) column this gives precision 10 and scale 2.
            typeMetadata->SetPrecision(static_cast<std::int16_t>(column.GetPrecision()));
            typeMetadata->SetScale(static_cast<std::int16_t>(column.GetScale()));
        }
        else if (typeMetadata->IsTimeType())
        {
            // Fractional seconds are reported with three digits, whatever precision the column
            // description gives.
            typeMetadata->SetPrecision(3);
        }

        Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata = MakeColumnMetadata(column, size);
        // The type must be read before the next statement, where Detach gives the metadata away
        // and leaves typeMetadata empty.
        const Support::TDWType tdwType = typeMetadata->GetTDWType();
        // The column owns both from here on, also when its construction fails.
        m_columns.AddColumn(new DSI::DSIColumn(typeMetadata.Detach(), columnMetadata.Detach()));
        // Added only after the column itself, so a failure while the column is built leaves no
        // type without a column.
        m_columnTypes.push_back(tdwType);
    }
}

// The cell count comes from m_columnTypes, so this has to follow InitializeColumns. Parsing is
// bounded by the number of cells and never enlarges them; without this call no value would be
// stored.
void AOBaseResultSet::ResetCells()
{
    m_cells.assign(m_columnTypes.size(), AOCell{nullptr, 0});
}

// Takes the values through a callable by index, so a row can be read in whatever form it is held
// without first being copied into an array. The cells only point at the text, so the row must stay
// alive and unchanged while its cells are read.
template <typename ValueAt>
bool AOBaseResultSet::ParseValues(std::size_t in_valueCount, ValueAt in_valueAt)
{
    if (m_columnTypes.empty() || (0 == in_valueCount))
    {
        return false;
    }
    // In this mode the whole row is expected in the first value, and any further values are
    // ignored.
    if (m_isTabDelimited)
    {
        ParseCellsAsTabDelimited(in_valueAt(0));
        return true;
    }
    // A later short row is not read past its last value.
    const std::size_t given = (in_valueCount < m_cells.size()) ? in_valueCount : m_cells.size();
    // With five columns, a row of three values fills cells 0 to 2, and a row of seven fills all
    // five and drops the last two.
    for (std::size_t i = 0; i < given; ++i)
    {
        m_cells[i] = in_valueAt(i);
    }
    // Clears the cells the row did not reach; otherwise they would still point at the text of the
    // previous row.
    std::fill(m_cells.begin() + static_cast<std::ptrdiff_t>(given), m_cells.end(), AOCell{nullptr, 0});
    return true;
}

bool AOBaseResultSet::ParseCurrRow(const AOCell* in_values, std::size_t in_count)
{
    return ParseValues(in_count, [in_values](std::size_t i) { return in_values[i]; });
}

// Splits the first value at its tabs into one cell per column, without copying. For four columns,
// the text a, tab, tab, b gives "a", an empty text, "b" and NULL. Fields beyond the last column
// are dropped. At least one column must exist, which ParseValues has checked.
void AOBaseResultSet::ParseCellsAsTabDelimited(const AOCell& in_first)
{
    std::size_t column = 0;
    // A NULL first value has nothing to split: the first column becomes NULL here and the loop at
    // the end does the same for the others.
    if (nullptr == in_first.m_text)
    {
        m_cells[0] = AOCell{nullptr, 0};
        column = 1;
    }
    else
    {
        std::uint64_t start = 0;
        // The loop runs one step past the text, because the last field has no tab after it and is
        // stored when at reaches the length. An empty text thus gives one empty, non-NULL cell.
        for (std::uint64_t at = 0; at <= in_first.m_length && column < m_cells.size(); ++at)
        {
            // The length is compared first, so the byte after the text is never read.
            if ((at == in_first.m_length) || ('\t' == in_first.m_text[at]))
            {
                m_cells[column++] = AOCell{in_first.m_text + start, at - start};
                start = at + 1;
            }
        }
    }
    // Columns for which the text had no field are NULL, not empty.
    for (; column < m_cells.size(); ++column)
    {
        m_cells[column] = AOCell{nullptr, 0};
    }
}

// Sets the mode that ParseValues uses until the next check. With three expected columns, three
// values are read directly, four are read directly with a warning and the fourth is dropped, and
// one value is split at tabs with a warning, or refused when the fallback is off.
void AOBaseResultSet::CheckRowWidth(std::uint64_t in_valueCount)
{
    const std::uint64_t columnCount = m_columnTypes.size();
    if (in_valueCount == columnCount)
    {
        m_isTabDelimited = false;
        return;
    }
    if (in_valueCount > columnCount)
    {
        PostUnexpectedNumColsWarning(in_valueCount);
        m_isTabDelimited = false;
        return;
    }
    // The exception leaves before m_isTabDelimited changes, so the earlier mode stays in place.
    if (!m_settings.m_parseBadRowsAsTabDelimited)
    {
        ThrowAOError(Support::DIAG_GENERAL_ERROR, MSG_KEY("AOUnexpectedNumResultColumns"),
                     {FromUtf8(std::to_string(in_valueCount)), FromUtf8(std::to_string(columnCount))});
    }
    PostUnexpectedNumColsWarning(in_valueCount);
    m_isTabDelimited = true;
}

void AOBaseResultSet::PostUnexpectedNumColsWarning(std::uint64_t in_valueCount)
{
    AO_RESULT_ENTRANCE("PostUnexpectedNumColsWarning");
    // The casts match the %lu in the formats below, as variable arguments are not converted to fit
    // them.
    const unsigned long valueCount = static_cast<unsigned long>(in_valueCount);
    const unsigned long columnCount = static_cast<unsigned long>(m_columnTypes.size());
    // Suppressed, which is the default, means that the mismatch goes to the trace and the log
    // only, and the application gets no warning.
    if (m_settings.m_suppressWarningDuringFetch)
    {
        ORLEK_TRACE(
            2, "Server returned %lu columns for the current result set block but %lu columns are expected.",
            valueCount, columnCount);
        if ((nullptr != m_log) && (Support::LOG_WARNING <= m_log->GetLogLevel()))
        {
            m_log->LogWarning(
                AO_LOG_NAMESPACE, LOG_CLASS, "PostUnexpectedNumColsWarning",
                "Server returned %lu columns for the current result set block but %lu columns are "
                "expected.",
                valueCount, columnCount);
        }
        return;
    }
    Support::IWarningListener* listener = m_statement.GetWarningListener();
    // Without a listener the warning is dropped and the fetch goes on.
    if (nullptr != listener)
    {
        listener->PostWarning(Support::DIAG_GENERAL_WARNING, AO_ERROR_COMPONENT,
                              orlek_wstring(MSG_KEY("AOUnexpectedNumResultColumns")),
                              {FromUtf8(std::to_string(valueCount)), FromUtf8(std::to_string(columnCount))},
                              -1, -1);
    }
}

// Converts the cell's text at each call, so asking twice for a column repeats the work but gives
// the same value. Only binary cells use the offset and the maximum size; the other types are
// delivered whole, which is why they return false.
bool AOBaseResultSet::RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                                   std::int64_t in_maxSize)
{
    AO_RESULT_ENTRANCE("RetrieveData");
    // Columns are counted from 0. Before ResetCells has run there are no cells, so every column
    // number is refused.
    if (in_column >= m_cells.size())
    {
        ORLEK_THROW(DSI::BadColumnException(orlek_wstring(MSG_KEY("InvalidColumnNum")),
                                            {FromUtf8(std::to_string(in_column))}));
    }
    const AOCell& cell = m_cells[in_column];
    // Only a null pointer means SQL NULL. An empty text has a pointer and length 0 and goes on to
    // the conversion of its type.
    if (nullptr == cell.m_text)
    {
        io_data->SetNull(true);
        return false;
    }
    const char* text = cell.m_text;
    const std::size_t length = static_cast<std::size_t>(cell.m_length);
    switch (m_columnTypes[in_column])
    {
        case Support::TDW_SQL_CHAR:
        case Support::TDW_SQL_VARCHAR:
        case Support::TDW_SQL_WCHAR:
        case Support::TDW_SQL_WVARCHAR:
            // The value reads the text where the row keeps it; it is never written through.
            io_data->AttachBuffer(reinterpret_cast<std::uint8_t*>(const_cast<char*>(text)),
                                  static_cast<std::uint32_t>(length));
            return false;
        case Support::TDW_SQL_BIT:
            // Only the exact lower-case text "true" gives 1; any other text gives 0. The length is
            // tested first, so memcmp never reads beyond a shorter cell.
            Store<std::uint8_t>(io_data, ((4 == length) && (0 == std::memcmp(text, "true", 4))) ? 1 : 0);
            return false;
        case Support::TDW_SQL_BINARY:
        case Support::TDW_SQL_VARBINARY:
            return RetrieveBinary(cell, io_data, in_offset, in_maxSize);
        case Support::TDW_SQL_DECIMAL:
            // The exact numeric parses the digits itself, so a decimal does not pass through a
            // floating-point type and lose digits.
            static_cast<Support::TDWExactNumericType*>(io_data->GetBuffer())->Set(text, length, true);
            return false;
        case Support::TDW_SQL_STINYINT:
            Store<std::int8_t>(
                io_data, Support::NumberConverter::ConvertStringToInt8(Text(text, length).c_str(), true));
            return false;
        case Support::TDW_SQL_SSMALLINT:
            Store<std::int16_t>(io_data, Support::NumberConverter::ConvertStringToInt16(text, length, true));
            return false;
        case Support::TDW_SQL_SINTEGER:
            Store<std::int32_t>(io_data,
                                Support::NumberConverter::ConvertStringToInt32(Text(text, length), true));
            return false;
        case Support::TDW_SQL_SBIGINT:
            Store<std::int64_t>(io_data, Support::NumberConverter::ConvertStringToInt64(text, length, true));
            return false;
        case Support::TDW_SQL_REAL:
            Store<float>(io_data, Support::NumberConverter::ConvertStringToType<float>(text, length, true));
            return false;
        // Both types are held as a double; only REAL is stored as a float.
        case Support::TDW_SQL_FLOAT:
        case Support::TDW_SQL_DOUBLE:
            Store<double>(io_data, Support::NumberConverter::ConvertStringToType<double>(text, length, true));
            return false;
        case Support::TDW_SQL_TYPE_DATE:
            static_cast<Support::TDWDate*>(io_data->GetBuffer())->Set(text, length, true);
            return false;
        case Support::TDW_SQL_TYPE_TIMESTAMP:
            static_cast<Support::TDWTimestamp*>(io_data->GetBuffer())->Set(text, length, true);
            return false;
        // A type with no conversion above ends in the same exception as a column number out of
        // range.
        default:
            ORLEK_THROW(DSI::BadColumnException(orlek_wstring(MSG_KEY("InvalidColumnNum")),
                                                {FromUtf8(std::to_string(in_column))}));
    }
}

// Turns hexadecimal text into bytes and hands out the part the caller asks for. The text "48 65
// 6c" becomes the digits "48656c" and then the three bytes 0x48, 0x65 and 0x6c. The whole cell is
// decoded again for each part of a long value, so no state is kept between calls.
bool AOBaseResultSet::RetrieveBinary(const AOCell& in_cell, Support::SqlData* io_data, std::int64_t in_offset,
                                     std::int64_t in_maxSize)
{
    m_hexDigits.clear();
    for (std::uint64_t i = 0; i < in_cell.m_length; ++i)
    {
        // Only spaces are skipped; every other character is passed on as a digit.
        if (' ' != in_cell.m_text[i])
        {
            m_hexDigits.push_back(in_cell.m_text[i]);
        }
    }
    // The additional byte keeps the buffer from being empty when the cell has no digits, so data()
    // still points at storage.
    m_bytes.resize(m_hexDigits.size() / 2 + 1);
    DSI::DSITypeUtilities::HexStringToBinary(m_hexDigits.data(), m_hexDigits.size(), m_bytes.data());
    // The size given is the number of digit pairs and not the size of m_bytes, which is one
    // larger. The result is true while bytes remain after this part.
    return DSI::DSITypeUtilities::OutputVarBinaryData(m_bytes.data(), m_hexDigits.size() / 2, io_data,
                                                      in_offset, in_maxSize);
}
}  // namespace Divero
}  // namespace Orlek
