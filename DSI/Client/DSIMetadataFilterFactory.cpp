/*
 * Turns the positional arguments of a catalog function into a list of filters, each bound to one
 * output column. The public method picks the table's own method by table id; that method states
 * its rules as (argument, kind, column) triples, and MakeFilters works through them in order. The
 * filters themselves come from the connection's factory, so the kind chosen here decides only
 * which factory method is called. Type info goes its own way, because its single argument may mean
 * no filter at all. New filters are appended to the caller's list, which owns them from then on,
 * even when a later step throws.
 */
#include "DSI/Client/DSIMetadataFilterFactory.h"

#include "DSI/Client/CatalogFailures.h"
#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIOutputMetadataColumnTag.h"
#include "DSI/Client/IMetadataFilterFactory.h"
#include "DSI/IConnection.h"
#include "Support/OrlekAbort.h"

#include <initializer_list>

namespace Orlek
{
namespace DSI
{

namespace
{
// How an argument restricts its column when the metadata-id flag is off.
enum FilterKind
{
    // The value is matched without search patterns; the metadata-id flag turns this kind into an
    // identifier.
    ORDINARY,
    // Also becomes an identifier under the metadata-id flag, so its wildcards then no longer count
    // as a pattern.
    PATTERN,
    // Keeps its kind whatever the metadata-id flag says.
    VALUE_LIST,
    // Read as a 16-bit number, not as text, so the metadata-id flag has no bearing on it.
    SMALL_INT
};

// One rule: which argument restricts which output column, and how. The order of the fields
// matters, as the rules are written as plain braced lists.
struct ArgumentFilter
{
    // Position in the catalog function's argument list, from 0. Rules may skip positions: special
    // columns start at 1.
    std::size_t m_argument;
    FilterKind m_kind;
    DSIOutputMetadataColumnTag m_tag;
};

// Passed as the width flag of every text filter, since the arguments are read as wide strings.
const bool FILTERS_ARE_WIDE = true;

// Lets callers pass fewer arguments than the table has rules. With 2 arguments, index 1 gives the
// second one and index 2 the shared empty Variant. That one is static because a reference to it is
// returned.
const Support::Variant& ArgumentAt(const std::vector<Support::Variant>& in_arguments, std::size_t in_index)
{
    static const Support::Variant s_missing;
    return (in_index < in_arguments.size()) ? in_arguments[in_index] : s_missing;
}

// Takes ownership of the filter at once. If the list cannot grow, push_back throws and the filter
// is in no list, so it is deleted here before the exception goes on.
void AppendFilter(std::vector<DSIMetadataFilter*>& io_filters, DSIMetadataFilter* in_filter)
{
    ORLEK_ASSERT(nullptr != in_filter);
    try
    {
        io_filters.push_back(in_filter);
    }
    catch (...)
    {
        delete in_filter;
        throw;
    }
}

// Applies the rules of one catalog table. With the metadata-id flag every
// string argument is an identifier, except a value list, which stays one.
void MakeFilters(DSIMetadataTableID in_tableId, std::initializer_list<ArgumentFilter> in_rules,
                 const std::vector<Support::Variant>& in_arguments,
                 const Support::orlek_wstring& in_escapeChar,
                 const Support::orlek_wstring& in_identifierQuoteChar, bool in_isMetadataId,
                 std::vector<DSIMetadataFilter*>& io_filters, IConnection& in_connection)
{
    // The factory stays with the connection and is not deleted here. A data source can thus supply
    // its own filter kinds without a change to the rules.
    IMetadataFilterFactory* factory = in_connection.GetMetadataFilterFactory();
    ORLEK_ASSERT(nullptr != factory);
    for (const ArgumentFilter& rule : in_rules)
    {
        const Support::Variant& argument = ArgumentAt(in_arguments, rule.m_argument);
        if (SMALL_INT == rule.m_kind)
        {
            // A missing number makes no filter, whereas a missing text argument still makes one
            // from the empty Variant. Without this test the column would be restricted by whatever
            // number an empty Variant yields.
            if (rule.m_argument < in_arguments.size())
            {
                AppendFilter(io_filters,
                             factory->CreateSmallIntFilter(in_tableId, rule.m_tag, argument.GetInt16Value()));
            }
            // Skips the text path below, which would read the number as a string.
            continue;
        }
        const Support::orlek_wstring& text = argument.GetWStringValue();
        DSIMetadataFilter* filter = nullptr;
        // Must come before the metadata-id test; in the other order the flag would turn a value
        // list into a single identifier.
        if (VALUE_LIST == rule.m_kind)
        {
            filter = factory->CreateValueListFilter(text, in_escapeChar, in_identifierQuoteChar, in_tableId,
                                                    rule.m_tag, FILTERS_ARE_WIDE);
        }
        else if (in_isMetadataId)
        {
            filter = factory->CreateIdentifierFilter(text, in_escapeChar, in_identifierQuoteChar, in_tableId,
                                                     rule.m_tag, FILTERS_ARE_WIDE);
        }
        else if (PATTERN == rule.m_kind)
        {
            filter = factory->CreatePatternValueFilter(text, in_escapeChar, in_identifierQuoteChar,
                                                       in_tableId, rule.m_tag, FILTERS_ARE_WIDE);
        }
        else
        {
            filter = factory->CreateOrdinaryFilter(text, in_escapeChar, in_identifierQuoteChar, in_tableId,
                                                   rule.m_tag, FILTERS_ARE_WIDE);
        }
        AppendFilter(io_filters, filter);
    }
}
}  // namespace

// Appends to io_filters without clearing it. If a step throws, the filters already appended stay
// in the list for the caller to free.
void DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(
    const std::vector<Support::Variant>& in_arguments, DSIMetadataTableID in_tableId,
    const Support::orlek_wstring& in_escapeChar, const Support::orlek_wstring& in_identifierQuoteChar,
    bool in_isMetadataId, bool in_isODBCVersion3, std::vector<DSIMetadataFilter*>& io_filters,
    IConnection& in_connection)
{
    const std::vector<Support::Variant>& args = in_arguments;
    const Support::orlek_wstring& esc = in_escapeChar;
    const Support::orlek_wstring& quote = in_identifierQuoteChar;
    const bool id = in_isMetadataId;
    switch (static_cast<std::uint32_t>(in_tableId))
    {
        case DSI_TABLES_METADATA:
            MakeFiltersForTablesMetadata(args, esc, quote, id, in_isODBCVersion3, io_filters, in_connection);
            return;
        case DSI_CATALOGONLY_METADATA:
            MakeFiltersForCatalogOnlyMetadata(args, esc, quote, id, io_filters, in_connection);
            return;
        // These tables take no filters, so the list is left as it came and any arguments are
        // ignored here.
        case DSI_SCHEMAONLY_METADATA:
        case DSI_TABLETYPEONLY_METADATA:
            return;
        case DSI_TABLE_PRIVILEGES_METADATA:
            MakeFiltersForTablePrivilegesMetadata(args, esc, quote, id, io_filters, in_connection);
            return;
        // Both tables share the rules of DSI_COLUMNS_METADATA, and that is also the id the factory
        // is given for either.
        case DSI_COLUMNS_METADATA:
        case DSI_PSEUDO_COLUMNS_JDBC41_METADATA:
            MakeFiltersForColumnsMetadata(args, esc, quote, id, io_filters, in_connection);
            return;
        case DSI_COLUMN_PRIVILEGES_METADATA:
            MakeFiltersForColumnPrivilegesMetadata(args, esc, quote, id, io_filters, in_connection);
            return;
        case DSI_FOREIGN_KEYS_METADATA:
            MakeFiltersForForeignKeysMetadata(args, esc, quote, id, io_filters, in_connection);
            return;
        case DSI_PRIMARY_KEYS_METADATA:
            MakeFiltersForPrimaryKeysMetadata(args, esc, quote, id, io_filters, in_connection);
            return;
        case DSI_SPECIAL_COLUMNS_METADATA:
            MakeFiltersForSpecialColumnsMetadata(args, esc, quote, id, io_filters, in_connection);
            return;
        case DSI_STATISTICS_METADATA:
            MakeFiltersForStatisticsMetadata(args, esc, quote, id, io_filters, in_connection);
            return;
        // Functions are filtered by the rules for procedures, so their name argument is bound to
        // DSI_TAG_PROCEDURE_NAME.
        case DSI_PROCEDURES_METADATA:
        case DSI_FUNCTIONS_JDBC4_METADATA:
            MakeFiltersForProceduresMetadata(args, esc, quote, id, io_filters, in_connection);
            return;
        case DSI_PROCEDURE_COLUMNS_METADATA:
        case DSI_FUNCTION_COLUMNS_JDBC4_METADATA:
            MakeFiltersForProcedureColumnsMetadata(args, esc, quote, id, io_filters, in_connection);
            return;
        // Gets neither the special characters nor the flag, as its one argument is a number.
        case DSI_TYPE_INFO_METADATA:
            MakeFiltersForTypeInfoMetadata(args, io_filters, in_connection);
            return;
        case DSI_CATALOGSCHEMAONLY_METADATA:
            MakeFiltersForCatalogSchemaOnlyMetadata(args, esc, quote, id, io_filters, in_connection);
            return;
        // An id without a case is an error, not an unfiltered result; a new catalog table needs a
        // case here.
        default:
            ThrowInvalidMetadataTableID(in_tableId);
    }
}

// The one table whose rules depend on the ODBC version. With four arguments, version 3 and the
// metadata-id flag off, the result is three pattern filters and a value list; with the flag on,
// three identifier filters and the same value list, whichever the version.
void DSIMetadataFilterFactory::MakeFiltersForTablesMetadata(
    const std::vector<Support::Variant>& in_arguments, const Support::orlek_wstring& in_escapeChar,
    const Support::orlek_wstring& in_identifierQuoteChar, bool in_isMetadataId, bool in_isODBCVersion3,
    std::vector<DSIMetadataFilter*>& io_filters, IConnection& in_connection)
{
    // Under ODBC 2 the catalog of SQLTables is not a search pattern.
    MakeFilters(DSI_TABLES_METADATA,
                {{0, in_isODBCVersion3 ? PATTERN : ORDINARY, DSI_TAG_TABLE_CAT},
                 {1, PATTERN, DSI_TAG_TABLE_SCHEM},
                 {2, PATTERN, DSI_TAG_TABLE_NAME},
                 {3, VALUE_LIST, DSI_TAG_TABLE_TYPE}},
                in_arguments, in_escapeChar, in_identifierQuoteChar, in_isMetadataId, io_filters,
                in_connection);
}

// Defines one member function that hands its rules to MakeFilters. The rules have to be variadic:
// the preprocessor does not treat braces as grouping, so {0, PATTERN, DSI_TAG_TABLE_CAT} reaches
// it as three macro arguments, and __VA_ARGS__ puts them back together with their commas.
#define ORLEK_DSI_DEFINE_MAKE_FILTERS(name, tableId, ...)                                               \
    void DSIMetadataFilterFactory::name(                                                                \
        const std::vector<Support::Variant>& in_arguments, const Support::orlek_wstring& in_escapeChar, \
        const Support::orlek_wstring& in_identifierQuoteChar, bool in_isMetadataId,                     \
        std::vector<DSIMetadataFilter*>& io_filters, IConnection& in_connection)                        \
    {                                                                                                   \
        MakeFilters(tableId, {__VA_ARGS__}, in_arguments, in_escapeChar, in_identifierQuoteChar,        \
                    in_isMetadataId, io_filters, in_connection);                                        \
    }

// Expands to a call with a single rule: argument 0 becomes a pattern filter on DSI_TAG_TABLE_CAT,
// or an identifier filter when the metadata-id flag is set.
ORLEK_DSI_DEFINE_MAKE_FILTERS(MakeFiltersForCatalogOnlyMetadata, DSI_CATALOGONLY_METADATA,
                              {0, PATTERN, DSI_TAG_TABLE_CAT})

ORLEK_DSI_DEFINE_MAKE_FILTERS(MakeFiltersForTablePrivilegesMetadata, DSI_TABLE_PRIVILEGES_METADATA,
                              {0, ORDINARY, DSI_TAG_TABLE_CAT}, {1, PATTERN, DSI_TAG_TABLE_SCHEM},
                              {2, PATTERN, DSI_TAG_TABLE_NAME})

ORLEK_DSI_DEFINE_MAKE_FILTERS(MakeFiltersForColumnsMetadata, DSI_COLUMNS_METADATA,
                              {0, ORDINARY, DSI_TAG_TABLE_CAT}, {1, PATTERN, DSI_TAG_TABLE_SCHEM},
                              {2, PATTERN, DSI_TAG_TABLE_NAME}, {3, PATTERN, DSI_TAG_COLUMN_NAME})

ORLEK_DSI_DEFINE_MAKE_FILTERS(MakeFiltersForColumnPrivilegesMetadata, DSI_COLUMN_PRIVILEGES_METADATA,
                              {0, ORDINARY, DSI_TAG_TABLE_CAT}, {1, ORDINARY, DSI_TAG_TABLE_SCHEM},
                              {2, ORDINARY, DSI_TAG_TABLE_NAME}, {3, PATTERN, DSI_TAG_COLUMN_NAME})

ORLEK_DSI_DEFINE_MAKE_FILTERS(MakeFiltersForForeignKeysMetadata, DSI_FOREIGN_KEYS_METADATA,
                              {0, ORDINARY, DSI_TAG_PKTABLE_CAT}, {1, ORDINARY, DSI_TAG_PKTABLE_SCHEM},
                              {2, ORDINARY, DSI_TAG_PKTABLE_NAME}, {3, ORDINARY, DSI_TAG_FKTABLE_CAT},
                              {4, ORDINARY, DSI_TAG_FKTABLE_SCHEM}, {5, ORDINARY, DSI_TAG_FKTABLE_NAME})

ORLEK_DSI_DEFINE_MAKE_FILTERS(MakeFiltersForPrimaryKeysMetadata, DSI_PRIMARY_KEYS_METADATA,
                              {0, ORDINARY, DSI_TAG_PKTABLE_CAT}, {1, ORDINARY, DSI_TAG_PKTABLE_SCHEM},
                              {2, ORDINARY, DSI_TAG_PKTABLE_NAME})

// The identifier type (0) and the nullable option (5) go to the data source
// through the restrictions.
ORLEK_DSI_DEFINE_MAKE_FILTERS(MakeFiltersForSpecialColumnsMetadata, DSI_SPECIAL_COLUMNS_METADATA,
                              {1, ORDINARY, DSI_TAG_TABLE_CAT}, {2, ORDINARY, DSI_TAG_TABLE_SCHEM},
                              {3, ORDINARY, DSI_TAG_TABLE_NAME}, {4, SMALL_INT, DSI_TAG_SCOPE})

// The unique (3) and accuracy (4) options go to the data source through the
// restrictions.
ORLEK_DSI_DEFINE_MAKE_FILTERS(MakeFiltersForStatisticsMetadata, DSI_STATISTICS_METADATA,
                              {0, ORDINARY, DSI_TAG_TABLE_CAT}, {1, ORDINARY, DSI_TAG_TABLE_SCHEM},
                              {2, ORDINARY, DSI_TAG_TABLE_NAME})

ORLEK_DSI_DEFINE_MAKE_FILTERS(MakeFiltersForProceduresMetadata, DSI_PROCEDURES_METADATA,
                              {0, ORDINARY, DSI_TAG_TABLE_CAT}, {1, PATTERN, DSI_TAG_TABLE_SCHEM},
                              {2, PATTERN, DSI_TAG_PROCEDURE_NAME})

ORLEK_DSI_DEFINE_MAKE_FILTERS(MakeFiltersForProcedureColumnsMetadata, DSI_PROCEDURE_COLUMNS_METADATA,
                              {0, ORDINARY, DSI_TAG_TABLE_CAT}, {1, PATTERN, DSI_TAG_TABLE_SCHEM},
                              {2, PATTERN, DSI_TAG_PROCEDURE_NAME}, {3, PATTERN, DSI_TAG_COLUMN_NAME})

ORLEK_DSI_DEFINE_MAKE_FILTERS(MakeFiltersForCatalogSchemaOnlyMetadata, DSI_CATALOGSCHEMAONLY_METADATA,
                              {0, PATTERN, DSI_TAG_TABLE_CAT}, {1, PATTERN, DSI_TAG_TABLE_SCHEM})

#undef ORLEK_DSI_DEFINE_MAKE_FILTERS

void DSIMetadataFilterFactory::MakeFiltersForTypeInfoMetadata(
    const std::vector<Support::Variant>& in_arguments, std::vector<DSIMetadataFilter*>& io_filters,
    IConnection& in_connection)
{
    // The value 0 asks for all types and restricts nothing.
    if (in_arguments.empty())
    {
        // No argument is treated like 0: the list stays as it is and every type passes.
        return;
    }
    const std::int16_t dataType = in_arguments[0].GetInt16Value();
    // A filter for 0 would compare each row's type code with 0 instead of letting all rows
    // through, so none is made.
    if (0 == dataType)
    {
        return;
    }
    // Fetched only now, as the two early returns need no factory.
    IMetadataFilterFactory* factory = in_connection.GetMetadataFilterFactory();
    ORLEK_ASSERT(nullptr != factory);
    // Any other value gives exactly one filter: an argument of 4, for example, restricts
    // DSI_TAG_DATA_TYPE to 4. AppendFilter frees the filter if it cannot be stored.
    AppendFilter(io_filters,
                 factory->CreateSmallIntFilter(DSI_TYPE_INFO_METADATA, DSI_TAG_DATA_TYPE, dataType));
}

}  // namespace DSI
}  // namespace Orlek
