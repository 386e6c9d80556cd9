// The catalog function exports, ANSI and wide: the call's arguments go to its task class as they are.
#include "ODBC/CInterface/Exports.h"

#include "ODBC/CInterface/CatalogTasks.h"
#include "ODBC/CInterface/DoTask.h"

using namespace Orlek;
using namespace Orlek::ODBC;

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumnPrivileges(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                        SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                        SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                                        SQLSMALLINT NameLength3, SQLCHAR* ColumnName,
                                                        SQLSMALLINT NameLength4)
{
    SQLColumnPrivilegesTask<false>::TaskParameters parameters = {
        CatalogName, NameLength1, SchemaName, NameLength2, TableName, NameLength3, ColumnName, NameLength4};
    return DoTask<SQLColumnPrivilegesTask<false>>("SQLColumnPrivileges", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumnPrivilegesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                         SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                         SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                                         SQLSMALLINT NameLength3, SQLWCHAR* ColumnName,
                                                         SQLSMALLINT NameLength4)
{
    SQLColumnPrivilegesTask<true>::TaskParameters parameters = {
        CatalogName, NameLength1, SchemaName, NameLength2, TableName, NameLength3, ColumnName, NameLength4};
    return DoTask<SQLColumnPrivilegesTask<true>>("SQLColumnPrivilegesW", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                               SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                               SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                               SQLSMALLINT NameLength3, SQLCHAR* ColumnName,
                                               SQLSMALLINT NameLength4)
{
    SQLColumnsTask<false>::TaskParameters parameters = {CatalogName, NameLength1, SchemaName, NameLength2,
                                                        TableName,   NameLength3, ColumnName, NameLength4};
    return DoTask<SQLColumnsTask<false>>("SQLColumns", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumnsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                                SQLSMALLINT NameLength3, SQLWCHAR* ColumnName,
                                                SQLSMALLINT NameLength4)
{
    SQLColumnsTask<true>::TaskParameters parameters = {CatalogName, NameLength1, SchemaName, NameLength2,
                                                       TableName,   NameLength3, ColumnName, NameLength4};
    return DoTask<SQLColumnsTask<true>>("SQLColumnsW", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT StatementHandle, SQLCHAR* PKCatalogName,
                                                   SQLSMALLINT NameLength1, SQLCHAR* PKSchemaName,
                                                   SQLSMALLINT NameLength2, SQLCHAR* PKTableName,
                                                   SQLSMALLINT NameLength3, SQLCHAR* FKCatalogName,
                                                   SQLSMALLINT NameLength4, SQLCHAR* FKSchemaName,
                                                   SQLSMALLINT NameLength5, SQLCHAR* FKTableName,
                                                   SQLSMALLINT NameLength6)
{
    SQLForeignKeysTask<false>::TaskParameters parameters = {
        PKCatalogName, NameLength1, PKSchemaName, NameLength2, PKTableName, NameLength3,
        FKCatalogName, NameLength4, FKSchemaName, NameLength5, FKTableName, NameLength6};
    return DoTask<SQLForeignKeysTask<false>>("SQLForeignKeys", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLForeignKeysW(SQLHSTMT StatementHandle, SQLWCHAR* PKCatalogName,
                                                    SQLSMALLINT NameLength1, SQLWCHAR* PKSchemaName,
                                                    SQLSMALLINT NameLength2, SQLWCHAR* PKTableName,
                                                    SQLSMALLINT NameLength3, SQLWCHAR* FKCatalogName,
                                                    SQLSMALLINT NameLength4, SQLWCHAR* FKSchemaName,
                                                    SQLSMALLINT NameLength5, SQLWCHAR* FKTableName,
                                                    SQLSMALLINT NameLength6)
{
    SQLForeignKeysTask<true>::TaskParameters parameters = {
        PKCatalogName, NameLength1, PKSchemaName, NameLength2, PKTableName, NameLength3,
        FKCatalogName, NameLength4, FKSchemaName, NameLength5, FKTableName, NameLength6};
    return DoTask<SQLForeignKeysTask<true>>("SQLForeignKeysW", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
{
    SQLGetTypeInfoTask::TaskParameters parameters = {DataType};
    return DoTask<SQLGetTypeInfoTask>("SQLGetTypeInfo", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
{
    SQLGetTypeInfoTask::TaskParameters parameters = {DataType};
    return DoTask<SQLGetTypeInfoTask>("SQLGetTypeInfoW", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                   SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                   SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                                   SQLSMALLINT NameLength3)
{
    SQLPrimaryKeysTask<false>::TaskParameters parameters = {CatalogName, NameLength1, SchemaName,
                                                            NameLength2, TableName,   NameLength3};
    return DoTask<SQLPrimaryKeysTask<false>>("SQLPrimaryKeys", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLPrimaryKeysW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                    SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                    SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                                    SQLSMALLINT NameLength3)
{
    SQLPrimaryKeysTask<true>::TaskParameters parameters = {CatalogName, NameLength1, SchemaName,
                                                           NameLength2, TableName,   NameLength3};
    return DoTask<SQLPrimaryKeysTask<true>>("SQLPrimaryKeysW", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                        SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                        SQLSMALLINT NameLength2, SQLCHAR* ProcName,
                                                        SQLSMALLINT NameLength3, SQLCHAR* ColumnName,
                                                        SQLSMALLINT NameLength4)
{
    SQLProcedureColumnsTask<false>::TaskParameters parameters = {
        CatalogName, NameLength1, SchemaName, NameLength2, ProcName, NameLength3, ColumnName, NameLength4};
    return DoTask<SQLProcedureColumnsTask<false>>("SQLProcedureColumns", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProcedureColumnsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                         SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                         SQLSMALLINT NameLength2, SQLWCHAR* ProcName,
                                                         SQLSMALLINT NameLength3, SQLWCHAR* ColumnName,
                                                         SQLSMALLINT NameLength4)
{
    SQLProcedureColumnsTask<true>::TaskParameters parameters = {
        CatalogName, NameLength1, SchemaName, NameLength2, ProcName, NameLength3, ColumnName, NameLength4};
    return DoTask<SQLProcedureColumnsTask<true>>("SQLProcedureColumnsW", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProcedures(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                  SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                  SQLSMALLINT NameLength2, SQLCHAR* ProcName,
                                                  SQLSMALLINT NameLength3)
{
    SQLProceduresTask<false>::TaskParameters parameters = {CatalogName, NameLength1, SchemaName,
                                                           NameLength2, ProcName,    NameLength3};
    return DoTask<SQLProceduresTask<false>>("SQLProcedures", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProceduresW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                   SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                   SQLSMALLINT NameLength2, SQLWCHAR* ProcName,
                                                   SQLSMALLINT NameLength3)
{
    SQLProceduresTask<true>::TaskParameters parameters = {CatalogName, NameLength1, SchemaName,
                                                          NameLength2, ProcName,    NameLength3};
    return DoTask<SQLProceduresTask<true>>("SQLProceduresW", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType,
                                                      SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                                                      SQLCHAR* SchemaName, SQLSMALLINT NameLength2,
                                                      SQLCHAR* TableName, SQLSMALLINT NameLength3,
                                                      SQLUSMALLINT Scope, SQLUSMALLINT Nullable)
{
    SQLSpecialColumnsTask<false>::TaskParameters parameters = {IdentifierType, CatalogName, NameLength1,
                                                               SchemaName,     NameLength2, TableName,
                                                               NameLength3,    Scope,       Nullable};
    return DoTask<SQLSpecialColumnsTask<false>>("SQLSpecialColumns", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSpecialColumnsW(SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType,
                                                       SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                                       SQLWCHAR* SchemaName, SQLSMALLINT NameLength2,
                                                       SQLWCHAR* TableName, SQLSMALLINT NameLength3,
                                                       SQLUSMALLINT Scope, SQLUSMALLINT Nullable)
{
    SQLSpecialColumnsTask<true>::TaskParameters parameters = {IdentifierType, CatalogName, NameLength1,
                                                              SchemaName,     NameLength2, TableName,
                                                              NameLength3,    Scope,       Nullable};
    return DoTask<SQLSpecialColumnsTask<true>>("SQLSpecialColumnsW", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLStatistics(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                  SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                  SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                                  SQLSMALLINT NameLength3, SQLUSMALLINT Unique,
                                                  SQLUSMALLINT Reserved)
{
    SQLStatisticsTask<false>::TaskParameters parameters = {CatalogName, NameLength1, SchemaName, NameLength2,
                                                           TableName,   NameLength3, Unique,     Reserved};
    return DoTask<SQLStatisticsTask<false>>("SQLStatistics", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLStatisticsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                   SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                   SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                                   SQLSMALLINT NameLength3, SQLUSMALLINT Unique,
                                                   SQLUSMALLINT Reserved)
{
    SQLStatisticsTask<true>::TaskParameters parameters = {CatalogName, NameLength1, SchemaName, NameLength2,
                                                          TableName,   NameLength3, Unique,     Reserved};
    return DoTask<SQLStatisticsTask<true>>("SQLStatisticsW", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                       SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                       SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                                       SQLSMALLINT NameLength3)
{
    SQLTablePrivilegesTask<false>::TaskParameters parameters = {CatalogName, NameLength1, SchemaName,
                                                                NameLength2, TableName,   NameLength3};
    return DoTask<SQLTablePrivilegesTask<false>>("SQLTablePrivileges", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTablePrivilegesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                        SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                        SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                                        SQLSMALLINT NameLength3)
{
    SQLTablePrivilegesTask<true>::TaskParameters parameters = {CatalogName, NameLength1, SchemaName,
                                                               NameLength2, TableName,   NameLength3};
    return DoTask<SQLTablePrivilegesTask<true>>("SQLTablePrivilegesW", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTables(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                              SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                              SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                              SQLSMALLINT NameLength3, SQLCHAR* TableType,
                                              SQLSMALLINT NameLength4)
{
    SQLTablesTask<false>::TaskParameters parameters = {CatalogName, NameLength1, SchemaName, NameLength2,
                                                       TableName,   NameLength3, TableType,  NameLength4};
    return DoTask<SQLTablesTask<false>>("SQLTables", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTablesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                               SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                               SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                               SQLSMALLINT NameLength3, SQLWCHAR* TableType,
                                               SQLSMALLINT NameLength4)
{
    SQLTablesTask<true>::TaskParameters parameters = {CatalogName, NameLength1, SchemaName, NameLength2,
                                                      TableName,   NameLength3, TableType,  NameLength4};
    return DoTask<SQLTablesTask<true>>("SQLTablesW", StatementHandle, parameters);
}
