/*
 * Describes the result columns of catalog functions as objects collected in a vector that the
 * caller passes in. A caller asks for a whole result by table id; each list method fixes the
 * column order of one table, and CreateDSIMetadataColumn turns one tag from such a list into a
 * column. The client API and ODBC version flags travel along that path, because the same tag can
 * need another name or type for another client. The class declares no data, so everything a call
 * works with arrives through its arguments.
 */
#pragma once

#include "DSI/Client/DSIDataEngine.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/DSIOutputMetadataColumnTag.h"
#include "Support/AutoPtr.h"

#include <vector>

namespace Orlek
{
namespace DSI
{

// Only pointers and template arguments use these types here. Code that lets the AutoPtr from
// CreateDSIMetadataColumn delete its column needs the full DSIOutputMetadataColumn definition.
class DSIMetadataSource;
class DSIOutputMetadataColumn;
class IStatement;

// Makes the standard output columns of every catalog function: their order,
// names (ODBC 3, ODBC 2 or OLE DB), SQL types, lengths and nullability.
class DSIOutputMetadataColumnFactory
{
public:
    // Appends the table's columns to io_columns (which owns them), then
    // applies the metadata source's overrides when a source is given.
    static void PopulateDSIOutputMetadataColumnList(IStatement* in_statement, DSIMetadataTableID in_tableId,
                                                    bool in_isOleDb, bool in_isODBCVersion3,
                                                    std::vector<DSIOutputMetadataColumn*>& io_columns,
                                                    const DSIDataEngine::CatalogFunctionHelper& in_helper,
                                                    const DSIMetadataSource* in_source);

    // The column that the tag names in the given catalog table.
    static Support::AutoPtr<DSIOutputMetadataColumn> CreateDSIMetadataColumn(
        IStatement* in_statement, DSIMetadataTableID in_tableId, DSIOutputMetadataColumnTag in_tag,
        DSIDerivedMetadataColumnID in_derivedColumnId, const DSIDataEngine::CatalogFunctionHelper& in_helper,
        bool in_isOleDb, bool in_isODBCVersion3);

// Gives the list methods one shared signature. The two bool flags can be swapped without a compile
// error, and their place among the parameters differs from the two methods above, so check the
// order at each call.
#define ORLEK_DSI_DECLARE_COLUMN_LIST(name)                                              \
    static void name(IStatement* in_statement, DSIMetadataTableID in_tableId,            \
                     std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, \
                     bool in_isODBCVersion3, const DSIDataEngine::CatalogFunctionHelper& in_helper)

    // Each method appends to io_columns and doesn't clear it first.
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSITableMetadataOutputColumnList);
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSICatalogMetadataOutputColumnList);
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSISchemaMetadataOutputColumnList);
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSITableTypeMetadataOutputColumnList);
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSITablePrivilegesMetadataOutputColumnList);
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSIColumnsMetadataOutputColumnList);
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSIColumnPrivilegesMetadataOutputColumnList);
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSIForeignKeysMetadataOutputColumnList);
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSIPrimaryKeysMetadataOutputColumnList);
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSISpecialColumnsMetadataOutputColumnList);
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSIStatisticsMetadataOutputColumnList);
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSIProceduresMetadataOutputColumnList);
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSIProcedureColumnsMetadataOutputColumnList);
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSITypeInfoMetadataOutputColumnList);
    ORLEK_DSI_DECLARE_COLUMN_LIST(PopulateDSICatalogSchemaMetadataOutputColumnList);
#undef ORLEK_DSI_DECLARE_COLUMN_LIST

    // The JDBC lists take no table id and no flags, because each one passes fixed values for them.
    static void PopulateDSIFunctionsJdbc4MetadataOutputColumnList(
        IStatement* in_statement, std::vector<DSIOutputMetadataColumn*>& io_columns,
        const DSIDataEngine::CatalogFunctionHelper& in_helper);
    static void PopulateDSIFunctionColumnsJdbc4MetadataOutputColumnList(
        IStatement* in_statement, std::vector<DSIOutputMetadataColumn*>& io_columns,
        const DSIDataEngine::CatalogFunctionHelper& in_helper);
    static void PopulateDSIPseudoColumnsJdbc41MetadataOutputColumnList(
        IStatement* in_statement, std::vector<DSIOutputMetadataColumn*>& io_columns,
        const DSIDataEngine::CatalogFunctionHelper& in_helper);

private:
    // All members are static, so an instance would serve no purpose.
    DSIOutputMetadataColumnFactory() = delete;
};

}  // namespace DSI
}  // namespace Orlek
