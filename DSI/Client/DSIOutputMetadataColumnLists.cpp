// The column lists of the catalog results, one per catalog table: the order
// of the columns and whether each value comes from the metadata source or is
// always NULL. Tables with two lists build the OLE DB one for that client API.

#include "DSI/Client/DSIOutputMetadataColumn.h"
#include "DSI/Client/DSIOutputMetadataColumnFactory.h"

#include <initializer_list>

namespace Orlek
{
namespace DSI
{

namespace
{
// One line of a column list: which column to make and how its value is obtained. The lists below
// are written as {tag, derived id}, so the two fields must stay in this order.
struct OutputColumnEntry
{
    // Names the column within its table. The same tag, such as DSI_TAG_REMARKS, occurs in many
    // tables, so it is passed on together with the table id.
    DSIOutputMetadataColumnTag m_tag;
    // DSI_NOT_DERIVED marks a value that is asked of the metadata source; DSI_DERIVED_NULL marks a
    // column that only keeps its place in the result. The lists here use just these two values.
    DSIDerivedMetadataColumnID m_derivedColumnId;
};

// Creates one column per entry and appends it in entry order, so the position in the braces
// becomes the position in the result. Columns already in the vector are kept and come first; an
// empty list would add nothing. The initializer list refers to a temporary array that ends with
// the call, so the entries must be used here and not stored.
void AppendColumns(IStatement* in_statement, DSIMetadataTableID in_tableId,
                   std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
                   const DSIDataEngine::CatalogFunctionHelper& in_helper,
                   std::initializer_list<OutputColumnEntry> in_entries)
{
    // If creating or appending a column throws, the loop stops and the earlier columns stay in the
    // vector. A failure on the sixth of nine entries, for example, leaves five new columns, which
    // the vector's owner still has to free.
    for (const OutputColumnEntry& entry : in_entries)
    {
        // The AutoPtr owns the new column until the vector has taken it. The table id and both
        // flags are the same for the whole list; only the tag and the derived id change from one
        // pass to the next.
        Support::AutoPtr<DSIOutputMetadataColumn> column =
            DSIOutputMetadataColumnFactory::CreateDSIMetadataColumn(in_statement, in_tableId, entry.m_tag,
                                                                    entry.m_derivedColumnId, in_helper,
                                                                    in_isOleDb, in_isODBCVersion3);
        // push_back may have to grow the vector and can throw, so the AutoPtr keeps ownership
        // during the call. Detaching first would leak the column on such a failure.
        io_columns.push_back(column.Get());
        // From here on the vector is the sole owner. Without the detach, the AutoPtr would delete
        // the column at the end of this pass and leave a dangling pointer in io_columns.
        column.Detach();
    }
}
}  // namespace

// The OLE DB result has nine columns and the ODBC one five. The five ODBC tags all occur in the
// OLE DB list in the same relative order, but REMARKS is fifth for ODBC and sixth for OLE DB,
// because TABLE_GUID comes before it there.
void DSIOutputMetadataColumnFactory::PopulateDSITableMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    if (in_isOleDb)
    {
        // The literal flags select OLE DB and ODBC 3 whatever in_isODBCVersion3 says, and the
        // other OLE DB branches below do the same. TABLE_GUID, PROPID and the two dates are NULL,
        // yet they must stay listed so that the columns around them keep their numbers.
        AppendColumns(in_statement, in_tableId, io_columns, true, true, in_helper,
                      {
                          {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_TYPE, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_GUID, DSI_DERIVED_NULL},
                          {DSI_TAG_REMARKS, DSI_NOT_DERIVED},
                          {DSI_TAG_PROPID, DSI_DERIVED_NULL},
                          {DSI_TAG_DATE_CREATED, DSI_DERIVED_NULL},
                          {DSI_TAG_DATE_MODIFIED, DSI_DERIVED_NULL},
                      });
        // Each method with two lists needs this return. Falling through would append the ODBC list
        // as well, here giving 9 + 5 = 14 columns.
        return;
    }
    // in_isODBCVersion3 is only handed on. It doesn't change which columns are listed or their
    // order, so ODBC 2 and ODBC 3 clients get the same five, and only what CreateDSIMetadataColumn
    // makes of each tag can differ.
    AppendColumns(in_statement, in_tableId, io_columns, false, in_isODBCVersion3, in_helper,
                  {
                      {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_TYPE, DSI_NOT_DERIVED},
                      {DSI_TAG_REMARKS, DSI_NOT_DERIVED},
                  });
}

// The ODBC form keeps the five-column shape of the table listing, since ODBC returns catalogs
// through the same function, SQLTables. The OLE DB form is a rowset of its own with just two
// columns.
void DSIOutputMetadataColumnFactory::PopulateDSICatalogMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    if (in_isOleDb)
    {
        // REMARKS is read from the source here but is NULL in the ODBC list below, so the two
        // forms differ in content as well as in width.
        AppendColumns(in_statement, in_tableId, io_columns, true, true, in_helper,
                      {
                          {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                          {DSI_TAG_REMARKS, DSI_NOT_DERIVED},
                      });
        return;
    }
    // Only TABLE_CAT carries data. The four NULL columns must stay, as a client that binds by
    // number expects REMARKS at position 5 whichever kind of SQLTables listing it asked for.
    AppendColumns(in_statement, in_tableId, io_columns, false, in_isODBCVersion3, in_helper,
                  {
                      {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_SCHEM, DSI_DERIVED_NULL},
                      {DSI_TAG_TABLE_NAME, DSI_DERIVED_NULL},
                      {DSI_TAG_TABLE_TYPE, DSI_DERIVED_NULL},
                      {DSI_TAG_REMARKS, DSI_DERIVED_NULL},
                  });
}

// TABLE_SCHEM is the only column with data in both forms, and TABLE_CAT is NULL.
// PopulateDSICatalogSchemaMetadataOutputColumnList is the variant that fills both.
void DSIOutputMetadataColumnFactory::PopulateDSISchemaMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    if (in_isOleDb)
    {
        // Six columns, five of them NULL. The owner and the three default character set columns
        // are there only to give the rowset its full width.
        AppendColumns(in_statement, in_tableId, io_columns, true, true, in_helper,
                      {
                          {DSI_TAG_TABLE_CAT, DSI_DERIVED_NULL},
                          {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                          {DSI_TAG_SCHEMA_OWNER, DSI_DERIVED_NULL},
                          {DSI_TAG_DEFAULT_CHARACTER_SET_CATALOG, DSI_DERIVED_NULL},
                          {DSI_TAG_DEFAULT_CHARACTER_SET_SCHEMA, DSI_DERIVED_NULL},
                          {DSI_TAG_DEFAULT_CHARACTER_SET_NAME, DSI_DERIVED_NULL},
                      });
        return;
    }
    // These are the same five tags, in the same order, as in the ODBC lists for tables and
    // catalogs. What differs is which entries carry data, here only the second, so a change to the
    // order has to be made in all of them.
    AppendColumns(in_statement, in_tableId, io_columns, false, in_isODBCVersion3, in_helper,
                  {
                      {DSI_TAG_TABLE_CAT, DSI_DERIVED_NULL},
                      {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_NAME, DSI_DERIVED_NULL},
                      {DSI_TAG_TABLE_TYPE, DSI_DERIVED_NULL},
                      {DSI_TAG_REMARKS, DSI_DERIVED_NULL},
                  });
}

// One list serves both client APIs, so there is no branch, and an OLE DB caller gets the same five
// columns as an ODBC one.
void DSIOutputMetadataColumnFactory::PopulateDSITableTypeMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    // TABLE_TYPE at position 4 is the only value from the source. Unlike in the OLE DB branches,
    // in_isODBCVersion3 is passed as given even when in_isOleDb is true.
    AppendColumns(in_statement, in_tableId, io_columns, in_isOleDb, in_isODBCVersion3, in_helper,
                  {
                      {DSI_TAG_TABLE_CAT, DSI_DERIVED_NULL},
                      {DSI_TAG_TABLE_SCHEM, DSI_DERIVED_NULL},
                      {DSI_TAG_TABLE_NAME, DSI_DERIVED_NULL},
                      {DSI_TAG_TABLE_TYPE, DSI_NOT_DERIVED},
                      {DSI_TAG_REMARKS, DSI_DERIVED_NULL},
                  });
}

// Both forms hold the same seven columns, all read from the source, and differ only in order. That
// difference is why there are two lists: a client that reads by number would otherwise take a
// table name part for a grantor.
void DSIOutputMetadataColumnFactory::PopulateDSITablePrivilegesMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    if (in_isOleDb)
    {
        // GRANTOR and GRANTEE come first, which moves TABLE_CAT, TABLE_SCHEM and TABLE_NAME to
        // positions 3 to 5.
        AppendColumns(in_statement, in_tableId, io_columns, true, true, in_helper,
                      {
                          {DSI_TAG_GRANTOR, DSI_NOT_DERIVED},
                          {DSI_TAG_GRANTEE, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_PRIVILEGE, DSI_NOT_DERIVED},
                          {DSI_TAG_IS_GRANTABLE, DSI_NOT_DERIVED},
                      });
        return;
    }
    // The table name parts come first here, so GRANTOR and GRANTEE are columns 4 and 5. PRIVILEGE
    // and IS_GRANTABLE are 6 and 7 in both forms.
    AppendColumns(in_statement, in_tableId, io_columns, false, in_isODBCVersion3, in_helper,
                  {
                      {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_GRANTOR, DSI_NOT_DERIVED},
                      {DSI_TAG_GRANTEE, DSI_NOT_DERIVED},
                      {DSI_TAG_PRIVILEGE, DSI_NOT_DERIVED},
                      {DSI_TAG_IS_GRANTABLE, DSI_NOT_DERIVED},
                  });
}

// OLE DB gets 29 columns and ODBC 19. The two orders agree only on the first four, TABLE_CAT to
// COLUMN_NAME; after that DATA_TYPE, for instance, is column 12 for OLE DB but column 5 for ODBC.
void DSIOutputMetadataColumnFactory::PopulateDSIColumnsMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    if (in_isOleDb)
    {
        // Of the 29 entries, 11 are read from the source and 18 are NULL, among them the nine
        // character set, collation and domain columns. Removing a NULL entry would shift each
        // column after it. UNSIGNED_ATTRIBUTE stands last, behind REMARKS, and so leaves the
        // numbers of the other 28 alone.
        AppendColumns(in_statement, in_tableId, io_columns, true, true, in_helper,
                      {
                          {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_COLUMN_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_GUID, DSI_DERIVED_NULL},
                          {DSI_TAG_PROPID, DSI_DERIVED_NULL},
                          {DSI_TAG_ORDINAL_POSITION, DSI_NOT_DERIVED},
                          {DSI_TAG_COLUMN_HASDEFAULT, DSI_DERIVED_NULL},
                          {DSI_TAG_COLUMN_DEF, DSI_NOT_DERIVED},
                          {DSI_TAG_COLUMN_FLAGS, DSI_DERIVED_NULL},
                          {DSI_TAG_IS_NULLABLE, DSI_NOT_DERIVED},
                          {DSI_TAG_DATA_TYPE, DSI_NOT_DERIVED},
                          {DSI_TAG_TYPE_GUID, DSI_DERIVED_NULL},
                          {DSI_TAG_CHARACTER_MAXIMUM_LENGTH, DSI_DERIVED_NULL},
                          {DSI_TAG_CHAR_OCTET_LENGTH, DSI_NOT_DERIVED},
                          {DSI_TAG_NUMERIC_PRECISION, DSI_DERIVED_NULL},
                          {DSI_TAG_NUMERIC_SCALE, DSI_DERIVED_NULL},
                          {DSI_TAG_DATETIME_PRECISION, DSI_DERIVED_NULL},
                          {DSI_TAG_CHARACTER_SET_CATALOG, DSI_DERIVED_NULL},
                          {DSI_TAG_CHARACTER_SET_SCHEMA, DSI_DERIVED_NULL},
                          {DSI_TAG_CHARACTER_SET_NAME, DSI_DERIVED_NULL},
                          {DSI_TAG_COLLATION_CATALOG, DSI_DERIVED_NULL},
                          {DSI_TAG_COLLATION_SCHEMA, DSI_DERIVED_NULL},
                          {DSI_TAG_COLLATION_NAME, DSI_DERIVED_NULL},
                          {DSI_TAG_DOMAIN_CATALOG, DSI_DERIVED_NULL},
                          {DSI_TAG_DOMAIN_SCHEMA, DSI_DERIVED_NULL},
                          {DSI_TAG_DOMAIN_NAME, DSI_DERIVED_NULL},
                          {DSI_TAG_REMARKS, DSI_NOT_DERIVED},
                          {DSI_TAG_UNSIGNED_ATTRIBUTE, DSI_NOT_DERIVED},
                      });
        return;
    }
    // All 19 values come from the source. The first 18 follow the SQLColumns layout;
    // USER_DATA_TYPE is an addition and has to stay last, because ODBC clients bind the standard
    // columns by number and expect a driver's own columns after them. NULLABLE at 11 and
    // IS_NULLABLE at 18 are separate columns, a numeric code and a string, and both are needed.
    AppendColumns(
        in_statement, in_tableId, io_columns, false, in_isODBCVersion3, in_helper,
        {
            {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},        {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
            {DSI_TAG_TABLE_NAME, DSI_NOT_DERIVED},       {DSI_TAG_COLUMN_NAME, DSI_NOT_DERIVED},
            {DSI_TAG_DATA_TYPE, DSI_NOT_DERIVED},        {DSI_TAG_TYPE_NAME, DSI_NOT_DERIVED},
            {DSI_TAG_COLUMN_SIZE, DSI_NOT_DERIVED},      {DSI_TAG_BUFFER_LENGTH, DSI_NOT_DERIVED},
            {DSI_TAG_DECIMAL_DIGITS, DSI_NOT_DERIVED},   {DSI_TAG_NUM_PREC_RADIX, DSI_NOT_DERIVED},
            {DSI_TAG_NULLABLE, DSI_NOT_DERIVED},         {DSI_TAG_REMARKS, DSI_NOT_DERIVED},
            {DSI_TAG_COLUMN_DEF, DSI_NOT_DERIVED},       {DSI_TAG_SQL_DATA_TYPE, DSI_NOT_DERIVED},
            {DSI_TAG_SQL_DATETIME_SUB, DSI_NOT_DERIVED}, {DSI_TAG_CHAR_OCTET_LENGTH, DSI_NOT_DERIVED},
            {DSI_TAG_ORDINAL_POSITION, DSI_NOT_DERIVED}, {DSI_TAG_IS_NULLABLE, DSI_NOT_DERIVED},
            {DSI_TAG_USER_DATA_TYPE, DSI_NOT_DERIVED},
        });
}

// The eight ODBC tags all occur in the OLE DB list, which adds TABLE_GUID and PROPID and puts the
// grantor and grantee in front, as the table privilege lists do.
void DSIOutputMetadataColumnFactory::PopulateDSIColumnPrivilegesMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    if (in_isOleDb)
    {
        // The two NULL entries follow COLUMN_NAME directly, so PRIVILEGE and IS_GRANTABLE end up
        // as columns 9 and 10 instead of 7 and 8.
        AppendColumns(in_statement, in_tableId, io_columns, true, true, in_helper,
                      {
                          {DSI_TAG_GRANTOR, DSI_NOT_DERIVED},
                          {DSI_TAG_GRANTEE, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_COLUMN_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_GUID, DSI_DERIVED_NULL},
                          {DSI_TAG_PROPID, DSI_DERIVED_NULL},
                          {DSI_TAG_PRIVILEGE, DSI_NOT_DERIVED},
                          {DSI_TAG_IS_GRANTABLE, DSI_NOT_DERIVED},
                      });
        return;
    }
    // COLUMN_NAME at position 4 pushes GRANTOR to 5, one further than in the ODBC table privilege
    // list, which has no column name.
    AppendColumns(in_statement, in_tableId, io_columns, false, in_isODBCVersion3, in_helper,
                  {
                      {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_COLUMN_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_GRANTOR, DSI_NOT_DERIVED},
                      {DSI_TAG_GRANTEE, DSI_NOT_DERIVED},
                      {DSI_TAG_PRIVILEGE, DSI_NOT_DERIVED},
                      {DSI_TAG_IS_GRANTABLE, DSI_NOT_DERIVED},
                  });
}

// Each result describes a pair of columns, first the primary key side and then the foreign key
// side, followed by the data of the relationship itself. OLE DB has 18 columns and ODBC 14; the
// four extra ones are a GUID and a PROPID for each side.
void DSIOutputMetadataColumnFactory::PopulateDSIForeignKeysMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    if (in_isOleDb)
    {
        // PK_NAME comes before FK_NAME here, at 16 and 17, while the ODBC list has them the other
        // way round. The GUID and PROPID entries, at 5, 6, 11 and 12, are the only NULL ones.
        AppendColumns(in_statement, in_tableId, io_columns, true, true, in_helper,
                      {
                          {DSI_TAG_PKTABLE_CAT, DSI_NOT_DERIVED},
                          {DSI_TAG_PKTABLE_SCHEM, DSI_NOT_DERIVED},
                          {DSI_TAG_PKTABLE_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_PKCOLUMN_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_PK_COLUMN_GUID, DSI_DERIVED_NULL},
                          {DSI_TAG_PK_COLUMN_PROPID, DSI_DERIVED_NULL},
                          {DSI_TAG_FKTABLE_CAT, DSI_NOT_DERIVED},
                          {DSI_TAG_FKTABLE_SCHEM, DSI_NOT_DERIVED},
                          {DSI_TAG_FKTABLE_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_FKCOLUMN_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_FK_COLUMN_GUID, DSI_DERIVED_NULL},
                          {DSI_TAG_FK_COLUMN_PROPID, DSI_DERIVED_NULL},
                          {DSI_TAG_KEY_SEQ, DSI_NOT_DERIVED},
                          {DSI_TAG_UPDATE_RULE, DSI_NOT_DERIVED},
                          {DSI_TAG_DELETE_RULE, DSI_NOT_DERIVED},
                          {DSI_TAG_PK_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_FK_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_DEFERRABILITY, DSI_NOT_DERIVED},
                      });
        return;
    }
    // Without the GUID and PROPID columns the foreign key side starts at 5 instead of 7, and
    // KEY_SEQ is column 9 instead of 13. FK_NAME is 12 and PK_NAME 13; both are names, so swapping
    // them would go unnoticed by a type check.
    AppendColumns(in_statement, in_tableId, io_columns, false, in_isODBCVersion3, in_helper,
                  {
                      {DSI_TAG_PKTABLE_CAT, DSI_NOT_DERIVED},
                      {DSI_TAG_PKTABLE_SCHEM, DSI_NOT_DERIVED},
                      {DSI_TAG_PKTABLE_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_PKCOLUMN_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_FKTABLE_CAT, DSI_NOT_DERIVED},
                      {DSI_TAG_FKTABLE_SCHEM, DSI_NOT_DERIVED},
                      {DSI_TAG_FKTABLE_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_FKCOLUMN_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_KEY_SEQ, DSI_NOT_DERIVED},
                      {DSI_TAG_UPDATE_RULE, DSI_NOT_DERIVED},
                      {DSI_TAG_DELETE_RULE, DSI_NOT_DERIVED},
                      {DSI_TAG_FK_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_PK_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_DEFERRABILITY, DSI_NOT_DERIVED},
                  });
}

// The table and column are listed under the PKTABLE and PKCOLUMN tags, as in the foreign key
// lists, and not under DSI_TAG_TABLE_CAT and its neighbours. The table id passed along tells the
// two uses apart.
void DSIOutputMetadataColumnFactory::PopulateDSIPrimaryKeysMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    if (in_isOleDb)
    {
        // TABLE_GUID and PROPID are the general tags here, not the PK_COLUMN ones of the foreign
        // key list. Both are NULL and move KEY_SEQ to position 7.
        AppendColumns(in_statement, in_tableId, io_columns, true, true, in_helper,
                      {
                          {DSI_TAG_PKTABLE_CAT, DSI_NOT_DERIVED},
                          {DSI_TAG_PKTABLE_SCHEM, DSI_NOT_DERIVED},
                          {DSI_TAG_PKTABLE_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_PKCOLUMN_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_GUID, DSI_DERIVED_NULL},
                          {DSI_TAG_PROPID, DSI_DERIVED_NULL},
                          {DSI_TAG_KEY_SEQ, DSI_NOT_DERIVED},
                          {DSI_TAG_PK_NAME, DSI_NOT_DERIVED},
                      });
        return;
    }
    // KEY_SEQ is column 5 and PK_NAME column 6, each two places earlier than for OLE DB.
    AppendColumns(in_statement, in_tableId, io_columns, false, in_isODBCVersion3, in_helper,
                  {
                      {DSI_TAG_PKTABLE_CAT, DSI_NOT_DERIVED},
                      {DSI_TAG_PKTABLE_SCHEM, DSI_NOT_DERIVED},
                      {DSI_TAG_PKTABLE_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_PKCOLUMN_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_KEY_SEQ, DSI_NOT_DERIVED},
                      {DSI_TAG_PK_NAME, DSI_NOT_DERIVED},
                  });
}

// A single list of eight columns for both client APIs, with both flags handed on. It has no
// catalog, schema or table name column, so a row by itself doesn't tell which table it belongs to.
void DSIOutputMetadataColumnFactory::PopulateDSISpecialColumnsMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    // All eight values are read from the source. From COLUMN_NAME to DECIMAL_DIGITS the tags are
    // in the same order as in the ODBC column list, but COLUMN_NAME is at position 2 here and at 4
    // there.
    AppendColumns(in_statement, in_tableId, io_columns, in_isOleDb, in_isODBCVersion3, in_helper,
                  {
                      {DSI_TAG_SCOPE, DSI_NOT_DERIVED},
                      {DSI_TAG_COLUMN_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_DATA_TYPE, DSI_NOT_DERIVED},
                      {DSI_TAG_TYPE_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_COLUMN_SIZE, DSI_NOT_DERIVED},
                      {DSI_TAG_BUFFER_LENGTH, DSI_NOT_DERIVED},
                      {DSI_TAG_DECIMAL_DIGITS, DSI_NOT_DERIVED},
                      {DSI_TAG_PSEUDO_COLUMN, DSI_NOT_DERIVED},
                  });
}

// One list of thirteen columns serves both client APIs, again with the flags passed as given.
void DSIOutputMetadataColumnFactory::PopulateDSIStatisticsMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    // All values come from the source. ORDINAL_POSITION at 8 stands before COLUMN_NAME at 9, the
    // reverse of the column lists, so entries can't be copied over from there in their order. In
    // ODBC a row can describe the table itself and not an index, and TYPE at 7 tells the two
    // apart.
    AppendColumns(in_statement, in_tableId, io_columns, in_isOleDb, in_isODBCVersion3, in_helper,
                  {
                      {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_NON_UNIQUE, DSI_NOT_DERIVED},
                      {DSI_TAG_INDEX_QUALIFIER, DSI_NOT_DERIVED},
                      {DSI_TAG_INDEX_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_TYPE, DSI_NOT_DERIVED},
                      {DSI_TAG_ORDINAL_POSITION, DSI_NOT_DERIVED},
                      {DSI_TAG_COLUMN_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_ASC_OR_DESC, DSI_NOT_DERIVED},
                      {DSI_TAG_CARDINALITY, DSI_NOT_DERIVED},
                      {DSI_TAG_PAGES, DSI_NOT_DERIVED},
                      {DSI_TAG_FILTER_CONDITION, DSI_NOT_DERIVED},
                  });
}

// Both forms have eight columns, but the equal count doesn't make them interchangeable: only the
// first three agree. PROCEDURE_TYPE is column 4 for OLE DB and column 8 for ODBC.
void DSIOutputMetadataColumnFactory::PopulateDSIProceduresMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    if (in_isOleDb)
    {
        // PROCEDURE_DEFINITION and the two dates are NULL; the other five values are read from the
        // source. The parameter and result set counts of the ODBC form have no entry here.
        AppendColumns(in_statement, in_tableId, io_columns, true, true, in_helper,
                      {
                          {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                          {DSI_TAG_PROCEDURE_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_PROCEDURE_TYPE, DSI_NOT_DERIVED},
                          {DSI_TAG_PROCEDURE_DEFINITION, DSI_DERIVED_NULL},
                          {DSI_TAG_REMARKS, DSI_NOT_DERIVED},
                          {DSI_TAG_DATE_CREATED, DSI_DERIVED_NULL},
                          {DSI_TAG_DATE_MODIFIED, DSI_DERIVED_NULL},
                      });
        return;
    }
    // The three NUM_ columns hold positions 4 to 6, which puts REMARKS at 7, one later than for
    // OLE DB.
    AppendColumns(in_statement, in_tableId, io_columns, false, in_isODBCVersion3, in_helper,
                  {
                      {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                      {DSI_TAG_PROCEDURE_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_NUM_INPUT_PARAMS, DSI_NOT_DERIVED},
                      {DSI_TAG_NUM_OUTPUT_PARAMS, DSI_NOT_DERIVED},
                      {DSI_TAG_NUM_RESULT_SETS, DSI_NOT_DERIVED},
                      {DSI_TAG_REMARKS, DSI_NOT_DERIVED},
                      {DSI_TAG_PROCEDURE_TYPE, DSI_NOT_DERIVED},
                  });
}

// OLE DB gets 17 columns and ODBC 21, and the orders agree on the first four. Nullability has a
// different tag in each: IS_NULLABLE_BIT for OLE DB, NULLABLE and IS_NULLABLE for ODBC.
void DSIOutputMetadataColumnFactory::PopulateDSIProcedureColumnsMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    if (in_isOleDb)
    {
        // Ten values are read from the source and seven are NULL. IS_NULLABLE_BIT is not the tag
        // that the OLE DB column list uses, which has IS_NULLABLE, so the two must not be unified.
        // UNSIGNED_ATTRIBUTE again comes after REMARKS, at the end.
        AppendColumns(in_statement, in_tableId, io_columns, true, true, in_helper,
                      {
                          {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                          {DSI_TAG_PROCEDURE_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_COLUMN_NAME, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_GUID, DSI_DERIVED_NULL},
                          {DSI_TAG_PROPID, DSI_DERIVED_NULL},
                          {DSI_TAG_ROWSET_NUMBER, DSI_DERIVED_NULL},
                          {DSI_TAG_ORDINAL_POSITION, DSI_NOT_DERIVED},
                          {DSI_TAG_IS_NULLABLE_BIT, DSI_NOT_DERIVED},
                          {DSI_TAG_DATA_TYPE, DSI_NOT_DERIVED},
                          {DSI_TAG_TYPE_GUID, DSI_DERIVED_NULL},
                          {DSI_TAG_CHARACTER_MAXIMUM_LENGTH, DSI_DERIVED_NULL},
                          {DSI_TAG_CHAR_OCTET_LENGTH, DSI_NOT_DERIVED},
                          {DSI_TAG_NUMERIC_PRECISION, DSI_DERIVED_NULL},
                          {DSI_TAG_NUMERIC_SCALE, DSI_DERIVED_NULL},
                          {DSI_TAG_REMARKS, DSI_NOT_DERIVED},
                          {DSI_TAG_UNSIGNED_ATTRIBUTE, DSI_NOT_DERIVED},
                      });
        return;
    }
    // All 21 values come from the source. The first 19 follow the SQLProcedureColumns layout, and
    // IS_RESULT_SET_COLUMN and USER_DATA_TYPE are additions that must stay behind them.
    // COLUMN_TYPE at 5 moves DATA_TYPE to 6, one later than in the ODBC column list.
    AppendColumns(
        in_statement, in_tableId, io_columns, false, in_isODBCVersion3, in_helper,
        {
            {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},         {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
            {DSI_TAG_PROCEDURE_NAME, DSI_NOT_DERIVED},    {DSI_TAG_COLUMN_NAME, DSI_NOT_DERIVED},
            {DSI_TAG_COLUMN_TYPE, DSI_NOT_DERIVED},       {DSI_TAG_DATA_TYPE, DSI_NOT_DERIVED},
            {DSI_TAG_TYPE_NAME, DSI_NOT_DERIVED},         {DSI_TAG_COLUMN_SIZE, DSI_NOT_DERIVED},
            {DSI_TAG_BUFFER_LENGTH, DSI_NOT_DERIVED},     {DSI_TAG_DECIMAL_DIGITS, DSI_NOT_DERIVED},
            {DSI_TAG_NUM_PREC_RADIX, DSI_NOT_DERIVED},    {DSI_TAG_NULLABLE, DSI_NOT_DERIVED},
            {DSI_TAG_REMARKS, DSI_NOT_DERIVED},           {DSI_TAG_COLUMN_DEF, DSI_NOT_DERIVED},
            {DSI_TAG_SQL_DATA_TYPE, DSI_NOT_DERIVED},     {DSI_TAG_SQL_DATETIME_SUB, DSI_NOT_DERIVED},
            {DSI_TAG_CHAR_OCTET_LENGTH, DSI_NOT_DERIVED}, {DSI_TAG_ORDINAL_POSITION, DSI_NOT_DERIVED},
            {DSI_TAG_IS_NULLABLE, DSI_NOT_DERIVED},       {DSI_TAG_IS_RESULT_SET_COLUMN, DSI_NOT_DERIVED},
            {DSI_TAG_USER_DATA_TYPE, DSI_NOT_DERIVED},
        });
}

// The first fifteen columns, TYPE_NAME to MAXIMUM_SCALE, are the same in both forms and in the
// same order, so a change to one of them belongs in both lists. From position 16 on the forms
// part: OLE DB has 21 columns and ODBC 20.
void DSIOutputMetadataColumnFactory::PopulateDSITypeInfoMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    if (in_isOleDb)
    {
        // TABLE_GUID, TYPELIB and VERSION at 16 to 18 are NULL and hold the places before IS_LONG,
        // BEST_MATCH and IS_FIXEDLENGTH, which are read from the source.
        AppendColumns(
            in_statement, in_tableId, io_columns, true, true, in_helper,
            {
                {DSI_TAG_TYPE_NAME, DSI_NOT_DERIVED},        {DSI_TAG_DATA_TYPE, DSI_NOT_DERIVED},
                {DSI_TAG_COLUMN_SIZE, DSI_NOT_DERIVED},      {DSI_TAG_LITERAL_PREFIX, DSI_NOT_DERIVED},
                {DSI_TAG_LITERAL_SUFFIX, DSI_NOT_DERIVED},   {DSI_TAG_CREATE_PARAMS, DSI_NOT_DERIVED},
                {DSI_TAG_NULLABLE, DSI_NOT_DERIVED},         {DSI_TAG_CASE_SENSITIVE, DSI_NOT_DERIVED},
                {DSI_TAG_SEARCHABLE, DSI_NOT_DERIVED},       {DSI_TAG_UNSIGNED_ATTRIBUTE, DSI_NOT_DERIVED},
                {DSI_TAG_FIXED_PREC_SCALE, DSI_NOT_DERIVED}, {DSI_TAG_AUTO_UNIQUE_VALUE, DSI_NOT_DERIVED},
                {DSI_TAG_LOCAL_TYPE_NAME, DSI_NOT_DERIVED},  {DSI_TAG_MINIMUM_SCALE, DSI_NOT_DERIVED},
                {DSI_TAG_MAXIMUM_SCALE, DSI_NOT_DERIVED},    {DSI_TAG_TABLE_GUID, DSI_DERIVED_NULL},
                {DSI_TAG_TYPELIB, DSI_DERIVED_NULL},         {DSI_TAG_VERSION, DSI_DERIVED_NULL},
                {DSI_TAG_IS_LONG, DSI_NOT_DERIVED},          {DSI_TAG_BEST_MATCH, DSI_NOT_DERIVED},
                {DSI_TAG_IS_FIXEDLENGTH, DSI_NOT_DERIVED},
            });
        return;
    }
    // SQL_DATA_TYPE takes position 16, where OLE DB has a GUID. The first 19 columns follow the
    // SQLGetTypeInfo layout and USER_DATA_TYPE is the added one, last for the same reason as in
    // the column list.
    AppendColumns(
        in_statement, in_tableId, io_columns, false, in_isODBCVersion3, in_helper,
        {
            {DSI_TAG_TYPE_NAME, DSI_NOT_DERIVED},          {DSI_TAG_DATA_TYPE, DSI_NOT_DERIVED},
            {DSI_TAG_COLUMN_SIZE, DSI_NOT_DERIVED},        {DSI_TAG_LITERAL_PREFIX, DSI_NOT_DERIVED},
            {DSI_TAG_LITERAL_SUFFIX, DSI_NOT_DERIVED},     {DSI_TAG_CREATE_PARAMS, DSI_NOT_DERIVED},
            {DSI_TAG_NULLABLE, DSI_NOT_DERIVED},           {DSI_TAG_CASE_SENSITIVE, DSI_NOT_DERIVED},
            {DSI_TAG_SEARCHABLE, DSI_NOT_DERIVED},         {DSI_TAG_UNSIGNED_ATTRIBUTE, DSI_NOT_DERIVED},
            {DSI_TAG_FIXED_PREC_SCALE, DSI_NOT_DERIVED},   {DSI_TAG_AUTO_UNIQUE_VALUE, DSI_NOT_DERIVED},
            {DSI_TAG_LOCAL_TYPE_NAME, DSI_NOT_DERIVED},    {DSI_TAG_MINIMUM_SCALE, DSI_NOT_DERIVED},
            {DSI_TAG_MAXIMUM_SCALE, DSI_NOT_DERIVED},      {DSI_TAG_SQL_DATA_TYPE, DSI_NOT_DERIVED},
            {DSI_TAG_SQL_DATETIME_SUB, DSI_NOT_DERIVED},   {DSI_TAG_NUM_PREC_RADIX, DSI_NOT_DERIVED},
            {DSI_TAG_INTERVAL_PRECISION, DSI_NOT_DERIVED}, {DSI_TAG_USER_DATA_TYPE, DSI_NOT_DERIVED},
        });
}

// Works like the schema list, with the same tags in the same order in both forms, except that
// TABLE_CAT is read from the source too. Each row can thus pair a schema with its catalog.
void DSIOutputMetadataColumnFactory::PopulateDSICatalogSchemaMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId,
    std::vector<DSIOutputMetadataColumn*>& io_columns, bool in_isOleDb, bool in_isODBCVersion3,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    if (in_isOleDb)
    {
        // Two values with data and four NULL ones. A column added to the schema rowset has to be
        // added here at the same position to keep the two in step.
        AppendColumns(in_statement, in_tableId, io_columns, true, true, in_helper,
                      {
                          {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                          {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                          {DSI_TAG_SCHEMA_OWNER, DSI_DERIVED_NULL},
                          {DSI_TAG_DEFAULT_CHARACTER_SET_CATALOG, DSI_DERIVED_NULL},
                          {DSI_TAG_DEFAULT_CHARACTER_SET_SCHEMA, DSI_DERIVED_NULL},
                          {DSI_TAG_DEFAULT_CHARACTER_SET_NAME, DSI_DERIVED_NULL},
                      });
        return;
    }
    // TABLE_NAME, TABLE_TYPE and REMARKS are NULL but keep the five-column shape that the other
    // SQLTables listings have.
    AppendColumns(in_statement, in_tableId, io_columns, false, in_isODBCVersion3, in_helper,
                  {
                      {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_NAME, DSI_DERIVED_NULL},
                      {DSI_TAG_TABLE_TYPE, DSI_DERIVED_NULL},
                      {DSI_TAG_REMARKS, DSI_DERIVED_NULL},
                  });
}

// Functions reuse the PROCEDURE_NAME and PROCEDURE_TYPE tags; the fixed table id is what tells
// CreateDSIMetadataColumn that this is the function result. Of its six columns none is NULL by
// definition. REMARKS is fourth, before the type, whereas the ODBC procedure list has it seventh,
// and the three NUM_ columns are absent.
void DSIOutputMetadataColumnFactory::PopulateDSIFunctionsJdbc4MetadataOutputColumnList(
    IStatement* in_statement, std::vector<DSIOutputMetadataColumn*>& io_columns,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    // These lists always carry the ODBC 3 names.
    AppendColumns(in_statement, DSI_FUNCTIONS_JDBC4_METADATA, io_columns, false, true, in_helper,
                  {
                      {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                      {DSI_TAG_PROCEDURE_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_REMARKS, DSI_NOT_DERIVED},
                      {DSI_TAG_PROCEDURE_TYPE, DSI_NOT_DERIVED},
                      {DSI_TAG_SPECIFIC_NAME, DSI_NOT_DERIVED},
                  });
}

// The first thirteen of the 18 columns match the ODBC procedure column list. COLUMN_DEF,
// SQL_DATA_TYPE and SQL_DATETIME_SUB are then left out, so CHAR_OCTET_LENGTH is column 14 here and
// 17 there. SPECIFIC_NAME at 17 ends the JDBC layout, and the added USER_DATA_TYPE must remain
// after it.
void DSIOutputMetadataColumnFactory::PopulateDSIFunctionColumnsJdbc4MetadataOutputColumnList(
    IStatement* in_statement, std::vector<DSIOutputMetadataColumn*>& io_columns,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    // These lists always carry the ODBC 3 names.
    AppendColumns(in_statement, DSI_FUNCTION_COLUMNS_JDBC4_METADATA, io_columns, false, true, in_helper,
                  {
                      {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                      {DSI_TAG_PROCEDURE_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_COLUMN_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_COLUMN_TYPE, DSI_NOT_DERIVED},
                      {DSI_TAG_DATA_TYPE, DSI_NOT_DERIVED},
                      {DSI_TAG_TYPE_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_COLUMN_SIZE, DSI_NOT_DERIVED},
                      {DSI_TAG_BUFFER_LENGTH, DSI_NOT_DERIVED},
                      {DSI_TAG_DECIMAL_DIGITS, DSI_NOT_DERIVED},
                      {DSI_TAG_NUM_PREC_RADIX, DSI_NOT_DERIVED},
                      {DSI_TAG_NULLABLE, DSI_NOT_DERIVED},
                      {DSI_TAG_REMARKS, DSI_NOT_DERIVED},
                      {DSI_TAG_CHAR_OCTET_LENGTH, DSI_NOT_DERIVED},
                      {DSI_TAG_ORDINAL_POSITION, DSI_NOT_DERIVED},
                      {DSI_TAG_IS_NULLABLE, DSI_NOT_DERIVED},
                      {DSI_TAG_SPECIFIC_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_USER_DATA_TYPE, DSI_NOT_DERIVED},
                  });
}

// Twelve columns, all read from the source. Compared with the ODBC column list there is no
// TYPE_NAME or BUFFER_LENGTH, so COLUMN_SIZE follows DATA_TYPE at position 6, and COLUMN_USAGE at
// 9 occurs in no other list here. No USER_DATA_TYPE is appended, unlike in the function column
// list, so IS_NULLABLE is the last column.
void DSIOutputMetadataColumnFactory::PopulateDSIPseudoColumnsJdbc41MetadataOutputColumnList(
    IStatement* in_statement, std::vector<DSIOutputMetadataColumn*>& io_columns,
    const DSIDataEngine::CatalogFunctionHelper& in_helper)
{
    // These lists always carry the ODBC 3 names.
    AppendColumns(in_statement, DSI_PSEUDO_COLUMNS_JDBC41_METADATA, io_columns, false, true, in_helper,
                  {
                      {DSI_TAG_TABLE_CAT, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_SCHEM, DSI_NOT_DERIVED},
                      {DSI_TAG_TABLE_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_COLUMN_NAME, DSI_NOT_DERIVED},
                      {DSI_TAG_DATA_TYPE, DSI_NOT_DERIVED},
                      {DSI_TAG_COLUMN_SIZE, DSI_NOT_DERIVED},
                      {DSI_TAG_DECIMAL_DIGITS, DSI_NOT_DERIVED},
                      {DSI_TAG_NUM_PREC_RADIX, DSI_NOT_DERIVED},
                      {DSI_TAG_COLUMN_USAGE, DSI_NOT_DERIVED},
                      {DSI_TAG_REMARKS, DSI_NOT_DERIVED},
                      {DSI_TAG_CHAR_OCTET_LENGTH, DSI_NOT_DERIVED},
                      {DSI_TAG_IS_NULLABLE, DSI_NOT_DERIVED},
                  });
}

}  // namespace DSI
}  // namespace Orlek
