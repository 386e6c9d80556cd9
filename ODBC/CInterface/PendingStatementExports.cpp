// The statement exports whose work arrives with the execution and catalog layers: a known
// statement answers HYC00 "FunctionNotAvailable" through the frame.
#include "ODBC/CInterface/Exports.h"

#include "ODBC/CInterface/CallFrame.h"
#include "Support/ComponentId.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

using namespace Orlek;
using namespace Orlek::ODBC;

namespace
{

// Gives catalog functions such as SQLTables and SQLPrimaryKeys an entry point that fails in a
// defined way instead of doing their work. Each export drops its other arguments and hands its
// name, its function number and the statement handle to AnswerNotAvailable, which runs a throwing
// action inside CallFrame<Statement>. The exports hold no error handling of their own, because the
// frame makes the SQLRETURN out of the exception. None of them has an output argument to reset, so
// all rely on the default in_onInvalid, Frame::NoOutputs.
template <typename OnInvalid = Frame::NoOutputs>
SQLRETURN AnswerNotAvailable(const char* in_functionName, std::uint16_t in_functionId, SQLHSTMT in_handle,
                             OnInvalid in_onInvalid = OnInvalid())
{
    // The error is raised inside the frame's action and not before it, so the handle is dealt with
    // first and the error has a statement to belong to. The action needs its return type spelled
    // out: it has no return statement, so the compiler would otherwise deduce void where the frame
    // is to get an SQLRETURN.
    return CallFrame<Statement>(
        in_functionName, in_functionId, in_handle,
        [&](Statement&) -> SQLRETURN {
            // The export's name goes in as the message's parameter, widened from the narrow
            // literal, so the text can tell the application which function was refused. A call of
            // SQLTablesW passes "SQLTablesW", while SQLTables passes "SQLTables". The Statement
            // parameter has no name because the action neither reads nor changes the statement.
            ORLEK_THROW(Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR,
                                                MSG_KEY("FunctionNotAvailable"),
                                                {Support::orlek_wstring(in_functionName)}));
        },
        in_onInvalid);
}

}  // namespace

// The casts to void mark the arguments as unused on purpose and keep the compiler from warning
// about them. As no pointer is followed and no length is checked, a null name or a negative length
// gets the same answer as good input.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumnPrivileges(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3, SQLCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)ColumnName;
    (void)NameLength4;
    // 56 is ODBC's number for SQLColumnPrivileges. It must stay in step with the name beside it,
    // since nothing here checks one against the other.
    return AnswerNotAvailable("SQLColumnPrivileges", 56, StatementHandle);
}

// Wide twin of SQLColumnPrivileges. It needs no text conversion, because the names are dropped
// unread.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumnPrivilegesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3, SQLWCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)ColumnName;
    (void)NameLength4;
    // The number is 56 again: ODBC numbers the function, not its character form. Only the name
    // tells the two forms apart in what is reported.
    return AnswerNotAvailable("SQLColumnPrivilegesW", 56, StatementHandle);
}

// The signature has to match the ODBC header exactly, unused arguments included, because
// applications and the driver manager call it through that prototype.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3, SQLCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)ColumnName;
    (void)NameLength4;
    // 40 is SQLColumns; the neighbouring SQLColumnPrivileges has 56, so the numbers do not follow
    // the order of the exports.
    return AnswerNotAvailable("SQLColumns", 40, StatementHandle);
}

// Differs from SQLColumns only in the SQLWCHAR pointers and in the name it reports.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumnsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3, SQLWCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)ColumnName;
    (void)NameLength4;
    return AnswerNotAvailable("SQLColumnsW", 40, StatementHandle);
}

// Takes two table names, the primary key's and the foreign key's, each in three parts with a
// length. All twelve arguments are dropped, so a call that names neither table is not told apart
// from one that names both.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT StatementHandle, SQLCHAR* PKCatalogName, SQLSMALLINT NameLength1, SQLCHAR* PKSchemaName, SQLSMALLINT NameLength2, SQLCHAR* PKTableName, SQLSMALLINT NameLength3, SQLCHAR* FKCatalogName, SQLSMALLINT NameLength4, SQLCHAR* FKSchemaName, SQLSMALLINT NameLength5, SQLCHAR* FKTableName, SQLSMALLINT NameLength6)
{
    (void)PKCatalogName;
    (void)NameLength1;
    (void)PKSchemaName;
    (void)NameLength2;
    (void)PKTableName;
    (void)NameLength3;
    (void)FKCatalogName;
    (void)NameLength4;
    (void)FKSchemaName;
    (void)NameLength5;
    (void)FKTableName;
    (void)NameLength6;
    // The answer is the same whichever of the two tables was given, as only the name and 60 go on.
    return AnswerNotAvailable("SQLForeignKeys", 60, StatementHandle);
}

// The wide form keeps the narrow form's argument order, primary key table first, which matters as
// soon as the arguments are read: the two groups have the same types, and a swap would still
// compile.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLForeignKeysW(SQLHSTMT StatementHandle, SQLWCHAR* PKCatalogName, SQLSMALLINT NameLength1, SQLWCHAR* PKSchemaName, SQLSMALLINT NameLength2, SQLWCHAR* PKTableName, SQLSMALLINT NameLength3, SQLWCHAR* FKCatalogName, SQLSMALLINT NameLength4, SQLWCHAR* FKSchemaName, SQLSMALLINT NameLength5, SQLWCHAR* FKTableName, SQLSMALLINT NameLength6)
{
    (void)PKCatalogName;
    (void)NameLength1;
    (void)PKSchemaName;
    (void)NameLength2;
    (void)PKTableName;
    (void)NameLength3;
    (void)FKCatalogName;
    (void)NameLength4;
    (void)FKSchemaName;
    (void)NameLength5;
    (void)FKTableName;
    (void)NameLength6;
    return AnswerNotAvailable("SQLForeignKeysW", 60, StatementHandle);
}

// DataType is not looked at, so a request for all types and one for a single or unknown type end
// alike.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
{
    (void)DataType;
    // No result set is opened on the statement, so there are no type rows to fetch after this
    // call.
    return AnswerNotAvailable("SQLGetTypeInfo", 47, StatementHandle);
}

// Has no text argument, yet a W form exists because the function's result set holds text; the two
// signatures are therefore identical apart from the name.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
{
    (void)DataType;
    return AnswerNotAvailable("SQLGetTypeInfoW", 47, StatementHandle);
}

// Names one table in three parts; unlike SQLForeignKeys there is no second group.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    // 65 goes with both forms of SQLPrimaryKeys.
    return AnswerNotAvailable("SQLPrimaryKeys", 65, StatementHandle);
}

// The lengths would count SQLWCHAR units here and bytes of SQLCHAR text in the narrow form, a
// difference to keep in mind once they are used.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLPrimaryKeysW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    return AnswerNotAvailable("SQLPrimaryKeysW", 65, StatementHandle);
}

// Its third and fourth names are a procedure and a column, where SQLColumns has a table and a
// column.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* ProcName, SQLSMALLINT NameLength3, SQLCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)ProcName;
    (void)NameLength3;
    (void)ColumnName;
    (void)NameLength4;
    // 66 is this function and 67 is SQLProcedures; the two are easily mixed up when copying a
    // call.
    return AnswerNotAvailable("SQLProcedureColumns", 66, StatementHandle);
}

// Reports its own W name with the number of the narrow form.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProcedureColumnsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* ProcName, SQLSMALLINT NameLength3, SQLWCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)ProcName;
    (void)NameLength3;
    (void)ColumnName;
    (void)NameLength4;
    return AnswerNotAvailable("SQLProcedureColumnsW", 66, StatementHandle);
}

// Takes no column name, which is what sets its argument list apart from that of
// SQLProcedureColumns.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProcedures(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* ProcName, SQLSMALLINT NameLength3)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)ProcName;
    (void)NameLength3;
    return AnswerNotAvailable("SQLProcedures", 67, StatementHandle);
}

// The handle is the one argument that still matters: it decides whether the action that throws is
// reached.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProceduresW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* ProcName, SQLSMALLINT NameLength3)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)ProcName;
    (void)NameLength3;
    return AnswerNotAvailable("SQLProceduresW", 67, StatementHandle);
}

// IdentifierType, Scope and Nullable are plain numbers and are dropped like the names, so a value
// outside ODBC's range is not reported as such.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3, SQLUSMALLINT Scope, SQLUSMALLINT Nullable)
{
    (void)IdentifierType;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)Scope;
    (void)Nullable;
    return AnswerNotAvailable("SQLSpecialColumns", 52, StatementHandle);
}

// The numeric arguments have the same types as in the narrow form; only the three names become
// SQLWCHAR.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSpecialColumnsW(SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3, SQLUSMALLINT Scope, SQLUSMALLINT Nullable)
{
    (void)IdentifierType;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)Scope;
    (void)Nullable;
    return AnswerNotAvailable("SQLSpecialColumnsW", 52, StatementHandle);
}

// Unique and Reserved are two adjacent arguments of one type, so the compiler would not notice an
// exchange of them.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLStatistics(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3, SQLUSMALLINT Unique, SQLUSMALLINT Reserved)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)Unique;
    (void)Reserved;
    return AnswerNotAvailable("SQLStatistics", 53, StatementHandle);
}

// Shares 53 with SQLStatistics and differs in the name handed on.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLStatisticsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3, SQLUSMALLINT Unique, SQLUSMALLINT Reserved)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)Unique;
    (void)Reserved;
    return AnswerNotAvailable("SQLStatisticsW", 53, StatementHandle);
}

// Covers whole tables, so it lacks the column name that SQLColumnPrivileges takes.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    return AnswerNotAvailable("SQLTablePrivileges", 70, StatementHandle);
}

// Passes 70, as the narrow form does, and not the 56 of the column privileges.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTablePrivilegesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    return AnswerNotAvailable("SQLTablePrivilegesW", 70, StatementHandle);
}

// The special calls ODBC defines for listing catalogs, schemas or table types are not recognised,
// as TableType and the names go unread.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTables(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3, SQLCHAR* TableType, SQLSMALLINT NameLength4)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)TableType;
    (void)NameLength4;
    return AnswerNotAvailable("SQLTables", 54, StatementHandle);
}

// An application that lists tables through the wide interface gets its refusal here, under the
// name SQLTablesW.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTablesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3, SQLWCHAR* TableType, SQLSMALLINT NameLength4)
{
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)TableType;
    (void)NameLength4;
    return AnswerNotAvailable("SQLTablesW", 54, StatementHandle);
}
