// The task classes of the catalog functions: names cached as text, the argument vector, the connection's
// call.
#pragma once

#include "ODBC/CInterface/StatementTasks.h"
#include "ODBC/CatalogFunctions/CatalogFunctionId.h"
#include "Support/EncodingType.h"
#include "Support/Variant.h"
#include "Support/orlek_wstring.h"

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace Orlek
{
namespace ODBC
{

// True gives SQLWCHAR, false SQLCHAR. The choice also decides which ConvertName overload
// CacheParameters calls, as that goes by the pointer type.
template <bool W>
using CatalogChar = typename std::conditional<W, SQLWCHAR, SQLCHAR>::type;

namespace CatalogTaskSteps
{

// One name argument as text: null stays null, SQL_NTS reads to the
// terminator, a count is bytes (ANSI, in the application's encoding) or
// code units (wide). An ANSI length below 0 other than SQL_NTS throws HY090.
Support::orlek_wstring ConvertName(const SQLCHAR* in_name, SQLSMALLINT in_length,
                                   Support::EncodingType in_encoding);
Support::orlek_wstring ConvertName(const SQLWCHAR* in_name, SQLSMALLINT in_length,
                                   Support::EncodingType in_encoding);

// The application's character encoding of the statement's connection, read once per call.
Support::EncodingType GetAppCharEncoding(Statement& in_statement);

// The catalog argument through AddCatalogParameter for the function's table.
void AddCatalog(CatalogFunctionId in_id, Statement& io_statement, const Support::orlek_wstring& in_catalog,
                bool in_isPatternValue, std::vector<Support::Variant>& io_arguments);

// Whether a null SQLTables catalog stands in as a pattern: not under ODBC 2 behaviour.
bool IsTablesCatalogPattern(Statement& in_statement);

// Runs the function through the statement's connection. in_arguments must follow the order of the
// ODBC call, as the arguments are known by their place.
SQLRETURN Execute(Statement& io_statement, CatalogFunctionId in_id,
                  const std::vector<Support::Variant>& in_arguments);

}  // namespace CatalogTaskSteps

// The names of a catalog call, converted when the task is made (on the
// application's thread), so that a pool worker never reads the application's
// buffers. TaskT gives NAME_COUNT, Names(parameters) as (text, length) pairs in
// call order, and DO_STEP, its static Do step (statement, parameters, cached).
template <typename TaskT, typename Parameters, bool W, std::size_t N>
class CatalogTask : public StatementTask<TaskT, Parameters>
{
public:
    using CachedParameters = std::array<Support::orlek_wstring, N>;
    using NamePair = std::pair<const CatalogChar<W>*, SQLSMALLINT>;

    // in_statement must not be null, as it is dereferenced to find the encoding. If a name's
    // length is refused, the exception leaves the constructor and no task exists, so nothing is
    // left for a pool worker to run.
    CatalogTask(Statement* in_statement, const Parameters& in_parameters)
        : StatementTask<TaskT, Parameters>(in_statement, in_parameters)
    {
        CacheParameters(in_parameters, CatalogTaskSteps::GetAppCharEncoding(*in_statement), m_cached);
    }

    // Shared by the constructor, which fills the member, and DoSynchronously, which fills a local
    // array. TaskT::Names must return exactly N pairs, which the array type enforces.
    static void CacheParameters(const Parameters& in_parameters, Support::EncodingType in_encoding,
                                CachedParameters& out_cached)
    {
        const std::array<NamePair, N> names = TaskT::Names(in_parameters);
        for (std::size_t i = 0; i < N; ++i)
        {
            // A name keeps its place in the call, so index 0 is a catalog in every task built on
            // this class. If name 2 throws, names 0 and 1 are already set, but neither caller goes
            // on to use them.
            out_cached[i] = CatalogTaskSteps::ConvertName(names[i].first, names[i].second, in_encoding);
        }
    }

    // Makes no task object: the names live in a local array for the length of the call. All of
    // them are converted before DO_STEP runs, so a bad length ends the call with nothing sent to
    // the connection.
    static SQLRETURN DoSynchronously(Statement& io_statement, const Parameters& in_parameters)
    {
        CachedParameters cached;
        CacheParameters(in_parameters, CatalogTaskSteps::GetAppCharEncoding(io_statement), cached);
        return TaskT::DO_STEP(io_statement, in_parameters, cached);
    }

    // The pool's work: the names as they were when the task was made.
    SQLRETURN DoWork() { return TaskT::DO_STEP(*this->m_handle, this->m_parameters, m_cached); }

private:
    // Filled in the constructor and then only read, by DoWork. A step must take its text from
    // here, since the buffers behind the pointers in m_parameters may be gone when a worker runs.
    CachedParameters m_cached;
};

// The shape shared by the functions whose arguments are a catalog and
// further names, in that order.
template <bool W>
struct CatalogNames3
{
    CatalogChar<W>* CatalogName;
    SQLSMALLINT NameLength1;
    CatalogChar<W>* SchemaName;
    SQLSMALLINT NameLength2;
    // Holds the procedure name in SQLProcedures.
    CatalogChar<W>* TableName;
    SQLSMALLINT NameLength3;
};

// Chosen by the record's type, so NamesCatalogTask::Names is written once for three and four
// names. The pairs point into the application's buffers and own nothing.
template <bool W>
std::array<std::pair<const CatalogChar<W>*, SQLSMALLINT>, 3> NamesOf(const CatalogNames3<W>& in_p)
{
    // The outer braces are for std::array, the next for the plain array inside it, the innermost
    // for one pair each. With one level fewer, the first pair would be taken for the inner array.
    return {{{in_p.CatalogName, in_p.NameLength1},
             {in_p.SchemaName, in_p.NameLength2},
             {in_p.TableName, in_p.NameLength3}}};
}

// CatalogNames3 with a column name after it. In SQLProcedureColumns the TableName field holds the
// procedure name.
template <bool W>
struct CatalogNames4
{
    CatalogChar<W>* CatalogName;
    SQLSMALLINT NameLength1;
    CatalogChar<W>* SchemaName;
    SQLSMALLINT NameLength2;
    CatalogChar<W>* TableName;
    SQLSMALLINT NameLength3;
    CatalogChar<W>* ColumnName;
    SQLSMALLINT NameLength4;
};

template <bool W>
std::array<std::pair<const CatalogChar<W>*, SQLSMALLINT>, 4> NamesOf(const CatalogNames4<W>& in_p)
{
    return {{{in_p.CatalogName, in_p.NameLength1},
             {in_p.SchemaName, in_p.NameLength2},
             {in_p.TableName, in_p.NameLength3},
             {in_p.ColumnName, in_p.NameLength4}}};
}

// A catalog function whose arguments are only names, the catalog first and
// resolved through AddCatalogParameter; each Do step runs DoNames.
template <typename TaskT, typename Parameters, bool W, std::size_t N>
class NamesCatalogTask : public CatalogTask<TaskT, Parameters, W, N>
{
public:
    using Base = CatalogTask<TaskT, Parameters, W, N>;
    using Base::Base;

    // The record is left unnamed because all text must come from in_cached. For SQLColumns with
    // null, "app", "orders" and null, the catalog goes in through AddCatalog, followed by "app",
    // "orders" and the null text.
    static SQLRETURN DoNames(Statement& io_statement, const Parameters&,
                             const typename Base::CachedParameters& in_cached)
    {
        std::vector<Support::Variant> arguments;
        arguments.reserve(N);
        // Called on TaskT and not on this class, so that the version in SQLTablesTask hides the
        // default below.
        const bool isPattern = TaskT::IsCatalogPattern(io_statement, in_cached[0]);
        CatalogTaskSteps::AddCatalog(TaskT::CATALOG_ID, io_statement, in_cached[0], isPattern, arguments);
        // Starts at 1 because the catalog, at index 0, went in through AddCatalog. Starting at 0
        // would pass it twice and shift the rest.
        for (std::size_t i = 1; i < N; ++i)
        {
            arguments.emplace_back(in_cached[i]);
        }
        return CatalogTaskSteps::Execute(io_statement, TaskT::CATALOG_ID, arguments);
    }

    // SQLTablesTask hides this with its own version, as no NamesOf takes its record. A template's
    // member is compiled only when used, so the default is no obstacle there.
    static std::array<typename Base::NamePair, N> Names(const Parameters& in_parameters)
    {
        return NamesOf(in_parameters);
    }

    // Unless TaskT says otherwise, a catalog is a plain name, even a null one.
    static bool IsCatalogPattern(Statement&, const Support::orlek_wstring&) { return false; }
};

// Laid out like CatalogNames4, but its last name is the table type, so it is a type of its own and
// SQLTablesTask lists the pairs itself.
template <bool W>
struct SQLTablesParameters
{
    CatalogChar<W>* CatalogName;
    SQLSMALLINT NameLength1;
    CatalogChar<W>* SchemaName;
    SQLSMALLINT NameLength2;
    CatalogChar<W>* TableName;
    SQLSMALLINT NameLength3;
    CatalogChar<W>* TableType;
    SQLSMALLINT NameLength4;
};

// Writes what the tasks with only names have in common: the inherited constructor, the ids, the Do
// step and DO_STEP. It must be expanded in a class template whose parameter is called W, and its
// public: also covers the members written after it. #Class leaves out the template argument, so
// both forms get the same TASK_NAME. Each class gets a step under its own name, which just calls
// DoNames.
#define ORLEK_CATALOG_TASK_HEAD(Class, Parameters, Count, ApiId, AsyncIndex, CatalogId, DoStep) \
public:                                                                                         \
    using Base = NamesCatalogTask<Class<W>, Parameters, W, Count>;                              \
    using Base::Base;                                                                           \
    static constexpr ODBCFunctionId FUNCTION_ID = ApiId;                                        \
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::AsyncIndex;                  \
    static constexpr const char* TASK_NAME = #Class;                                            \
    static constexpr CatalogFunctionId CATALOG_ID = CatalogId;                                  \
    static SQLRETURN DoStep(Statement& io_statement, const Parameters& in_parameters,           \
                            const typename Base::CachedParameters& in_cached)                   \
    {                                                                                           \
        return Base::DoNames(io_statement, in_parameters, in_cached);                           \
    }                                                                                           \
    static constexpr auto DO_STEP = &Class::DoStep;

template <bool W>
class SQLTablesTask : public NamesCatalogTask<SQLTablesTask<W>, SQLTablesParameters<W>, W, 4>
{
    ORLEK_CATALOG_TASK_HEAD(SQLTablesTask, SQLTablesParameters<W>, 4, SQL_API_SQLTABLES, ASYNC_IDX_TABLES,
                            CATALOG_FN_TABLES, DoTables)

    static std::array<typename Base::NamePair, 4> Names(const SQLTablesParameters<W>& in_p)
    {
        return {{{in_p.CatalogName, in_p.NameLength1},
                 {in_p.SchemaName, in_p.NameLength2},
                 {in_p.TableName, in_p.NameLength3},
                 {in_p.TableType, in_p.NameLength4}}};
    }

    // A given catalog is a name as it is; a null one stands in as a pattern under ODBC 3 behaviour.
    static bool IsCatalogPattern(Statement& in_statement, const Support::orlek_wstring& in_catalog)
    {
        // The version is looked up only for a null catalog. Null gives true under SQL_OV_ODBC3 and
        // false under SQL_OV_ODBC2; "sales" gives false under both.
        return in_catalog.IsNull() && CatalogTaskSteps::IsTablesCatalogPattern(in_statement);
    }
};

template <bool W>
class SQLTablePrivilegesTask : public NamesCatalogTask<SQLTablePrivilegesTask<W>, CatalogNames3<W>, W, 3>
{
    ORLEK_CATALOG_TASK_HEAD(SQLTablePrivilegesTask, CatalogNames3<W>, 3, SQL_API_SQLTABLEPRIVILEGES,
                            ASYNC_IDX_TABLE_PRIVILEGES, CATALOG_FN_TABLE_PRIVILEGES, DoTablePrivileges)
};

// The count 3 stands both here and in the macro's Base. If they differed, using Base::Base would
// name a class that is not the direct base, and it would not compile.
template <bool W>
class SQLPrimaryKeysTask : public NamesCatalogTask<SQLPrimaryKeysTask<W>, CatalogNames3<W>, W, 3>
{
    ORLEK_CATALOG_TASK_HEAD(SQLPrimaryKeysTask, CatalogNames3<W>, 3, SQL_API_SQLPRIMARYKEYS,
                            ASYNC_IDX_PRIMARY_KEYS, CATALOG_FN_PRIMARY_KEYS, DoPrimaryKeys)
};

template <bool W>
class SQLProceduresTask : public NamesCatalogTask<SQLProceduresTask<W>, CatalogNames3<W>, W, 3>
{
    ORLEK_CATALOG_TASK_HEAD(SQLProceduresTask, CatalogNames3<W>, 3, SQL_API_SQLPROCEDURES,
                            ASYNC_IDX_PROCEDURES, CATALOG_FN_PROCEDURES, DoProcedures)
};

// A null schema, table or column is passed on as a null text and not left out, or the names after
// it would move up a place.
template <bool W>
class SQLColumnsTask : public NamesCatalogTask<SQLColumnsTask<W>, CatalogNames4<W>, W, 4>
{
    ORLEK_CATALOG_TASK_HEAD(SQLColumnsTask, CatalogNames4<W>, 4, SQL_API_SQLCOLUMNS, ASYNC_IDX_COLUMNS,
                            CATALOG_FN_COLUMNS, DoColumns)
};

template <bool W>
class SQLColumnPrivilegesTask : public NamesCatalogTask<SQLColumnPrivilegesTask<W>, CatalogNames4<W>, W, 4>
{
    ORLEK_CATALOG_TASK_HEAD(SQLColumnPrivilegesTask, CatalogNames4<W>, 4, SQL_API_SQLCOLUMNPRIVILEGES,
                            ASYNC_IDX_COLUMN_PRIVILEGES, CATALOG_FN_COLUMN_PRIVILEGES, DoColumnPrivileges)
};

// CATALOG_FN_PROCEDURE_COLUMNS is what sets this call apart from SQLColumns and
// SQLColumnPrivileges at the connection; the record and the shared step are the same.
template <bool W>
class SQLProcedureColumnsTask : public NamesCatalogTask<SQLProcedureColumnsTask<W>, CatalogNames4<W>, W, 4>
{
    ORLEK_CATALOG_TASK_HEAD(SQLProcedureColumnsTask, CatalogNames4<W>, 4, SQL_API_SQLPROCEDURECOLUMNS,
                            ASYNC_IDX_PROCEDURE_COLUMNS, CATALOG_FN_PROCEDURE_COLUMNS, DoProcedureColumns)
};

#undef ORLEK_CATALOG_TASK_HEAD

// NameLength1 to NameLength3 go with the primary key names, NameLength4 to NameLength6 with the
// foreign key names.
template <bool W>
struct SQLForeignKeysParameters
{
    CatalogChar<W>* PKCatalogName;
    SQLSMALLINT NameLength1;
    CatalogChar<W>* PKSchemaName;
    SQLSMALLINT NameLength2;
    CatalogChar<W>* PKTableName;
    SQLSMALLINT NameLength3;
    CatalogChar<W>* FKCatalogName;
    SQLSMALLINT NameLength4;
    CatalogChar<W>* FKSchemaName;
    SQLSMALLINT NameLength5;
    CatalogChar<W>* FKTableName;
    SQLSMALLINT NameLength6;
};

// Both catalogs are passed as given: a null one stays null.
template <bool W>
class SQLForeignKeysTask : public CatalogTask<SQLForeignKeysTask<W>, SQLForeignKeysParameters<W>, W, 6>
{
public:
    using Base = CatalogTask<SQLForeignKeysTask<W>, SQLForeignKeysParameters<W>, W, 6>;
    using Base::Base;
    // HoldKindOf has no case for this id, so the call is a long one that a cancel may end.
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLFOREIGNKEYS;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_FOREIGN_KEYS;
    static constexpr const char* TASK_NAME = "SQLForeignKeysTask";

    static std::array<typename Base::NamePair, 6> Names(const SQLForeignKeysParameters<W>& in_p)
    {
        return {{{in_p.PKCatalogName, in_p.NameLength1},
                 {in_p.PKSchemaName, in_p.NameLength2},
                 {in_p.PKTableName, in_p.NameLength3},
                 {in_p.FKCatalogName, in_p.NameLength4},
                 {in_p.FKSchemaName, in_p.NameLength5},
                 {in_p.FKTableName, in_p.NameLength6}}};
    }

    static SQLRETURN DoForeignKeys(Statement& io_statement, const SQLForeignKeysParameters<W>&,
                                   const typename Base::CachedParameters& in_cached)
    {
        // Makes one argument from each cached name, in order, six in all. With no AddCatalog there
        // is no table id and no pattern flag to work out.
        std::vector<Support::Variant> arguments(in_cached.begin(), in_cached.end());
        return CatalogTaskSteps::Execute(io_statement, CATALOG_FN_FOREIGN_KEYS, arguments);
    }
    // Must stand after DoForeignKeys, as the initializer of a static member can name only what the
    // class has declared before it.
    static constexpr auto DO_STEP = &SQLForeignKeysTask::DoForeignKeys;
};

// The catalog, schema and table names of the functions that take exactly those three.
template <bool W, typename Parameters>
std::array<std::pair<const CatalogChar<W>*, SQLSMALLINT>, 3> CatalogSchemaTableNames(const Parameters& in_p)
{
    // Takes any record with these six field names. Its other fields, such as Scope or Unique, are
    // numbers and need no conversion.
    return {{{in_p.CatalogName, in_p.NameLength1},
             {in_p.SchemaName, in_p.NameLength2},
             {in_p.TableName, in_p.NameLength3}}};
}

template <bool W>
struct SQLSpecialColumnsParameters
{
    SQLUSMALLINT IdentifierType;
    CatalogChar<W>* CatalogName;
    SQLSMALLINT NameLength1;
    CatalogChar<W>* SchemaName;
    SQLSMALLINT NameLength2;
    CatalogChar<W>* TableName;
    SQLSMALLINT NameLength3;
    SQLUSMALLINT Scope;
    SQLUSMALLINT Nullable;
};

// The identifier type comes before the names, scope and nullable after them.
template <bool W>
class SQLSpecialColumnsTask
    : public CatalogTask<SQLSpecialColumnsTask<W>, SQLSpecialColumnsParameters<W>, W, 3>
{
public:
    using Base = CatalogTask<SQLSpecialColumnsTask<W>, SQLSpecialColumnsParameters<W>, W, 3>;
    using Base::Base;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLSPECIALCOLUMNS;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_SPECIAL_COLUMNS;
    static constexpr const char* TASK_NAME = "SQLSpecialColumnsTask";

    static std::array<typename Base::NamePair, 3> Names(const SQLSpecialColumnsParameters<W>& in_p)
    {
        // W is given explicitly because it cannot be deduced: the function knows Parameters only
        // as a plain type.
        return CatalogSchemaTableNames<W>(in_p);
    }

    // Takes only the three numbers from in_parameters. The names come from in_cached, which stays
    // valid in a pool run.
    static SQLRETURN DoSpecialColumns(Statement& io_statement,
                                      const SQLSpecialColumnsParameters<W>& in_parameters,
                                      const typename Base::CachedParameters& in_cached)
    {
        std::vector<Support::Variant> arguments;
        // One number, three names and two more numbers.
        arguments.reserve(6);
        // The cast fixes the type that the Variant is built from. This argument has to go in
        // before AddCatalog, so that it stays ahead of the catalog.
        arguments.emplace_back(static_cast<std::uint16_t>(in_parameters.IdentifierType));
        // The false makes even a null catalog count as a name here, whatever the ODBC version.
        CatalogTaskSteps::AddCatalog(CATALOG_FN_SPECIAL_COLUMNS, io_statement, in_cached[0], false,
                                     arguments);
        arguments.emplace_back(in_cached[1]);
        arguments.emplace_back(in_cached[2]);
        arguments.emplace_back(static_cast<std::uint16_t>(in_parameters.Scope));
        arguments.emplace_back(static_cast<std::uint16_t>(in_parameters.Nullable));
        return CatalogTaskSteps::Execute(io_statement, CATALOG_FN_SPECIAL_COLUMNS, arguments);
    }
    static constexpr auto DO_STEP = &SQLSpecialColumnsTask::DoSpecialColumns;
};

template <bool W>
struct SQLStatisticsParameters
{
    CatalogChar<W>* CatalogName;
    SQLSMALLINT NameLength1;
    CatalogChar<W>* SchemaName;
    SQLSMALLINT NameLength2;
    CatalogChar<W>* TableName;
    SQLSMALLINT NameLength3;
    SQLUSMALLINT Unique;
    SQLUSMALLINT Reserved;
};

// Differs from SQLSpecialColumnsTask in that no number comes before the names, so the catalog is
// the first argument.
template <bool W>
class SQLStatisticsTask : public CatalogTask<SQLStatisticsTask<W>, SQLStatisticsParameters<W>, W, 3>
{
public:
    using Base = CatalogTask<SQLStatisticsTask<W>, SQLStatisticsParameters<W>, W, 3>;
    using Base::Base;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLSTATISTICS;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_STATISTICS;
    static constexpr const char* TASK_NAME = "SQLStatisticsTask";

    static std::array<typename Base::NamePair, 3> Names(const SQLStatisticsParameters<W>& in_p)
    {
        return CatalogSchemaTableNames<W>(in_p);
    }

    static SQLRETURN DoStatistics(Statement& io_statement, const SQLStatisticsParameters<W>& in_parameters,
                                  const typename Base::CachedParameters& in_cached)
    {
        std::vector<Support::Variant> arguments;
        arguments.reserve(5);
        CatalogTaskSteps::AddCatalog(CATALOG_FN_STATISTICS, io_statement, in_cached[0], false, arguments);
        arguments.emplace_back(in_cached[1]);
        arguments.emplace_back(in_cached[2]);
        // Both numbers go on unchecked in the record's order, after the three names.
        arguments.emplace_back(static_cast<std::uint16_t>(in_parameters.Unique));
        arguments.emplace_back(static_cast<std::uint16_t>(in_parameters.Reserved));
        return CatalogTaskSteps::Execute(io_statement, CATALOG_FN_STATISTICS, arguments);
    }
    static constexpr auto DO_STEP = &SQLStatisticsTask::DoStatistics;
};

// Holds no pointer, so the task has no text to save from the application's buffers and can do
// without CatalogTask and its cache.
struct SQLGetTypeInfoParameters
{
    SQLSMALLINT DataType;
};

// Shared by SQLGetTypeInfo and SQLGetTypeInfoW: no text argument.
class SQLGetTypeInfoTask : public StatementTask<SQLGetTypeInfoTask, SQLGetTypeInfoParameters>
{
public:
    using StatementTask::StatementTask;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLGETTYPEINFO;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_GET_TYPE_INFO;
    static constexpr const char* TASK_NAME = "SQLGetTypeInfoTask";

    // Needs no separate Do step: there is nothing to convert and no catalog to resolve, so it
    // builds the single argument and runs the call.
    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        std::vector<Support::Variant> arguments;
        arguments.reserve(1);
        // Signed, unlike the numbers of SQLSpecialColumns and SQLStatistics, as ODBC type codes
        // may be negative: SQL_BIGINT is -5.
        arguments.emplace_back(static_cast<std::int16_t>(in_parameters.DataType));
        return CatalogTaskSteps::Execute(io_statement, CATALOG_FN_GET_TYPE_INFO, arguments);
    }
};

}  // namespace ODBC
}  // namespace Orlek
