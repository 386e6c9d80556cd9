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
    typename TaskT::TaskParameters parameters = {in_arguments...};
    return DoTask<TaskT>(in_functionName, in_statement, parameters);
}

}  // namespace

// The argument shapes: each export's parameters after the statement handle (with the text type of
// its width), the same names as the call's arguments, and its task for a width.
// clang-format off
#define CATALOG_NAMES3_PARAMETERS(C_) C_* CatalogName, SQLSMALLINT NameLength1, C_* SchemaName, \
    SQLSMALLINT NameLength2, C_* TableName, SQLSMALLINT NameLength3
#define CATALOG_NAMES3_ARGUMENTS CatalogName, NameLength1, SchemaName, NameLength2, TableName, NameLength3

#define CATALOG_NAMES4_PARAMETERS(C_) CATALOG_NAMES3_PARAMETERS(C_), C_* FourthName, SQLSMALLINT NameLength4
#define CATALOG_NAMES4_ARGUMENTS CATALOG_NAMES3_ARGUMENTS, FourthName, NameLength4

#define CATALOG_FOREIGN_KEYS_PARAMETERS(C_) C_* PKCatalogName, SQLSMALLINT NameLength1, C_* PKSchemaName, \
    SQLSMALLINT NameLength2, C_* PKTableName, SQLSMALLINT NameLength3, C_* FKCatalogName, \
    SQLSMALLINT NameLength4, C_* FKSchemaName, SQLSMALLINT NameLength5, C_* FKTableName, SQLSMALLINT NameLength6
#define CATALOG_FOREIGN_KEYS_ARGUMENTS PKCatalogName, NameLength1, PKSchemaName, NameLength2, PKTableName, \
    NameLength3, FKCatalogName, NameLength4, FKSchemaName, NameLength5, FKTableName, NameLength6

#define CATALOG_SPECIAL_PARAMETERS(C_) SQLUSMALLINT IdentifierType, CATALOG_NAMES3_PARAMETERS(C_), \
    SQLUSMALLINT Scope, SQLUSMALLINT Nullable
#define CATALOG_SPECIAL_ARGUMENTS IdentifierType, CATALOG_NAMES3_ARGUMENTS, Scope, Nullable

#define CATALOG_STATISTICS_PARAMETERS(C_) CATALOG_NAMES3_PARAMETERS(C_), SQLUSMALLINT Unique, \
    SQLUSMALLINT Reserved
#define CATALOG_STATISTICS_ARGUMENTS CATALOG_NAMES3_ARGUMENTS, Unique, Reserved

#define CATALOG_TYPE_INFO_PARAMETERS(C_) SQLSMALLINT DataType
#define CATALOG_TYPE_INFO_ARGUMENTS DataType
// clang-format on

// SQLGetTypeInfo has no text argument, so one task serves both widths.
#define CATALOG_TASK_NAMES3(Task_, W_) Task_<W_>
#define CATALOG_TASK_NAMES4(Task_, W_) Task_<W_>
#define CATALOG_TASK_FOREIGN_KEYS(Task_, W_) Task_<W_>
#define CATALOG_TASK_SPECIAL(Task_, W_) Task_<W_>
#define CATALOG_TASK_STATISTICS(Task_, W_) Task_<W_>
#define CATALOG_TASK_TYPE_INFO(Task_, W_) Task_

#define CATALOG_EXPORT(Function_, Task_, Shape_, Char_, W_, LogName_)                                    \
    ORLEK_ODBC_EXPORT SQLRETURN SQL_API Function_(SQLHSTMT StatementHandle,                              \
                                                  CATALOG_##Shape_##_PARAMETERS(Char_))                  \
    {                                                                                                    \
        return DoCatalogTask<CATALOG_TASK_##Shape_(Task_, W_)>(LogName_, StatementHandle,                \
                                                               CATALOG_##Shape_##_ARGUMENTS);            \
    }

#define CATALOG_FUNCTION(Function_, Task_, Shape_, WideLogName_)            \
    CATALOG_EXPORT(Function_, Task_, Shape_, SQLCHAR, false, #Function_)    \
    CATALOG_EXPORT(Function_##W, Task_, Shape_, SQLWCHAR, true, WideLogName_)
#include "ODBC/CInterface/CatalogFunctions.def"
