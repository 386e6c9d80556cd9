// The columns of the tables that SQLColumns' arguments can match, in the service's order, with their sizes.
#include "Divero/DataEngine/Metadata/AOColumnsMetadataSource.h"

#include "Divero/AOTypeUtilities.h"
#include "Divero/API/AOClient.h"
#include "Divero/Core/DiveroSettings.h"
#include "Divero/DataEngine/Metadata/AOMetadataFilterLookup.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SqlDataTypeUtilities.h"

#include <utility>

namespace Orlek
{
namespace Divero
{
namespace
{
// Every column is reported as nullable: this text answers IS_NULLABLE and the code below answers
// NULLABLE, so the two must change together.
const char* const IS_NULLABLE_TEXT = "YES";
const std::int32_t SQL_NULLABLE_CODE = 1;

Support::SqlDataTypeUtilities& TypeUtilities()
{
    return *Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance();
}
}  // namespace

// Gathers nothing itself; there are no rows to read until PassdownFilters, or InitMetadata
// directly, has run.
AOColumnsMetadataSource::AOColumnsMetadataSource(DSI::IStatement* in_statement,
                                                 const DSI::DSIMetadataRestrictions& in_restrictions,
                                                 AOClient* in_client,
                                                 const AOClient::ShouldContinue& in_shouldContinue)
    : AORecordMetadataSource(in_statement, in_restrictions, in_client, "AOColumnsMetadataSource",
                             in_shouldContinue)
{
    LogEntrance("AOColumnsMetadataSource");
}

AOColumnsMetadataSource::~AOColumnsMetadataSource() {}

// Filters are looked up by the column they restrict, so their order in the vector doesn't matter,
// and an argument without a filter arrives in InitMetadata as null. The lambda captures by
// reference and is therefore valid only during this call.
void AOColumnsMetadataSource::PassdownFilters(std::vector<DSI::DSIMetadataFilter*>& io_filters)
{
    LogEntrance("PassdownFilters");
    GatherUnlessCancelled(
        [&]()
        {
            InitMetadata(FindFilter(io_filters, DSI::DSI_TAG_TABLE_CAT),
                         FindFilter(io_filters, DSI::DSI_TAG_TABLE_SCHEM),
                         FindFilter(io_filters, DSI::DSI_TAG_TABLE_NAME),
                         FindFilter(io_filters, DSI::DSI_TAG_COLUMN_NAME), *m_client);
        });
}

// Walks catalogs, schemas, tables and columns from the outside in. Each level is filtered before
// the next is requested, so a rejected catalog, schema or table costs no further requests beneath
// it. The continue check and the timeout are handed to each request rather than applied once to
// the whole walk.
void AOColumnsMetadataSource::InitMetadata(const DSI::DSIMetadataFilter* in_catalogFilter,
                                           const DSI::DSIMetadataFilter* in_schemaFilter,
                                           const DSI::DSIMetadataFilter* in_tableFilter,
                                           const DSI::DSIMetadataFilter* in_columnFilter, AOClient& in_client)
{
    LogEntrance("InitMetadata");
    ForEachMatchingSchema(
        in_client, in_catalogFilter, in_schemaFilter, m_shouldContinue, m_queryTimeoutSeconds,
        [&](const AOCatalog& in_catalog, const std::string& in_schema)
        {
            for (const std::string& table :
                 in_client.GetTables(in_catalog, in_schema, m_shouldContinue, m_queryTimeoutSeconds))
            {
                // Tested before the columns are requested, because every table that passes costs
                // another call to the client.
                if (Passes(in_tableFilter, table))
                {
                    AddMatchingColumns(in_client, in_catalog, in_schema, table, in_columnFilter);
                }
            }
        });
    // Reached only when the walk completes; an exception from a request leaves the cursor as it
    // was.
    m_cursor = 0;
}

// Fetches all columns of one table into a local vector, then copies over the matching ones. The
// column filter isn't part of the request, so it narrows the rows but not the work.
void AOColumnsMetadataSource::AddMatchingColumns(AOClient& io_client, const AOCatalog& in_catalog,
                                                 const std::string& in_schema, const std::string& in_table,
                                                 const DSI::DSIMetadataFilter* in_columnFilter)
{
    Support::AutoVector<AOColumnMetadata> columns;
    io_client.GetColumnsMetadata(in_catalog, in_schema, in_table, columns, m_shouldContinue,
                                 m_queryTimeoutSeconds);
    for (AOColumnMetadata* column : columns)
    {
        if (Passes(in_columnFilter, ToUtf8(column->m_columnName)))
        {
            // The contents move into a new object for m_records, while the emptied original stays
            // with the local vector. Passing on the pointer itself would leave the same object in
            // both containers.
            m_records.TakeOwnership(new AOColumnMetadata(std::move(*column)));
        }
    }
}

// With a configured string length of 255, a character column of size -1 gives 255 and one of size
// 20 gives 20. A negative size of a non-character type comes back unchanged.
std::int32_t AOColumnsMetadataSource::CharacterLength() const
{
    // Types the driver reads as text without knowing a length (unknown type
    // names, every type under Unicode types) are as long as a string.
    if ((m_current->m_columnSize < 0) && TypeUtilities().IsAnyCharacterType(m_current->m_sqlType))
    {
        return m_client->GetSettings().m_stringColumnLength;
    }
    return m_current->m_columnSize;
}

// The offset and maximum size matter only to text columns, whose result comes from OutputText.
// Numbers and nulls are written whole and return false.
bool AOColumnsMetadataSource::GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                                          std::int64_t in_offset, std::int64_t in_maxSize)
{
    LogEntrance("GetMetadata");
    // Must come first: the cases below, OutputNumericColumn and CharacterLength all use m_current
    // without checking it.
    if (IsBeforeTheRows(io_data))
    {
        return false;
    }
    switch (in_tag)
    {
        case DSI::DSI_TAG_TABLE_CAT:
            return OutputText(m_current->m_catalogName, io_data, in_offset, in_maxSize);
        case DSI::DSI_TAG_TABLE_SCHEM:
            return OutputText(m_current->m_schemaName, io_data, in_offset, in_maxSize);
        case DSI::DSI_TAG_TABLE_NAME:
            return OutputText(m_current->m_tableName, io_data, in_offset, in_maxSize);
        case DSI::DSI_TAG_COLUMN_NAME:
            return OutputText(m_current->m_columnName, io_data, in_offset, in_maxSize);
        case DSI::DSI_TAG_TYPE_NAME:
            return OutputText(m_current->m_typeName, io_data, in_offset, in_maxSize);
        case DSI::DSI_TAG_REMARKS:
            return OutputText(m_current->m_remarks, io_data, in_offset, in_maxSize);
        case DSI::DSI_TAG_IS_NULLABLE:
            return OutputText(std::string(IS_NULLABLE_TEXT), io_data, in_offset, in_maxSize);
        case DSI::DSI_TAG_COLUMN_DEF:
            AOMetadataHelperUtilities::OutputNull(io_data);
            return false;
        default:
            // Any tag not listed above is taken for a numeric one, so a new text column needs its
            // own case here or it ends in the exception thrown there.
            OutputNumericColumn(in_tag, io_data);
            return false;
    }
}

// Derives each value from the current row's SQL type, together with its precision, scale and
// lengths. Relies on GetMetadata having checked that there is a current row.
void AOColumnsMetadataSource::OutputNumericColumn(DSI::DSIOutputMetadataColumnTag in_tag,
                                                  Support::SqlData* io_data)
{
    Support::SqlDataTypeUtilities& types = TypeUtilities();
    const std::int16_t sqlType = m_current->m_sqlType;
    const bool isInteger = types.IsIntegerType(sqlType);
    const bool isExact = types.IsExactNumericType(sqlType);
    const std::int16_t precision = m_current->m_decimalPrecision;
    const std::int32_t binaryLength = m_current->m_binaryColumnLength;
    switch (in_tag)
    {
        case DSI::DSI_TAG_DATA_TYPE:
            AOMetadataHelperUtilities::OutputNumber(io_data, sqlType);
            return;
        case DSI::DSI_TAG_COLUMN_SIZE:
            // The length goes through CharacterLength here and in both buffer length cases, so an
            // unknown size is replaced the same way in all three.
            AOMetadataHelperUtilities::OutputNumber(
                io_data, AOMetadataHelperUtilities::GetColumnSize(sqlType, precision, CharacterLength(),
                                                                  binaryLength));
            return;
        case DSI::DSI_TAG_BUFFER_LENGTH:
            AOMetadataHelperUtilities::OutputNumber(
                io_data, AOMetadataHelperUtilities::GetBufferLength(sqlType, precision, CharacterLength(),
                                                                    binaryLength));
            return;
        case DSI::DSI_TAG_DECIMAL_DIGITS:
            // Integers are tested first so that they report 0 whatever scale the record holds. A
            // decimal with scale 2 reports 2, a time type 3 fractional digits, and a string null.
            if (isInteger)
            {
                AOMetadataHelperUtilities::OutputNumber(io_data, 0);
            }
            else if (isExact)
            {
                AOMetadataHelperUtilities::OutputNumber(io_data, m_current->m_decimalScale);
            }
            else if (types.IsTimeType(sqlType))
            {
                AOMetadataHelperUtilities::OutputNumber(io_data, 3);
            }
            else
            {
                AOMetadataHelperUtilities::OutputNull(io_data);
            }
            return;
        case DSI::DSI_TAG_NUM_PREC_RADIX:
            // The radix tells the application how to read COLUMN_SIZE: 2 means bits, 10 means
            // decimal digits. It has to agree with what GetColumnSize returns for the same type.
            if (types.IsApproximateNumericType(sqlType))
            {
                AOMetadataHelperUtilities::OutputNumber(io_data, 2);
            }
            else if (isInteger || isExact)
            {
                AOMetadataHelperUtilities::OutputNumber(io_data, 10);
            }
            else
            {
                AOMetadataHelperUtilities::OutputNull(io_data);
            }
            return;
        case DSI::DSI_TAG_NULLABLE:
            AOMetadataHelperUtilities::OutputNumber(io_data, SQL_NULLABLE_CODE);
            return;
        case DSI::DSI_TAG_SQL_DATA_TYPE:
            // DATA_TYPE carries the concise type, this column the verbose one. In ODBC a timestamp
            // is 93 there and 9 here, with subcode 3 in SQL_DATETIME_SUB telling it from a date or
            // time.
            AOMetadataHelperUtilities::OutputNumber(io_data, types.GetVerboseTypeFromConciseType(sqlType));
            return;
        case DSI::DSI_TAG_SQL_DATETIME_SUB:
            // Only datetime and interval types have a subcode; for the others the verbose type
            // already says everything.
            if (types.IsDatetimeType(sqlType) || types.IsIntervalType(sqlType))
            {
                AOMetadataHelperUtilities::OutputNumber(io_data,
                                                        types.GetIntervalCodeFromConciseType(sqlType));
            }
            else
            {
                AOMetadataHelperUtilities::OutputNull(io_data);
            }
            return;
        case DSI::DSI_TAG_CHAR_OCTET_LENGTH:
            // The same calculation as BUFFER_LENGTH, so the two agree for character and binary
            // types; other types report null.
            if (types.IsCharacterOrBinaryType(sqlType))
            {
                AOMetadataHelperUtilities::OutputNumber(
                    io_data, AOMetadataHelperUtilities::GetBufferLength(sqlType, precision, CharacterLength(),
                                                                        binaryLength));
            }
            else
            {
                AOMetadataHelperUtilities::OutputNull(io_data);
            }
            return;
        case DSI::DSI_TAG_ORDINAL_POSITION:
            // Taken from the record, not counted from the rows, so columns dropped by the column
            // filter don't renumber those that remain.
            AOMetadataHelperUtilities::OutputNumber(io_data, m_current->m_ordinalPosition);
            return;
        case DSI::DSI_TAG_USER_DATA_TYPE:
            AOMetadataHelperUtilities::OutputNumber(
                io_data, AOTypeUtilities::GetUserDefinedDataType(m_current->m_typeName));
            return;
        // Each case above returns by itself; a new one without a return would run on into the next
        // case or this exception.
        default:
            ThrowBadColumn(in_tag);
    }
}
}  // namespace Divero
}  // namespace Orlek
