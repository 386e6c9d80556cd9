// The catalog function exports, ANSI and wide: the call's arguments go to its task class as they are.
#include "ODBC/CInterface/Exports.h"

#include "ODBC/CInterface/CatalogTasks.h"
#include "ODBC/CInterface/DoTask.h"

using namespace Orlek;
using namespace Orlek::ODBC;

namespace
{

// Every catalog export, ANSI or wide: its arguments, in their order, make its task's record.
template <typename TaskT, typename... Arguments>
SQLRETURN DoCatalogTask(const char* in_functionName, SQLHSTMT in_statement, Arguments... in_arguments)
{
    // The braces fill the record by position, so each TaskParameters struct must declare its
    // fields in the order of the ODBC call. A wrong pointer type or too many arguments does not
    // compile, but two names swapped would compile and send each to the other's place, and too few
    // arguments would leave the last fields zero.
    typename TaskT::TaskParameters parameters = {in_arguments...};
    // For the calls with names, the record holds only pointers so far. The application's buffers
    // are read when the task class converts the names in CacheParameters.
    return DoTask<TaskT>(in_functionName, in_statement, parameters);
}

}  // namespace

// Each NameLength belongs to the pointer before it. A null name stays null whatever its length, so
// a null ColumnName reaches the connection as a null text.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumnPrivileges(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                        SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                        SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                                        SQLSMALLINT NameLength3, SQLCHAR* ColumnName,
                                                        SQLSMALLINT NameLength4)
{
    // The false selects the SQLCHAR record and the ConvertName overload that reads bytes. It must
    // agree with the export's pointer types: SQLWCHAR pointers would not fit this record and the
    // call would not compile.
    return DoCatalogTask<SQLColumnPrivilegesTask<false>>("SQLColumnPrivileges", StatementHandle, CatalogName,
                                                         NameLength1, SchemaName, NameLength2, TableName,
                                                         NameLength3, ColumnName, NameLength4);
}

// Lengths count code units here: a column name of four units has NameLength4 of 4, though it fills
// 8 bytes where SQLWCHAR is two bytes wide.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumnPrivilegesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                         SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                         SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                                         SQLSMALLINT NameLength3, SQLWCHAR* ColumnName,
                                                         SQLSMALLINT NameLength4)
{
    // Catalog id, argument order and the DoNames step are the same as for the ANSI form. Only the
    // pointer type, the conversion and the function name differ.
    return DoCatalogTask<SQLColumnPrivilegesTask<true>>("SQLColumnPrivilegesW", StatementHandle, CatalogName,
                                                        NameLength1, SchemaName, NameLength2, TableName,
                                                        NameLength3, ColumnName, NameLength4);
}

// For example, a null catalog, schema "app" with length 3, table "orders" with SQL_NTS and a null
// column are cached as null, "app", "orders" and null. The catalog then goes through AddCatalog
// and the other three follow it in that order.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                               SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                               SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                               SQLSMALLINT NameLength3, SQLCHAR* ColumnName,
                                               SQLSMALLINT NameLength4)
{
    // The names are converted before the connection is asked to run anything, so a schema given
    // with length -1 ends in HY090 and no catalog query is made. SQL_NTS is -3 and is the one
    // negative length accepted.
    return DoCatalogTask<SQLColumnsTask<false>>("SQLColumns", StatementHandle, CatalogName, NameLength1,
                                                SchemaName, NameLength2, TableName, NameLength3, ColumnName,
                                                NameLength4);
}

// The wide conversion makes no use of the application's encoding, but the connection is still
// asked for it, so a statement with no parent connection aborts here just as in SQLColumns.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumnsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                                SQLSMALLINT NameLength3, SQLWCHAR* ColumnName,
                                                SQLSMALLINT NameLength4)
{
    // Logged under the ANSI name, as SQLSetConnectAttrW is; the other wide exports keep their own.
    return DoCatalogTask<SQLColumnsTask<true>>("SQLColumns", StatementHandle, CatalogName, NameLength1,
                                               SchemaName, NameLength2, TableName, NameLength3, ColumnName,
                                               NameLength4);
}

// The primary key table's three names come first, the foreign key table's after them. Both halves
// have the same types, so swapping them compiles and asks for the relation the wrong way round.
// Keep this list, the call below and SQLForeignKeysParameters in step.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT StatementHandle, SQLCHAR* PKCatalogName,
                                                   SQLSMALLINT NameLength1, SQLCHAR* PKSchemaName,
                                                   SQLSMALLINT NameLength2, SQLCHAR* PKTableName,
                                                   SQLSMALLINT NameLength3, SQLCHAR* FKCatalogName,
                                                   SQLSMALLINT NameLength4, SQLCHAR* FKSchemaName,
                                                   SQLSMALLINT NameLength5, SQLCHAR* FKTableName,
                                                   SQLSMALLINT NameLength6)
{
    // Unlike the other catalog calls with names, this one does not go through AddCatalog. An
    // application that names only the primary key table leaves the last three names null, and they
    // are passed on as null texts.
    return DoCatalogTask<SQLForeignKeysTask<false>>(
        "SQLForeignKeys", StatementHandle, PKCatalogName, NameLength1, PKSchemaName, NameLength2, PKTableName,
        NameLength3, FKCatalogName, NameLength4, FKSchemaName, NameLength5, FKTableName, NameLength6);
}

// Each length is read on its own, so one call may mix the forms: PKTableName "orders" with 6 and
// FKTableName "lines" with SQL_NTS give "orders" and "lines".
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLForeignKeysW(SQLHSTMT StatementHandle, SQLWCHAR* PKCatalogName,
                                                    SQLSMALLINT NameLength1, SQLWCHAR* PKSchemaName,
                                                    SQLSMALLINT NameLength2, SQLWCHAR* PKTableName,
                                                    SQLSMALLINT NameLength3, SQLWCHAR* FKCatalogName,
                                                    SQLSMALLINT NameLength4, SQLWCHAR* FKSchemaName,
                                                    SQLSMALLINT NameLength5, SQLWCHAR* FKTableName,
                                                    SQLSMALLINT NameLength6)
{
    return DoCatalogTask<SQLForeignKeysTask<true>>("SQLForeignKeysW", StatementHandle, PKCatalogName,
                                                   NameLength1, PKSchemaName, NameLength2, PKTableName,
                                                   NameLength3, FKCatalogName, NameLength4, FKSchemaName,
                                                   NameLength5, FKTableName, NameLength6);
}

// DataType is not checked here or in the task. SQL_ALL_TYPES is 0, so a zero must pass like any
// other value.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
{
    return DoCatalogTask<SQLGetTypeInfoTask>("SQLGetTypeInfo", StatementHandle, DataType);
}

// Only the name given to DoTask differs from SQLGetTypeInfo, so a change to the task changes both
// exports.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
{
    return DoCatalogTask<SQLGetTypeInfoTask>("SQLGetTypeInfoW", StatementHandle, DataType);
}

// The record is CatalogNames3, shared with SQLTablePrivileges and SQLProcedures. A field added to
// it for one of them would stay zero in the exports that do not pass it.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                   SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                   SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                                   SQLSMALLINT NameLength3)
{
    return DoCatalogTask<SQLPrimaryKeysTask<false>>("SQLPrimaryKeys", StatementHandle, CatalogName,
                                                    NameLength1, SchemaName, NameLength2, TableName,
                                                    NameLength3);
}

// The names are turned into the driver's own text on the calling thread, so the application may
// reuse its buffers once the call returns, even if a pool worker does the rest.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLPrimaryKeysW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                    SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                    SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                                    SQLSMALLINT NameLength3)
{
    return DoCatalogTask<SQLPrimaryKeysTask<true>>("SQLPrimaryKeysW", StatementHandle, CatalogName,
                                                   NameLength1, SchemaName, NameLength2, TableName,
                                                   NameLength3);
}

// ProcName is the third name and lands in the field called TableName, as the task reuses
// CatalogNames4. The field's name has no effect: NamesOf passes it on in third place, and the
// task's CATALOG_ID tells the connection which function the arguments belong to.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                        SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                        SQLSMALLINT NameLength2, SQLCHAR* ProcName,
                                                        SQLSMALLINT NameLength3, SQLCHAR* ColumnName,
                                                        SQLSMALLINT NameLength4)
{
    // MayRunQuery returns true for this function, as for every catalog function exported here, so
    // its query timeout counts from the call.
    return DoCatalogTask<SQLProcedureColumnsTask<false>>("SQLProcedureColumns", StatementHandle, CatalogName,
                                                         NameLength1, SchemaName, NameLength2, ProcName,
                                                         NameLength3, ColumnName, NameLength4);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProcedureColumnsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                         SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                         SQLSMALLINT NameLength2, SQLWCHAR* ProcName,
                                                         SQLSMALLINT NameLength3, SQLWCHAR* ColumnName,
                                                         SQLSMALLINT NameLength4)
{
    return DoCatalogTask<SQLProcedureColumnsTask<true>>("SQLProcedureColumnsW", StatementHandle, CatalogName,
                                                        NameLength1, SchemaName, NameLength2, ProcName,
                                                        NameLength3, ColumnName, NameLength4);
}

// With schema "app" and 3, and ProcName "add_order" and 9, DoNames adds the catalog first, then
// "app", then "add_order".
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProcedures(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                  SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                  SQLSMALLINT NameLength2, SQLCHAR* ProcName,
                                                  SQLSMALLINT NameLength3)
{
    return DoCatalogTask<SQLProceduresTask<false>>("SQLProcedures", StatementHandle, CatalogName, NameLength1,
                                                   SchemaName, NameLength2, ProcName, NameLength3);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProceduresW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                   SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                   SQLSMALLINT NameLength2, SQLWCHAR* ProcName,
                                                   SQLSMALLINT NameLength3)
{
    return DoCatalogTask<SQLProceduresTask<true>>("SQLProceduresW", StatementHandle, CatalogName, NameLength1,
                                                  SchemaName, NameLength2, ProcName, NameLength3);
}

// The names stand between the numbers, so this call needs its own record and cannot use
// CatalogNames3. Scope and Nullable have one type, so the compiler would not notice if they were
// swapped.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType,
                                                      SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                                                      SQLCHAR* SchemaName, SQLSMALLINT NameLength2,
                                                      SQLCHAR* TableName, SQLSMALLINT NameLength3,
                                                      SQLUSMALLINT Scope, SQLUSMALLINT Nullable)
{
    // With SQL_BEST_ROWID (1), SQL_SCOPE_SESSION (2) and SQL_NULLABLE (1), the arguments become 1,
    // catalog, schema, table, 2 and 1. The task passes the three numbers on unchecked.
    return DoCatalogTask<SQLSpecialColumnsTask<false>>("SQLSpecialColumns", StatementHandle, IdentifierType,
                                                       CatalogName, NameLength1, SchemaName, NameLength2,
                                                       TableName, NameLength3, Scope, Nullable);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSpecialColumnsW(SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType,
                                                       SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                                       SQLWCHAR* SchemaName, SQLSMALLINT NameLength2,
                                                       SQLWCHAR* TableName, SQLSMALLINT NameLength3,
                                                       SQLUSMALLINT Scope, SQLUSMALLINT Nullable)
{
    // Logged under the ANSI name, like SQLColumnsW.
    return DoCatalogTask<SQLSpecialColumnsTask<true>>("SQLSpecialColumns", StatementHandle, IdentifierType,
                                                      CatalogName, NameLength1, SchemaName, NameLength2,
                                                      TableName, NameLength3, Scope, Nullable);
}

// Reserved is not ignored, despite its name: the task passes it on as the last argument.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLStatistics(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                  SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                  SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                                  SQLSMALLINT NameLength3, SQLUSMALLINT Unique,
                                                  SQLUSMALLINT Reserved)
{
    // SQL_INDEX_ALL (1) with SQL_QUICK (0) ends the argument list with 1, 0, and SQL_INDEX_UNIQUE
    // (0) with SQL_ENSURE (1) ends it with 0, 1. Swapped, they would still compile and ask for
    // other indexes.
    return DoCatalogTask<SQLStatisticsTask<false>>("SQLStatistics", StatementHandle, CatalogName, NameLength1,
                                                   SchemaName, NameLength2, TableName, NameLength3, Unique,
                                                   Reserved);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLStatisticsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                   SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                   SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                                   SQLSMALLINT NameLength3, SQLUSMALLINT Unique,
                                                   SQLUSMALLINT Reserved)
{
    return DoCatalogTask<SQLStatisticsTask<true>>("SQLStatisticsW", StatementHandle, CatalogName, NameLength1,
                                                  SchemaName, NameLength2, TableName, NameLength3, Unique,
                                                  Reserved);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                       SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                       SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                                       SQLSMALLINT NameLength3)
{
    // The task class alone decides which catalog function runs. SQLPrimaryKeysTask<false> takes
    // the same record, so naming it here by mistake would compile and return primary keys.
    return DoCatalogTask<SQLTablePrivilegesTask<false>>("SQLTablePrivileges", StatementHandle, CatalogName,
                                                        NameLength1, SchemaName, NameLength2, TableName,
                                                        NameLength3);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTablePrivilegesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                        SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                        SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                                        SQLSMALLINT NameLength3)
{
    return DoCatalogTask<SQLTablePrivilegesTask<true>>("SQLTablePrivilegesW", StatementHandle, CatalogName,
                                                       NameLength1, SchemaName, NameLength2, TableName,
                                                       NameLength3);
}

// The fourth name is the table type, not a column. It is cached as one text and not split by the
// task, even if it is a list such as "TABLE,VIEW".
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTables(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                              SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                              SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                              SQLSMALLINT NameLength3, SQLCHAR* TableType,
                                              SQLSMALLINT NameLength4)
{
    // Of the exports here, only SQLTables and SQLTablesW can have a null catalog count as a
    // pattern, depending on the ODBC version set on the environment.
    return DoCatalogTask<SQLTablesTask<false>>("SQLTables", StatementHandle, CatalogName, NameLength1,
                                               SchemaName, NameLength2, TableName, NameLength3, TableType,
                                               NameLength4);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTablesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                               SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                               SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                               SQLSMALLINT NameLength3, SQLWCHAR* TableType,
                                               SQLSMALLINT NameLength4)
{
    return DoCatalogTask<SQLTablesTask<true>>("SQLTablesW", StatementHandle, CatalogName, NameLength1,
                                              SchemaName, NameLength2, TableName, NameLength3, TableType,
                                              NameLength4);
}
