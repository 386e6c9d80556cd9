/*
 * Builds the column list of a catalog result. The table ID selects a list builder, and a single
 * column is made by looking up its tag's definition, choosing a name for the table and the
 * client's conventions, and combining a type description with a column description. When a
 * metadata source is given, its overrides are applied last, over the finished list, so they win
 * over the standard definitions. Ownership moves through AutoPtr holders until a column takes both
 * descriptions.
 */
#include "DSI/Client/DSIOutputMetadataColumnFactory.h"

#include "DSI/Client/CatalogColumnDefinitions.h"
#include "DSI/Client/CatalogFailures.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/DSIOutputMetadataColumn.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/TDWType.h"

namespace Orlek
{
namespace DSI
{

namespace
{
// The names one column can carry. Only the first is required; a null in either of the others means
// that there is no special name, and ChooseName then falls through to the next choice.
struct ColumnNames
{
    const char* m_name;
    const char* m_odbc2Name;
    const char* m_oleDbName;
};

// These two tables reuse the tags for table catalog and schema, but their columns are named after
// the procedure.
bool IsProcedureTable(DSIMetadataTableID in_tableId)
{
    return DSI_PROCEDURES_METADATA == in_tableId || DSI_PROCEDURE_COLUMNS_METADATA == in_tableId;
}

// The names of a tag, resolving those that depend on the catalog table.
ColumnNames GetColumnNames(const CatalogColumnDefinition& in_definition, DSIMetadataTableID in_tableId)
{
    // The primary-key tags serve two tables: in the foreign key list they need a PK prefix to
    // stand apart from the foreign key side, while elsewhere they carry the plain table and column
    // names.
    const bool isForeignKeys = DSI_FOREIGN_KEYS_METADATA == in_tableId;
    switch (in_definition.m_tag)
    {
        case DSI_TAG_TABLE_CAT:
            if (IsProcedureTable(in_tableId))
            {
                return {"PROCEDURE_CAT", "PROCEDURE_QUALIFIER", "PROCEDURE_CATALOG"};
            }
            // Only the OLE DB name varies here: the catalog-only and catalog-schema lists say
            // CATALOG_NAME, and other tables that aren't procedure tables say TABLE_CATALOG.
            return {"TABLE_CAT", "TABLE_QUALIFIER",
                    (DSI_CATALOGONLY_METADATA == in_tableId || DSI_CATALOGSCHEMAONLY_METADATA == in_tableId)
                        ? "CATALOG_NAME"
                        : "TABLE_CATALOG"};
        case DSI_TAG_TABLE_SCHEM:
            if (IsProcedureTable(in_tableId))
            {
                return {"PROCEDURE_SCHEM", "PROCEDURE_OWNER", "PROCEDURE_SCHEMA"};
            }
            // The catalog-only list isn't tested here as it is for the catalog name; only the
            // catalog-schema list changes the OLE DB schema name.
            return {"TABLE_SCHEM", "TABLE_OWNER",
                    (DSI_CATALOGSCHEMAONLY_METADATA == in_tableId) ? "SCHEMA_NAME" : "TABLE_SCHEMA"};
        case DSI_TAG_PKTABLE_CAT:
            return isForeignKeys ? ColumnNames{"PKTABLE_CAT", "PKTABLE_QUALIFIER", "PK_TABLE_CATALOG"}
                                 : ColumnNames{"TABLE_CAT", "TABLE_QUALIFIER", "TABLE_CATALOG"};
        case DSI_TAG_PKTABLE_SCHEM:
            return isForeignKeys ? ColumnNames{"PKTABLE_SCHEM", "PKTABLE_OWNER", "PK_TABLE_SCHEMA"}
                                 : ColumnNames{"TABLE_SCHEM", "TABLE_OWNER", "TABLE_SCHEMA"};
        // The ODBC 2 name is null because it doesn't differ, so such a client gets the first name.
        // Outside foreign keys the OLE DB name is null for the same reason.
        case DSI_TAG_PKTABLE_NAME:
            return isForeignKeys ? ColumnNames{"PKTABLE_NAME", nullptr, "PK_TABLE_NAME"}
                                 : ColumnNames{"TABLE_NAME", nullptr, nullptr};
        case DSI_TAG_PKCOLUMN_NAME:
            return isForeignKeys ? ColumnNames{"PKCOLUMN_NAME", nullptr, "PK_COLUMN_NAME"}
                                 : ColumnNames{"COLUMN_NAME", nullptr, nullptr};
        // One tag serves both levels: the table list names it TABLE_PROPID and every other table
        // COLUMN_PROPID.
        case DSI_TAG_PROPID:
            return {(DSI_TABLES_METADATA == in_tableId) ? "TABLE_PROPID" : "COLUMN_PROPID", nullptr, nullptr};
        // Names that don't depend on the table come unchanged from the definition.
        default:
            return {in_definition.m_name, in_definition.m_odbc2Name, in_definition.m_oleDbName};
    }
}

// OLE DB is tested first and so wins over the ODBC version. For TABLE_CAT in the columns list, OLE
// DB gives TABLE_CATALOG, an ODBC 2 client TABLE_QUALIFIER and an ODBC 3 client TABLE_CAT. An OLE
// DB caller whose column has no OLE DB name still goes through the version test, so it can receive
// the ODBC 2 name.
const char* ChooseName(const ColumnNames& in_names, bool in_isOleDb, bool in_isODBCVersion3)
{
    if (in_isOleDb && nullptr != in_names.m_oleDbName)
    {
        return in_names.m_oleDbName;
    }
    if (!in_isODBCVersion3 && nullptr != in_names.m_odbc2Name)
    {
        return in_names.m_odbc2Name;
    }
    return in_names.m_name;
}

// The attributes that every catalog output column shares.
Support::AutoPtr<DSIColumnMetadata> MakeColumnMetadata(const Support::orlek_wstring& in_name,
                                                       bool in_isNullable, std::uint32_t in_charOrBinarySize)
{
    // Held by an AutoPtr from the start, so the object is freed if one of the assignments below
    // throws.
    Support::AutoPtr<DSIColumnMetadata> metadata(new DSIColumnMetadata());
    // Label and name are the same text, so the naming convention chosen by the caller shows in
    // both.
    metadata->m_label = in_name;
    metadata->m_name = in_name;
    metadata->m_tableName = "";
    metadata->m_schemaName = "";
    metadata->m_catalogName = "";
    metadata->m_nullable = in_isNullable ? DSI_NULLABLE : DSI_NO_NULLS;
    // These settings describe the result column itself, which is read-only and can't be used in a
    // predicate, and not the database column that a row may report on.
    metadata->m_searchable = DSI_PRED_NONE;
    metadata->m_updatable = DSI_READ_ONLY;
    metadata->m_autoUnique = false;
    metadata->m_caseSensitive = false;
    metadata->m_unnamed = false;
    metadata->m_charOrBinarySize = in_charOrBinarySize;
    return metadata;
}

// Takes the holders by reference and empties both, so callers must not use them afterwards.
Support::AutoPtr<DSIOutputMetadataColumn> MakeColumn(
    Support::AutoPtr<Support::SqlTypeMetadata>& io_typeMetadata,
    Support::AutoPtr<DSIColumnMetadata>& io_columnMetadata, DSIOutputMetadataColumnTag in_tag,
    DSIDerivedMetadataColumnID in_derivedColumnId)
{
    // The column owns both from here on, also when its construction fails.
    Support::SqlTypeMetadata* typeMetadata = io_typeMetadata.Detach();
    DSIColumnMetadata* columnMetadata = io_columnMetadata.Detach();
    return Support::AutoPtr<DSIOutputMetadataColumn>(
        new DSIOutputMetadataColumn(typeMetadata, columnMetadata, in_tag, in_derivedColumnId));
}

// The length is used twice, as the size in the column description and as the length of the SQL
// type, which keeps the two in agreement.
Support::AutoPtr<DSIOutputMetadataColumn> CreateStringColumn(Support::SqlTypeMetadataFactory* in_factory,
                                                             DSIOutputMetadataColumnTag in_tag,
                                                             DSIDerivedMetadataColumnID in_derivedColumnId,
                                                             std::uint16_t in_length,
                                                             const Support::orlek_wstring& in_name,
                                                             bool in_isNullable, bool in_isVariableLength)
{
    Support::AutoPtr<DSIColumnMetadata> columnMetadata =
        MakeColumnMetadata(in_name, in_isNullable, in_length);
    // Both variants are wide-character types; the flag only chooses between variable and fixed
    // length.
    Support::AutoPtr<Support::SqlTypeMetadata> typeMetadata(in_factory->CreateNewSqlTypeMetadata(
        in_isVariableLength ? CATALOG_SQL_WVARCHAR : CATALOG_SQL_WCHAR, false, Support::TDW_BUFFER_OWNED));
    typeMetadata->SetLengthOrIntervalPrecision(in_length);
    return MakeColumn(typeMetadata, columnMetadata, in_tag, in_derivedColumnId);
}
}  // namespace

// Makes one column and hands it to the caller in an AutoPtr. The type factory is reached through
// the statement's parent connection, so each link of that chain is asserted before the next one is
// used.
Support::AutoPtr<DSIOutputMetadataColumn> DSIOutputMetadataColumnFactory::CreateDSIMetadataColumn(
    IStatement* in_statement, DSIMetadataTableID in_tableId, DSIOutputMetadataColumnTag in_tag,
    DSIDerivedMetadataColumnID in_derivedColumnId, const DSIDataEngine::CatalogFunctionHelper& in_helper,
    bool in_isOleDb, bool in_isODBCVersion3)
{
    ORLEK_ASSERT(nullptr != in_statement);
    IConnection* connection = in_statement->GetParentConnection();
    ORLEK_ASSERT(nullptr != connection);
    Support::SqlTypeMetadataFactory* typeFactory = connection->GetSqlTypeMetadataFactory();
    ORLEK_ASSERT(nullptr != typeFactory);

    // The size comes from the helper and not from the definition, and it may depend on the table
    // as well as the tag.
    const std::uint16_t length = in_helper.GetColumnSize(in_tag, in_tableId);
    const CatalogColumnDefinition* definition = FindCatalogColumnDefinition(in_tag);
    // The definition is dereferenced from here on, so an unknown tag has to stop the call at this
    // point.
    if (nullptr == definition)
    {
        ThrowInvalidColumnTag(in_tag);
    }
    // The table-dependent names are resolved first, and the client's convention then picks one of
    // them.
    const Support::orlek_wstring name(
        ChooseName(GetColumnNames(*definition, in_tableId), in_isOleDb, in_isODBCVersion3));
    // Only the table list lets TABLE_NAME be NULL.
    const bool isNullable =
        (DSI_TAG_TABLE_NAME == in_tag) ? (DSI_TABLES_METADATA == in_tableId) : definition->m_isNullable;

    // String types go their own way because their SQL type needs an explicit length, which the
    // path below never sets.
    if (CATALOG_SQL_WVARCHAR == definition->m_sqlType || CATALOG_SQL_WCHAR == definition->m_sqlType)
    {
        return CreateStringColumn(typeFactory, in_tag, in_derivedColumnId, length, name, isNullable,
                                  CATALOG_SQL_WVARCHAR == definition->m_sqlType);
    }
    // The size still goes into the column description for other types; the type description is
    // built from the SQL type and signedness alone.
    Support::AutoPtr<DSIColumnMetadata> columnMetadata = MakeColumnMetadata(name, isNullable, length);
    Support::AutoPtr<Support::SqlTypeMetadata> typeMetadata(typeFactory->CreateNewSqlTypeMetadata(
        definition->m_sqlType, definition->m_isUnsigned, Support::TDW_BUFFER_OWNED));
    return MakeColumn(typeMetadata, columnMetadata, in_tag, in_derivedColumnId);
}

// Appends the standard columns for the table and then lets the source replace their descriptions.
// Overriding works on finished columns, so the list builders need to know nothing about the
// source.
void DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId, bool in_isOleDb, bool in_isODBCVersion3,
    std::vector<DSIOutputMetadataColumn*>& io_columns, const DSIDataEngine::CatalogFunctionHelper& in_helper,
    const DSIMetadataSource* in_source)
{
    IStatement* stmt = in_statement;
    const bool oleDb = in_isOleDb;
    const bool odbc3 = in_isODBCVersion3;
    // The ID's underlying type is signed. The cast turns a negative value into a large one, such
    // as -1 into 4294967295, which matches no case and ends in the default branch.
    switch (static_cast<std::uint32_t>(in_tableId))
    {
        case DSI_TABLES_METADATA:
            PopulateDSITableMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3, in_helper);
            break;
        case DSI_CATALOGONLY_METADATA:
            PopulateDSICatalogMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3, in_helper);
            break;
        case DSI_SCHEMAONLY_METADATA:
            PopulateDSISchemaMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3, in_helper);
            break;
        case DSI_TABLETYPEONLY_METADATA:
            PopulateDSITableTypeMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3,
                                                         in_helper);
            break;
        case DSI_TABLE_PRIVILEGES_METADATA:
            PopulateDSITablePrivilegesMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3,
                                                               in_helper);
            break;
        case DSI_COLUMNS_METADATA:
            PopulateDSIColumnsMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3, in_helper);
            break;
        case DSI_COLUMN_PRIVILEGES_METADATA:
            PopulateDSIColumnPrivilegesMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3,
                                                                in_helper);
            break;
        case DSI_FOREIGN_KEYS_METADATA:
            PopulateDSIForeignKeysMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3,
                                                           in_helper);
            break;
        case DSI_PRIMARY_KEYS_METADATA:
            PopulateDSIPrimaryKeysMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3,
                                                           in_helper);
            break;
        case DSI_SPECIAL_COLUMNS_METADATA:
            PopulateDSISpecialColumnsMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3,
                                                              in_helper);
            break;
        case DSI_STATISTICS_METADATA:
            PopulateDSIStatisticsMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3,
                                                          in_helper);
            break;
        case DSI_PROCEDURES_METADATA:
            PopulateDSIProceduresMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3,
                                                          in_helper);
            break;
        case DSI_PROCEDURE_COLUMNS_METADATA:
            PopulateDSIProcedureColumnsMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3,
                                                                in_helper);
            break;
        case DSI_TYPE_INFO_METADATA:
            PopulateDSITypeInfoMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3,
                                                        in_helper);
            break;
        case DSI_CATALOGSCHEMAONLY_METADATA:
            PopulateDSICatalogSchemaMetadataOutputColumnList(stmt, in_tableId, io_columns, oleDb, odbc3,
                                                             in_helper);
            break;
        // The three JDBC lists receive neither the table ID nor the naming flags, so the client's
        // OLE DB and ODBC version settings can't affect them here.
        case DSI_FUNCTIONS_JDBC4_METADATA:
            PopulateDSIFunctionsJdbc4MetadataOutputColumnList(stmt, io_columns, in_helper);
            break;
        case DSI_FUNCTION_COLUMNS_JDBC4_METADATA:
            PopulateDSIFunctionColumnsJdbc4MetadataOutputColumnList(stmt, io_columns, in_helper);
            break;
        case DSI_PSEUDO_COLUMNS_JDBC41_METADATA:
            PopulateDSIPseudoColumnsJdbc41MetadataOutputColumnList(stmt, io_columns, in_helper);
            break;
        // An unknown ID is rejected before the source is asked for overrides.
        default:
            ThrowInvalidMetadataTableID(in_tableId);
    }

    // A null source is allowed and simply leaves the standard descriptions in place.
    if (nullptr == in_source)
    {
        return;
    }
    // The maps own the objects that the source puts in them, so overrides for tags that no column
    // carries are freed when the maps go out of scope.
    DSIOverriddenTypeMetadataMap typeOverrides;
    DSIOverriddenColumnMetadataMap columnOverrides;
    in_source->GetOverriddenColumnMetadata(typeOverrides, columnOverrides);
    // Skips the walk over the columns when the source overrides nothing, as the base class does.
    if (typeOverrides.empty() && columnOverrides.empty())
    {
        return;
    }
    // Covers the whole list, so columns that were already in it on entry are matched by tag too.
    for (DSIOutputMetadataColumn* column : io_columns)
    {
        // Stays empty when the type isn't overridden, which tells ReplaceMetadata to keep the
        // column's own.
        Support::AutoPtr<Support::SqlTypeMetadata> typeMetadata;
        DSIOverriddenTypeMetadataMap::iterator foundType = typeOverrides.find(column->m_tag);
        if (foundType != typeOverrides.end())
        {
            typeMetadata.Attach(foundType->second);
            // Ownership has moved to the holder, so the entry is cleared to keep the map from
            // deleting the same object again. The entry itself stays: a second column with this
            // tag finds it, attaches null and keeps its standard type.
            foundType->second = nullptr;
        }
        // Looked up on its own, so a source may override the type, the description or both for a
        // tag.
        Support::AutoPtr<DSIColumnMetadata> columnMetadata;
        DSIOverriddenColumnMetadataMap::iterator foundColumn = columnOverrides.find(column->m_tag);
        if (foundColumn != columnOverrides.end())
        {
            columnMetadata.Attach(foundColumn->second);
            // Cleared for the same reason as the type entry above.
            foundColumn->second = nullptr;
        }
        // Afterwards the holders contain the replaced standard objects, which are freed at the end
        // of this pass through the loop.
        column->ReplaceMetadata(typeMetadata, columnMetadata);
    }
}

}  // namespace DSI
}  // namespace Orlek
