/*
 * Builds the results of catalog functions. MakeNewMetadataResult turns the caller's restrictions
 * into filters, derives from these the restrictions for the data source, asks for a metadata
 * source, lists the output columns and joins them all in one filtered result. For an OLE DB client
 * that result may then be wrapped in an adapter giving it the schema rowset shape. The client API
 * and ODBC version are read once, in the constructor, while the row filtering setting is read from
 * the driver at each use. Ownership moves from stage to stage, so the order of the steps matters.
 */
#include "DSI/Client/DSIDataEngine.h"

#include "DSI/Client/CatalogFailures.h"
#include "DSI/Client/DSIEmptyMetadataSource.h"
#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIMetadataFilterFactory.h"
#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/DSIOutputMetadataColumn.h"
#include "DSI/Client/DSIOutputMetadataColumnFactory.h"
#include "DSI/Client/FilteredMetadataResult.h"
#include "DSI/Client/OLEDB/ProviderTypesResultAdapter.h"
#include "DSI/Client/OLEDB/SchemaRowsetAdapters.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "DSI/IStatement.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

namespace
{
// The client API of OLE DB applications; the ODBC layer uses 0.
const std::int32_t OLE_DB_CLIENT_API = 3;

// The schema-rowset adapter of a catalog table, or none for a table OLE DB takes as it is.
SchemaResultAdapter* MakeSchemaResultAdapter(DSIMetadataTableID in_tableId,
                                             const std::vector<Support::Variant>& in_arguments)
{
    // The caller owns the adapter, which has no result yet; AdaptResultForAPI supplies it. Only
    // the type information adapter looks at the arguments.
    switch (in_tableId)
    {
        case DSI_TABLE_PRIVILEGES_METADATA:
            return new TablePrivilegesResultAdapter();
        case DSI_COLUMNS_METADATA:
            return new ColumnsSchemaResultAdapter();
        case DSI_COLUMN_PRIVILEGES_METADATA:
            return new ColumnPrivilegesResultAdapter();
        case DSI_FOREIGN_KEYS_METADATA:
            return new ForeignKeysResultAdapter();
        case DSI_PRIMARY_KEYS_METADATA:
            return new PrimaryKeysResultAdapter();
        case DSI_PROCEDURES_METADATA:
            return new ProceduresResultAdapter();
        case DSI_PROCEDURE_COLUMNS_METADATA:
            return new ProcedureColumnsResultAdapter();
        case DSI_TYPE_INFO_METADATA:
        {
            // The size test guards the index, and a null variant counts as not given. An empty
            // list yields (false, 0, false, false), while a list holding just 93 yields (true, 93,
            // false, false).
            const bool hasType = (0 < in_arguments.size()) && (Support::VARIANT_NULL != in_arguments[0].GetValueType());
            const bool hasBestMatch = (1 < in_arguments.size()) && (Support::VARIANT_NULL != in_arguments[1].GetValueType());
            return new ProviderTypesResultAdapter(hasType, hasType ? in_arguments[0].GetUInt16Value() : 0,
                                                  hasBestMatch, hasBestMatch && in_arguments[1].GetBoolValue());
        }
        default:
            return nullptr;
    }
}
const std::int32_t ODBC_VERSION_2 = 2;

// Widens an integer attribute of any of the listed widths to 64 bits. A missing attribute, or one
// of another type such as a string, gives the default instead of an error, so callers choose a
// default that is a sensible setting.
std::int64_t ReadInteger(const Support::AttributeValue& in_value, std::int64_t in_default)
{
    if (nullptr == in_value)
    {
        return in_default;
    }
    switch (in_value->GetType())
    {
        case Support::ATTR_INT16:
            return in_value->GetInt16Value();
        case Support::ATTR_UINT16:
            return in_value->GetUInt16Value();
        case Support::ATTR_INT32:
            return in_value->GetInt32Value();
        case Support::ATTR_UINT32:
            return in_value->GetUInt32Value();
        case Support::ATTR_INT_NATIVE:
            return in_value->GetIntNativeValue();
        case Support::ATTR_UINT_NATIVE:
            // An unsigned value above the signed 64-bit maximum would come out negative here.
            return static_cast<std::int64_t>(in_value->GetUIntNativeValue());
        default:
            return in_default;
    }
}

// Walks from statement to connection to environment, asserting each link before the next one is
// followed.
IEnvironment* GetEnvironment(IStatement* in_statement)
{
    ORLEK_ASSERT(nullptr != in_statement);
    IConnection* connection = in_statement->GetParentConnection();
    ORLEK_ASSERT(nullptr != connection);
    IEnvironment* environment = connection->GetParentEnvironment();
    ORLEK_ASSERT(nullptr != environment);
    return environment;
}

// SQLGetTypeInfo's date, time and timestamp codes under ODBC 2 and ODBC 3.
std::int16_t MapDateTimeTypeCode(std::int16_t in_type, bool in_isODBCVersion3)
{
    // The two tables are parallel: the same index means the same type in both. Under ODBC 3 a 9
    // becomes 91, and under ODBC 2 a 92 becomes 10.
    static const std::int16_t s_odbc2Codes[] = {9, 10, 11};
    static const std::int16_t s_odbc3Codes[] = {91, 92, 93};
    for (std::size_t i = 0; i < 3; ++i)
    {
        if (in_isODBCVersion3 && s_odbc2Codes[i] == in_type)
        {
            return s_odbc3Codes[i];
        }
        if (!in_isODBCVersion3 && s_odbc3Codes[i] == in_type)
        {
            return s_odbc2Codes[i];
        }
    }
    // Codes already in the right version, and all codes outside the tables, pass unchanged.
    return in_type;
}
}  // namespace

// The null test on the statement is needed in the initializer list because that runs before the
// body, where GetEnvironment asserts that the statement is not null.
DSIDataEngine::DSIDataEngine(IStatement* in_statement)
    : m_statement(in_statement),
      m_isDirectExecute(false),
      m_clientApi(0),
      m_isODBCVersion3(true),
      m_catalogFunctionHelper(nullptr == in_statement ? nullptr : in_statement->GetParentConnection())
{
    IEnvironment* environment = GetEnvironment(m_statement);
    m_clientApi = static_cast<std::int32_t>(ReadInteger(environment->GetProperty(DSI_ENV_API), 0));
    // Only an explicit 2 selects ODBC 2 behaviour; a missing, unreadable or other value counts as
    // version 3.
    m_isODBCVersion3 = ODBC_VERSION_2 != ReadInteger(environment->GetProperty(DSI_ENV_ODBC_VERSION), 3);
}

DSIDataEngine::~DSIDataEngine() {}

Support::ILogger* DSIDataEngine::GetLog()
{
    return m_statement->GetLog();
}

void DSIDataEngine::SetDirectExecute()
{
    // Nothing in this class's methods here turns the flag off again.
    m_isDirectExecute = true;
}

bool DSIDataEngine::IsODBCVersion3() const
{
    return m_isODBCVersion3;
}

const DSIDataEngine::CatalogFunctionHelper& DSIDataEngine::GetCatalogFunctionHelper() const
{
    return m_catalogFunctionHelper;
}

bool DSIDataEngine::IsDSIFilteringRows() const
{
    IDriver* driver = GetEnvironment(m_statement)->GetParentDriver();
    ORLEK_ASSERT(nullptr != driver);
    // Filtering is on when the property is missing, because the default is also 1. Any integer
    // other than 1 turns it off.
    return 1 == ReadInteger(driver->GetProperty(DSI_DRIVER_FILTER_CATALOG_ROWS), 1);
}

// The returned result belongs to the caller. On failure everything built so far is released and
// the exception goes on to the caller.
IResult* DSIDataEngine::MakeNewMetadataResult(DSIMetadataTableID in_tableId,
                                              const std::vector<Support::Variant>& in_restrictions,
                                              const Support::orlek_wstring& in_escapeChar,
                                              const Support::orlek_wstring& in_identifierQuoteChar,
                                              bool in_filterAsIdentifier)
{
    // Without identifier filtering this is 0, so an OLE DB client gets neither the replaced type
    // arguments nor an adapter. The output columns below still follow m_clientApi itself.
    const std::int32_t adaptationApi = in_filterAsIdentifier ? m_clientApi : 0;
    const std::vector<Support::Variant> arguments =
        (DSI_TYPE_INFO_METADATA == in_tableId) ? MapTypeValuesIfNecessary(in_restrictions, adaptationApi)
                                               : in_restrictions;
    // Declared outside the try block so that the handler can reach whatever was added before a
    // failure.
    std::vector<DSIMetadataFilter*> filters;
    std::vector<DSIOutputMetadataColumn*> columns;
    try
    {
        IConnection* connection = m_statement->GetParentConnection();
        ORLEK_ASSERT(nullptr != connection);
        // Uses the mapped arguments, so type codes are already those of the ODBC version in use.
        DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(arguments, in_tableId, in_escapeChar,
                                                                in_identifierQuoteChar, in_filterAsIdentifier,
                                                                m_isODBCVersion3, filters, *connection);

        DSIMetadataRestrictions restrictions;
        {
            // The restrictions must be complete before the source is created, since they tell it
            // which rows are wanted. The generator also learns whether rows will be filtered on
            // this side.
            DSIMetadataRestrictionGenerator generator(restrictions, IsDSIFilteringRows());
            generator.PopulateDSIInputFilterMap(in_tableId, arguments, filters);
        }

        // Owned here until the result takes it, so that no failure loses it.
        Support::AutoPtr<DSIMetadataSource> source(MakeNewMetadataTable(
            in_tableId, restrictions, filters, in_escapeChar, in_identifierQuoteChar, in_filterAsIdentifier));

        // The source is only lent here, and may be null when the data source has nothing for this
        // table.
        DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
            m_statement, in_tableId, OLE_DB_CLIENT_API == m_clientApi, IsODBCVersion3(), columns,
            GetCatalogFunctionHelper(), source.Get());

        // The callee takes over the detached source at once. The two vectors go by reference:
        // whoever takes their pointers must also empty them, or the handler below would delete
        // them a second time if the adapting step throws.
        IResult* result =
            GetMetadataResultImplementation(in_tableId, restrictions, source.Detach(), columns, filters);
        // Passes the original restrictions, not the mapped arguments. For type information under
        // OLE DB the mapped list is a lone 0, while the adapter needs the requested type and
        // best-match flag.
        return AdaptResultForAPI(static_cast<std::uint32_t>(adaptationApi), in_tableId, in_restrictions,
                                 result);
    }
    catch (...)
    {
        Support::ILogger* log = m_statement->GetLog();
        if (nullptr != log)
        {
            Support::ErrorException::LogCurrentException(log, "Orlek::DSI", "DSIDataEngine",
                                                         "MakeNewMetadataResult");
        }
        ORLEK_TRACE(1, "%s", "Building a catalog result failed");
        // Deletes only what the vectors still hold; after a completed hand-over they have to be
        // empty.
        for (DSIMetadataFilter* filter : filters)
        {
            delete filter;
        }
        for (DSIOutputMetadataColumn* column : columns)
        {
            delete column;
        }
        // Rethrows the same exception object, so its type and diagnostics are kept.
        throw;
    }
}

// The overload that MakeNewMetadataResult calls. It drops the filter list and forwards the rest,
// so an engine with no use for the filters need only supply the shorter form.
DSIMetadataSource* DSIDataEngine::MakeNewMetadataTable(DSIMetadataTableID in_tableId,
                                                       const DSIMetadataRestrictions& in_restrictions,
                                                       std::vector<DSIMetadataFilter*>&,
                                                       const Support::orlek_wstring& in_escapeChar,
                                                       const Support::orlek_wstring& in_identifierQuoteChar,
                                                       bool in_filterAsIdentifier)
{
    return MakeNewMetadataTable(in_tableId, in_restrictions, in_escapeChar, in_identifierQuoteChar,
                                in_filterAsIdentifier);
}

DSIMetadataSource* DSIDataEngine::MakeNewMetadataTable(DSIMetadataTableID, const DSIMetadataRestrictions&,
                                                       const Support::orlek_wstring&,
                                                       const Support::orlek_wstring&, bool)
{
    // There is no value to return, so an engine that reaches this point stops here; one that
    // serves catalog functions must supply one of the two overloads.
    orlek_abort(__func__, __FILE__, __LINE__, "%s", "Not implemented!");
}

IResult* DSIDataEngine::GetMetadataResultImplementation(DSIMetadataTableID in_tableId,
                                                        const DSIMetadataRestrictions& in_restrictions,
                                                        DSIMetadataSource* in_source,
                                                        std::vector<DSIOutputMetadataColumn*>& io_columns,
                                                        std::vector<DSIMetadataFilter*>& io_filters)
{
    // Takes ownership before anything can throw, so the source is deleted on each failing path.
    Support::AutoPtr<DSIMetadataSource> source(in_source);
    // Row filtering is passed as true here whatever the driver property says. The table ID is not
    // checked on this path.
    if (source.IsNull())
    {
        // The data source has no rows for this table: its columns, no rows.
        return new FilteredMetadataResult(new DSIEmptyMetadataSource(in_restrictions), io_columns, io_filters,
                                          m_statement->GetLog(), true);
    }
    // The cast to unsigned makes a negative ID very large, so one comparison rejects both ends of
    // the range.
    if (static_cast<std::uint32_t>(in_tableId) > DSI_MAX_METADATA_TABLE_ID)
    {
        ThrowInvalidMetadataTableID(in_tableId);
    }
    // Read before the source is detached: if reading the property throws, the source is still
    // owned here.
    const bool filterRows = IsDSIFilteringRows();
    return new FilteredMetadataResult(source.Detach(), io_columns, io_filters, m_statement->GetLog(),
                                      filterRows);
}

std::vector<Support::Variant> DSIDataEngine::MapTypeValuesIfNecessary(
    const std::vector<Support::Variant>& in_arguments, std::int32_t in_clientApi) const
{
    std::vector<Support::Variant> mapped;
    if (OLE_DB_CLIENT_API == in_clientApi)
    {
        // An OLE DB request is replaced by the single code 0, even if the argument list was empty.
        // The requested type is applied later by the adapter, which gets the original arguments.
        mapped.push_back(Support::Variant(static_cast<std::int16_t>(0)));
        return mapped;
    }
    for (std::vector<Support::Variant>::const_iterator itr = in_arguments.begin(); itr != in_arguments.end();
         ++itr)
    {
        // Outside OLE DB each argument has to be a 16-bit signed integer. A null variant also
        // fails this test and aborts, while an empty list skips the loop and stays empty.
        if (Support::VARIANT_INT16 != (*itr).GetValueType())
        {
            orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                        "Variant::TYPE_INT16 == (*itr).GetValueType()");
        }
        mapped.push_back(Support::Variant(MapDateTimeTypeCode(itr->GetInt16Value(), IsODBCVersion3())));
    }
    return mapped;
}

IResult* DSIDataEngine::AdaptResultForAPI(std::uint32_t in_clientApi, DSIMetadataTableID in_tableId,
                                          const std::vector<Support::Variant>& in_arguments, IResult* in_result)
{
    // The adapter owns the result from here on, also when taking it fails.
    Support::AutoPtr<IResult> result(in_result);
    // For any other API the result goes back untouched, and ownership returns to the caller.
    if (static_cast<std::uint32_t>(OLE_DB_CLIENT_API) != in_clientApi)
    {
        return result.Detach();
    }
    // If creating the adapter throws, the local still owns the result and deletes it.
    Support::AutoPtr<SchemaResultAdapter> adapter(MakeSchemaResultAdapter(in_tableId, in_arguments));
    if (adapter.IsNull())
    {
        return result.Detach();
    }
    // The adapter gets the result before it is itself detached, so if TakeResult throws, the
    // adapter is deleted by its own local.
    adapter->TakeResult(std::move(result));
    return adapter.Detach();
}

}  // namespace DSI
}  // namespace Orlek
