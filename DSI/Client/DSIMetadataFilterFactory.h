/*
 * Declares one public entry point that takes a catalog function's arguments together with a table
 * ID, and private builders for the different argument lists. The builders return nothing: they
 * append to one shared list, so its order is the order in which the filters are made. The escape
 * and quote characters and the metadata-ID flag go to every builder except the one for type
 * information. The class holds no state and can't be instantiated.
 */
#pragma once

#include "DSI/Client/DSIMetadataTableID.h"
#include "Support/Variant.h"
#include "Support/orlek_wstring.h"

#include <vector>

namespace Orlek
{
namespace DSI
{

// Forward declarations are enough because this header uses both classes only through pointers and
// references; code that deletes a filter needs the full class.
class DSIMetadataFilter;
class IConnection;

// Turns the arguments of a catalog function into its filters, one per
// restricting argument, in argument order, through the connection's filter
// factory.
class DSIMetadataFilterFactory
{
public:
    // Appends to io_filters, which owns what it receives; filters appended
    // before a failure stay there for the caller to delete.
    static void PopulateDSIMetadataFilterList(const std::vector<Support::Variant>& in_arguments,
                                              DSIMetadataTableID in_tableId,
                                              const Support::orlek_wstring& in_escapeChar,
                                              const Support::orlek_wstring& in_identifierQuoteChar,
                                              bool in_isMetadataId, bool in_isODBCVersion3,
                                              std::vector<DSIMetadataFilter*>& io_filters,
                                              IConnection& in_connection);

private:
    DSIMetadataFilterFactory() = delete;

    // Takes the ODBC version as well, which the other builders don't receive, so it is written out
    // instead of using the macro below.
    static void MakeFiltersForTablesMetadata(const std::vector<Support::Variant>& in_arguments,
                                             const Support::orlek_wstring& in_escapeChar,
                                             const Support::orlek_wstring& in_identifierQuoteChar,
                                             bool in_isMetadataId, bool in_isODBCVersion3,
                                             std::vector<DSIMetadataFilter*>& io_filters,
                                             IConnection& in_connection);

// Gives the builders below one common signature, so a parameter changed here changes for all of
// them, and their definitions must follow.
#define ORLEK_DSI_DECLARE_MAKE_FILTERS(name)                                                     \
    static void name(const std::vector<Support::Variant>& in_arguments,                          \
                     const Support::orlek_wstring& in_escapeChar,                                \
                     const Support::orlek_wstring& in_identifierQuoteChar, bool in_isMetadataId, \
                     std::vector<DSIMetadataFilter*>& io_filters, IConnection& in_connection)

    ORLEK_DSI_DECLARE_MAKE_FILTERS(MakeFiltersForCatalogOnlyMetadata);
    ORLEK_DSI_DECLARE_MAKE_FILTERS(MakeFiltersForTablePrivilegesMetadata);
    ORLEK_DSI_DECLARE_MAKE_FILTERS(MakeFiltersForColumnsMetadata);
    ORLEK_DSI_DECLARE_MAKE_FILTERS(MakeFiltersForColumnPrivilegesMetadata);
    ORLEK_DSI_DECLARE_MAKE_FILTERS(MakeFiltersForForeignKeysMetadata);
    ORLEK_DSI_DECLARE_MAKE_FILTERS(MakeFiltersForPrimaryKeysMetadata);
    ORLEK_DSI_DECLARE_MAKE_FILTERS(MakeFiltersForSpecialColumnsMetadata);
    ORLEK_DSI_DECLARE_MAKE_FILTERS(MakeFiltersForStatisticsMetadata);
    ORLEK_DSI_DECLARE_MAKE_FILTERS(MakeFiltersForProceduresMetadata);
    ORLEK_DSI_DECLARE_MAKE_FILTERS(MakeFiltersForProcedureColumnsMetadata);
    ORLEK_DSI_DECLARE_MAKE_FILTERS(MakeFiltersForCatalogSchemaOnlyMetadata);
#undef ORLEK_DSI_DECLARE_MAKE_FILTERS

    // Needs no escape character, quote character or metadata-ID flag.
    static void MakeFiltersForTypeInfoMetadata(const std::vector<Support::Variant>& in_arguments,
                                               std::vector<DSIMetadataFilter*>& io_filters,
                                               IConnection& in_connection);
};

}  // namespace DSI
}  // namespace Orlek
