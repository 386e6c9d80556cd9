// The fixed list of Divero types that SQLGetTypeInfo returns, selected by the requested SQL type.
#include "Divero/DataEngine/Metadata/AOTypeInfoMetadataSource.h"

#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "Divero/AOLogging.h"
#include "Divero/Core/DiveroSettings.h"
#include "Divero/DataEngine/Metadata/AOMetadataHelperUtilities.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SqlDataTypeUtilities.h"

#include <sqlext.h>

namespace Orlek
{
namespace Divero
{
namespace
{
// Turns a constant table of types into the result rows of SQLGetTypeInfo. The constructor runs
// InitializeData, which copies the table rows matching the requested SQL type into m_rows and
// fills in the lengths that come from the settings. From then on m_rows is fixed, and only
// m_current and m_isStarted change: Move advances them, CloseCursor rewinds them, and GetMetadata
// reads the row at m_current. An m_current equal to the number of rows means that the cursor is on
// no row, which holds before the first Move, after the last row and after CloseCursor.
const char* const LOG_CLASS = "AOTypeInfoMetadataSource";

// Column sizes read from the settings when a row is built.
const std::int32_t STRING_LENGTH = -1;
// Both markers are negative so that they can't be confused with a real size in TYPE_ROWS.
// InitializeData replaces them, so they don't reach a cell.
const std::int32_t COMPLEX_LENGTH = -2;
// MINIMUM_SCALE and MAXIMUM_SCALE that only types with scales report.
const std::int16_t NO_SCALE = 0;

// One constant row of the table, in plain types so that it can be written as a literal.
// InitializeData copies it into an _SQLTypeInfo.
struct TypeRow
{
    const char* m_name;
    std::int16_t m_dataType;
    std::int32_t m_columnSize;
    // Null in this and the next two fields means that the type has no such text.
    const char* m_literalPrefix;
    const char* m_literalSuffix;
    const char* m_createParams;
    std::int16_t m_caseSensitive;
    // SQL_PRED_BASIC allows comparisons but not LIKE; SQL_SEARCHABLE, used for the character
    // types, allows both.
    std::int16_t m_searchable;
    // Shown only for types that GetMetadata counts as having a scale; for the rest the cell is
    // NULL whatever stands here.
    std::int16_t m_minimumScale;
    std::int16_t m_maximumScale;
    // Nonzero only for string, array, map and struct. They share their SQL codes with varchar, and
    // this number tells them apart without comparing names.
    std::int16_t m_userDataType;
};

// clang-format off
// In the order SQL_ALL_TYPES lists them; the character types narrow and wide, dates and timestamps with
// both their ODBC 3 and ODBC 2 codes, whatever the settings.
const TypeRow TYPE_ROWS[] = {
    {"boolean",   SQL_BIT,            1,              nullptr, nullptr, nullptr,      0, SQL_PRED_BASIC, NO_SCALE, NO_SCALE, 0},
    {"tinyint",   SQL_TINYINT,        3,              nullptr, nullptr, nullptr,      0, SQL_PRED_BASIC, NO_SCALE, NO_SCALE, 0},
    {"smallint",  SQL_SMALLINT,       5,              nullptr, nullptr, nullptr,      0, SQL_PRED_BASIC, NO_SCALE, NO_SCALE, 0},
    {"integer",   SQL_INTEGER,        10,             nullptr, nullptr, nullptr,      0, SQL_PRED_BASIC, NO_SCALE, NO_SCALE, 0},
    {"bigint",    SQL_BIGINT,         19,             nullptr, nullptr, nullptr,      0, SQL_PRED_BASIC, NO_SCALE, NO_SCALE, 0},
    {"float",     SQL_REAL,           24,             nullptr, nullptr, nullptr,      0, SQL_PRED_BASIC, NO_SCALE, NO_SCALE, 0},
    {"double",    SQL_DOUBLE,         53,             nullptr, nullptr, nullptr,      0, SQL_PRED_BASIC, NO_SCALE, NO_SCALE, 0},
    {"decimal",   SQL_DECIMAL,        38,             nullptr, nullptr, nullptr,      0, SQL_PRED_BASIC, 0,        38,       0},
    {"date",      SQL_TYPE_DATE,      10,             nullptr, nullptr, nullptr,      0, SQL_PRED_BASIC, NO_SCALE, NO_SCALE, 0},
    {"date",      SQL_DATE,           10,             nullptr, nullptr, nullptr,      0, SQL_PRED_BASIC, NO_SCALE, NO_SCALE, 0},
    {"timestamp", SQL_TYPE_TIMESTAMP, 23,             nullptr, nullptr, nullptr,      0, SQL_PRED_BASIC, 3,        3,        0},
    {"timestamp", SQL_TIMESTAMP,      23,             nullptr, nullptr, nullptr,      0, SQL_PRED_BASIC, 3,        3,        0},
    {"varbinary", SQL_VARBINARY,      32767,          "0x'",   nullptr, "max length", 0, SQL_PRED_BASIC, NO_SCALE, NO_SCALE, 0},
    {"char",      SQL_CHAR,           255,            "'",     "'",     "length",     1, SQL_SEARCHABLE, NO_SCALE, NO_SCALE, 0},
    {"char",      SQL_WCHAR,          255,            "'",     "'",     "length",     1, SQL_SEARCHABLE, NO_SCALE, NO_SCALE, 0},
    {"varchar",   SQL_VARCHAR,        65535,          "'",     "'",     "max length", 1, SQL_SEARCHABLE, NO_SCALE, NO_SCALE, 0},
    {"string",    SQL_VARCHAR,        STRING_LENGTH,  "'",     "'",     "max length", 1, SQL_SEARCHABLE, NO_SCALE, NO_SCALE, 16384},
    {"array",     SQL_VARCHAR,        COMPLEX_LENGTH, "'",     "'",     "max length", 1, SQL_SEARCHABLE, NO_SCALE, NO_SCALE, 16385},
    {"map",       SQL_VARCHAR,        COMPLEX_LENGTH, "'",     "'",     "max length", 1, SQL_SEARCHABLE, NO_SCALE, NO_SCALE, 16386},
    {"struct",    SQL_VARCHAR,        COMPLEX_LENGTH, "'",     "'",     "max length", 1, SQL_SEARCHABLE, NO_SCALE, NO_SCALE, 16387},
    {"varchar",   SQL_WVARCHAR,       65535,          "'",     "'",     "max length", 1, SQL_SEARCHABLE, NO_SCALE, NO_SCALE, 0},
    {"string",    SQL_WVARCHAR,       STRING_LENGTH,  "'",     "'",     "max length", 1, SQL_SEARCHABLE, NO_SCALE, NO_SCALE, 16384},
    {"array",     SQL_WVARCHAR,       COMPLEX_LENGTH, "'",     "'",     "max length", 1, SQL_SEARCHABLE, NO_SCALE, NO_SCALE, 16385},
    {"map",       SQL_WVARCHAR,       COMPLEX_LENGTH, "'",     "'",     "max length", 1, SQL_SEARCHABLE, NO_SCALE, NO_SCALE, 16386},
    {"struct",    SQL_WVARCHAR,       COMPLEX_LENGTH, "'",     "'",     "max length", 1, SQL_SEARCHABLE, NO_SCALE, NO_SCALE, 16387},
};
// clang-format on

Support::orlek_wstring TextOrNull(const char* in_text)
{
    // The rows hold their texts by value, so a missing one becomes an empty string here and no
    // null pointer goes further.
    return (nullptr == in_text) ? Support::orlek_wstring() : Support::orlek_wstring(in_text);
}

Support::SqlDataTypeUtilities& TypeUtilities()
{
    return *Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance();
}
}  // namespace

// The settings are read during construction, when the rows are built, so changing a length
// afterwards does not alter the rows of an existing source.
AOTypeInfoMetadataSource::AOTypeInfoMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                   Support::ILogger* in_log,
                                                   const DiveroSettings* in_settings)
    : DSIMetadataSource(in_restrictions),
      m_current(0),
      m_log(in_log),
      m_settings(in_settings),
      m_isStarted(false)
{
    LogEntrance("AOTypeInfoMetadataSource");
    InitializeData();
    // Places the cursor off the rows, so that GetMetadata gives NULL until Move is called. This
    // has to follow InitializeData, since the number of rows isn't known earlier.
    m_current = m_rows.size();
}

AOTypeInfoMetadataSource::~AOTypeInfoMetadataSource() {}

void AOTypeInfoMetadataSource::LogEntrance(const char* in_function)
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, in_function);
}

void AOTypeInfoMetadataSource::InitializeData()
{
    LogEntrance("InitializeData");
    // Stands when the application's request carries no data type restriction; every row of the
    // table is then taken.
    std::int32_t requested = SQL_ALL_TYPES;
    const DSI::DSIMetadataRestrictions::const_iterator found = m_restrictions.find(DSI::DSI_TAG_DATA_TYPE);
    if (m_restrictions.end() != found)
    {
        requested = Support::NumberConverter::ConvertWStringToInt32(found->second, true);
    }
    for (const TypeRow& type : TYPE_ROWS)
    {
        // One code can select several rows: SQL_VARCHAR yields varchar, string, array, map and
        // struct, while SQL_TYPE_DATE yields a single date row. A code that the table lacks, such
        // as SQL_FLOAT, leaves m_rows empty, and the first Move then returns false.
        if ((SQL_ALL_TYPES != requested) && (requested != type.m_dataType))
        {
            continue;
        }
        // Fields without a counterpart in TypeRow, such as m_nullable and m_unsignedAttribute, are
        // not assigned below and keep what _SQLTypeInfo starts with.
        _SQLTypeInfo row;
        row.m_typeName = Support::orlek_wstring(type.m_name);
        row.m_dataType = type.m_dataType;
        // A string row takes m_stringColumnLength, an array, map or struct row takes
        // m_complexTypeColumnLength, and varchar keeps its own 65535.
        row.m_columnSize = (STRING_LENGTH == type.m_columnSize)    ? m_settings->m_stringColumnLength
                           : (COMPLEX_LENGTH == type.m_columnSize) ? m_settings->m_complexTypeColumnLength
                                                                   : type.m_columnSize;
        row.m_literalPrefix = TextOrNull(type.m_literalPrefix);
        row.m_literalSuffix = TextOrNull(type.m_literalSuffix);
        row.m_createParams = TextOrNull(type.m_createParams);
        row.m_caseSensitive = type.m_caseSensitive;
        row.m_searchable = type.m_searchable;
        row.m_minimumScale = type.m_minimumScale;
        row.m_maximumScale = type.m_maximumScale;
        row.m_userDataType = type.m_userDataType;
        m_rows.push_back(row);
    }
}

// Keeps the rows and only rewinds, so the next Move starts again at the first row.
void AOTypeInfoMetadataSource::CloseCursor()
{
    LogEntrance("CloseCursor");
    m_isStarted = false;
    m_current = m_rows.size();
}

bool AOTypeInfoMetadataSource::Move(DSI::DSIDirection in_direction, std::int64_t)
{
    LogEntrance("Move");
    AOMetadataHelperUtilities::CheckForwardMove(in_direction);
    // The first Move enters row 0 instead of stepping past it. With two rows, successive calls
    // reach index 0, 1 and 2 and return true, true and false. The index stops at 2, so further
    // calls keep returning false until CloseCursor.
    if (!m_isStarted)
    {
        m_isStarted = true;
        m_current = 0;
    }
    else if (m_current < m_rows.size())
    {
        ++m_current;
    }
    return m_current < m_rows.size();
}

// Writes NULL in two cases: the attribute has no meaning for the row's type, or the value is -1,
// which marks it as unset. Callers can therefore pass a value without checking it first.
void AOTypeInfoMetadataSource::OutputNumberIf(bool in_applies, std::int16_t in_value,
                                              Support::SqlData* io_data)
{
    if (in_applies && (-1 != in_value))
    {
        AOMetadataHelperUtilities::OutputNumber(io_data, in_value);
        return;
    }
    AOMetadataHelperUtilities::OutputNull(io_data);
}

bool AOTypeInfoMetadataSource::GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                                           std::int64_t in_offset, std::int64_t in_maxSize)
{
    LogEntrance("GetMetadata");
    // Also keeps the index below within bounds. It comes before the tag is examined, so off the
    // rows an unknown tag gives NULL and does not throw.
    if (m_current >= m_rows.size())
    {
        // Off the rows: nothing to write.
        AOMetadataHelperUtilities::OutputNull(io_data);
        return false;
    }
    // A reference is enough, because m_rows does not change once the source is constructed.
    const _SQLTypeInfo& row = m_rows[m_current];
    Support::SqlDataTypeUtilities& types = TypeUtilities();
    const std::int16_t type = row.m_dataType;
    // Decides whether the sign, auto-unique and radix columns have a value; for other types they
    // are NULL.
    const bool isNumeric =
        types.IsApproximateNumericType(type) || types.IsExactNumericType(type) || types.IsIntegerType(type);
    // Differs from isNumeric on purpose: approximate numbers have no scale to report, whereas time
    // types may have one for their fractional seconds.
    const bool hasScale =
        types.IsExactNumericType(type) || types.IsIntegerType(type) || types.IsTimeType(type);
    // Text columns can be read in parts, so they pass on the offset and size and return the
    // writer's answer. Numbers are written whole, so their cases ignore both arguments and return
    // false.
    switch (in_tag)
    {
        case DSI::DSI_TAG_TYPE_NAME:
        case DSI::DSI_TAG_LOCAL_TYPE_NAME:
            return DSI::DSITypeUtilities::OutputWVarCharStringData(row.m_typeName, io_data, in_offset,
                                                                   in_maxSize);
        case DSI::DSI_TAG_LITERAL_PREFIX:
            return DSI::DSITypeUtilities::OutputWVarCharStringData(row.m_literalPrefix, io_data, in_offset,
                                                                   in_maxSize);
        case DSI::DSI_TAG_LITERAL_SUFFIX:
            return DSI::DSITypeUtilities::OutputWVarCharStringData(row.m_literalSuffix, io_data, in_offset,
                                                                   in_maxSize);
        case DSI::DSI_TAG_CREATE_PARAMS:
            return DSI::DSITypeUtilities::OutputWVarCharStringData(row.m_createParams, io_data, in_offset,
                                                                   in_maxSize);
        case DSI::DSI_TAG_DATA_TYPE:
            AOMetadataHelperUtilities::OutputNumber(io_data, type);
            return false;
        case DSI::DSI_TAG_COLUMN_SIZE:
            // OutputNumber picks the width from the cell, so a length as large as 65535 needs an
            // INTEGER cell here; a SMALLINT one would narrow it.
            AOMetadataHelperUtilities::OutputNumber(io_data, row.m_columnSize);
            return false;
        case DSI::DSI_TAG_NULLABLE:
            AOMetadataHelperUtilities::OutputNumber(io_data, row.m_nullable);
            return false;
        case DSI::DSI_TAG_CASE_SENSITIVE:
            AOMetadataHelperUtilities::OutputNumber(io_data, row.m_caseSensitive);
            return false;
        case DSI::DSI_TAG_SEARCHABLE:
            AOMetadataHelperUtilities::OutputNumber(io_data, row.m_searchable);
            return false;
        case DSI::DSI_TAG_UNSIGNED_ATTRIBUTE:
            OutputNumberIf(isNumeric, row.m_unsignedAttribute, io_data);
            return false;
        case DSI::DSI_TAG_FIXED_PREC_SCALE:
            AOMetadataHelperUtilities::OutputNumber(io_data, row.m_fixedPrecScale);
            return false;
        case DSI::DSI_TAG_AUTO_UNIQUE_VALUE:
            OutputNumberIf(isNumeric, row.m_autoUniqueValue, io_data);
            return false;
        case DSI::DSI_TAG_MINIMUM_SCALE:
            OutputNumberIf(hasScale, row.m_minimumScale, io_data);
            return false;
        case DSI::DSI_TAG_MAXIMUM_SCALE:
            OutputNumberIf(hasScale, row.m_maximumScale, io_data);
            return false;
        case DSI::DSI_TAG_SQL_DATA_TYPE:
            // ODBC splits a date or time type into a general code and a subcode: SQL_TYPE_DATE and
            // SQL_TYPE_TIMESTAMP share SQL_DATETIME here, and SQL_DATETIME_SUB below tells them
            // apart.
            AOMetadataHelperUtilities::OutputNumber(io_data, types.GetVerboseTypeFromConciseType(type));
            return false;
        case DSI::DSI_TAG_SQL_DATETIME_SUB:
            // The subcode is looked up for every type, since arguments are evaluated before the
            // call, but it is written only for datetime and interval types.
            OutputNumberIf(types.IsDatetimeType(type) || types.IsIntervalType(type),
                           types.GetIntervalCodeFromConciseType(type), io_data);
            return false;
        case DSI::DSI_TAG_NUM_PREC_RADIX:
            // Gives the base in which COLUMN_SIZE counts: the 53 of double is in bits, so its
            // radix is 2, while the 38 of decimal is in digits, so its radix is 10.
            OutputNumberIf(isNumeric, types.IsApproximateNumericType(type) ? 2 : 10, io_data);
            return false;
        case DSI::DSI_TAG_INTERVAL_PRECISION:
            // No type is excluded here, so the cell is NULL only when the row's value is -1.
            OutputNumberIf(true, row.m_intervalPrecision, io_data);
            return false;
        case DSI::DSI_TAG_USER_DATA_TYPE:
            AOMetadataHelperUtilities::OutputNumber(io_data, row.m_userDataType);
            return false;
        default:
            ORLEK_THROW(DSI::BadColumnException(MSG_KEY("InvalidColumnNum"),
                                                {Support::NumberConverter::ConvertInt32ToWString(in_tag)}));
    }
}
}  // namespace Divero
}  // namespace Orlek
