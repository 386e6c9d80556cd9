// The argument checks of the catalog functions and the filter a null catalog argument stands for.
#pragma once

#include "DSI/Client/DSIMetadataTableID.h"
#include "ODBC/CatalogFunctions/CatalogFunctionId.h"
#include "Support/Variant.h"
#include "Support/orlek_wstring.h"

#include <vector>

namespace Orlek
{
namespace ODBC
{

class Statement;

class CatalogFunctionUtilities
{
public:
    // Null-pointer and name-length checks; the first failure throws.
    static void ValidateParametersForCatalogFunction(Statement* in_statement, CatalogFunctionId in_id,
                                                     const std::vector<Support::Variant>& in_parameters,
                                                     bool in_isMetadataId);
    // Catalogs and schemas given where the data source has none, and bookmarks.
    static void CheckOptionalFeaturesSupportedForCatalogFunction(Statement* in_statement, CatalogFunctionId in_id,
                                                                 const std::vector<Support::Variant>& in_parameters);
    // The current catalog, its pattern characters escaped for a pattern argument.
    static Support::orlek_wstring GetFilterForNullCatalog(DSI::DSIMetadataTableID in_tableId, Statement& in_statement,
                                                          bool in_isPatternValue);
};

// The single checks, each on one argument.
void CheckInvalidUseOfNullPointerForCatalogName(Statement* in_statement, const Support::Variant& in_catalog,
                                                bool in_isMetadataId);
void CheckInvalidUseOfNullPointerForSchemaName(Statement* in_statement, const Support::Variant& in_schema,
                                               bool in_isMetadataId);
void CheckInvalidUseOfNullPointerForTableName(const Support::Variant& in_table);
void CheckInvalidUseOfNullPointerForColumnName(const Support::Variant& in_column, bool in_flag);
void CheckInvalidUseOfNullPointerForProcedureName(const Support::Variant& in_procedure, bool in_flag);
void CheckInvalidUseOfNullPointerForTableNames(const Support::Variant& in_table, const Support::Variant& in_otherTable);
void CheckInvalidCatalogNameLength(Statement* in_statement, const Support::Variant& in_catalog);
void CheckInvalidSchemaNameLength(Statement* in_statement, const Support::Variant& in_schema);
void CheckInvalidProcedureNameLength(Statement* in_statement, const Support::Variant& in_procedure);
void CheckInvalidColumnNameLength(Statement* in_statement, const Support::Variant& in_column);
void CheckInvalidTableNameLength(Statement* in_statement, const Support::Variant& in_table, CatalogFunctionId in_id,
                                 bool in_isMetadataId);
// The length a search pattern matches: escapes and "%" do not count.
std::int32_t GetActualLength(const Support::orlek_wstring& in_pattern, const Support::orlek_wstring& in_escape);
// The search pattern that matches exactly in_name: every escape text, "%" and "_" preceded by the escape.
Support::orlek_wstring EscapeSearchPattern(const Support::orlek_wstring& in_name,
                                           const Support::orlek_wstring& in_escape);
void CheckCatalogSpecifiedButNotSupported(Statement* in_statement, const Support::Variant& in_catalog);
void CheckSchemaSpecifiedButNotSupported(Statement* in_statement, const Support::Variant& in_schema);
void CheckBookmarksNotSupportedForCursorType(Statement* in_statement);

}  // namespace ODBC
}  // namespace Orlek
