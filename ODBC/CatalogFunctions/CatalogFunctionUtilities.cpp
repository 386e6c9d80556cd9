// The argument checks of the catalog functions and the filter a null catalog argument stands for.
#include "ODBC/CatalogFunctions/CatalogFunctionUtilities.h"

#include "DSI/DSIPropertyUtilities.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AttributeData.h"
#include "Support/ComponentId.h"
#include "Support/DiagState.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Checks the arguments of ODBC catalog functions and works out the catalog filter that replaces a
// null argument. The two static checkers pick a set of checks by function id; arguments arrive as
// a vector read by position, so the indexes here must match the order in which the caller fills
// it. A wrong value from the application throws an ErrorException, while a vector that is too
// short is a driver error and aborts through Require. Limits and capabilities are read from the
// statement's parent connection at each check, and nothing is kept between calls.
[[noreturn]] void Broken(int in_line, const char* in_condition)
{
    ::orlek_abort("CatalogFunctionUtilities", "CatalogFunctions/CatalogFunctionUtilities", in_line,
                  "Assertion Failed: %s", in_condition);
}

// Takes the line and the condition text as arguments because __LINE__ must expand at the call;
// expanded in here it would give the same line for each caller. The text is only printed, so it
// need not match the tested expression.
void Require(bool in_holds, int in_line, const char* in_condition)
{
    if (!in_holds)
    {
        Broken(in_line, in_condition);
    }
}

// The checks read arguments through this wide string, and a null pointer from the application
// shows as IsNull() on the string, not as a property of the Variant.
const Support::orlek_wstring& NameOf(const Support::Variant& in_argument)
{
    return in_argument.GetWStringValue();
}

// Precondition for the checks built on it: the statement and its parent connection are not null,
// since both are dereferenced at once.
Connection& ConnectionOf(Statement* in_statement)
{
    return *in_statement->GetParentConnection();
}

// An information value the connection does not have comes back as 0, which the length checks read
// as "no limit".
std::uint16_t InfoUInt16(Statement* in_statement, SQLUSMALLINT in_infoType)
{
    const Support::AttributeValue value = ConnectionOf(in_statement).GetInfo(in_infoType);
    return (nullptr == value) ? 0 : value->GetUInt16Value();
}

// Covers two gaps with one result: no value for the information type, and a value that carries no
// text. Callers compare the result with "Y" or "N", so a gap matches neither and triggers no
// error.
Support::orlek_wstring InfoText(Statement* in_statement, SQLUSMALLINT in_infoType)
{
    const Support::AttributeValue value = ConnectionOf(in_statement).GetInfo(in_infoType);
    return ((nullptr == value) || (nullptr == value->GetWStringValue())) ? Support::orlek_wstring()
                                                                          : *value->GetWStringValue();
}

// A name that was not supplied: "" or "%".
bool IsUnspecified(const Support::orlek_wstring& in_name)
{
    return (0 == in_name.GetLength()) || (Support::orlek_wstring("%") == in_name);
}

// Shared by the table, column and procedure checks, which differ just in the message key.
void ThrowNull(const char* in_key)
{
    throw Support::ErrorException(Support::DIAG_INVALID_NULL_PTR, Support::ODBC_ERROR, in_key);
}

// The limit is inclusive: with a limit of 128, a name of 128 units passes and one of 129 throws. A
// limit of 0 means unknown or unlimited and turns the check off.
void CheckLength(Statement* in_statement, SQLUSMALLINT in_limitInfo, std::int32_t in_length, const char* in_key)
{
    const std::uint16_t limit = InfoUInt16(in_statement, in_limitInfo);
    if ((0 != limit) && (in_length > limit))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR, in_key));
    }
}

// Must run before a switch on the id. ValidateParametersForCatalogFunction has no default case, so
// an out-of-range id would pass there unchecked, and the default case of
// CheckOptionalFeaturesSupportedForCatalogFunction would treat it as an ordinary function.
void CheckCatalogId(CatalogFunctionId in_id)
{
    if ((in_id < 0) || (in_id > CATALOG_FN_LAST))
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidCatalogFuncID")));
    }
}

// Expects catalog, schema and table at 0, 1 and 2. The null checks come before the length checks,
// so a null argument is reported ahead of a name that is too long.
void ValidateTables(Statement* in_statement, CatalogFunctionId in_id, const std::vector<Support::Variant>& in_p,
                    bool in_m)
{
    Require(3 <= in_p.size(), __LINE__, "3 <= in_parameters.size()");
    CheckInvalidUseOfNullPointerForCatalogName(in_statement, in_p[0], in_m);
    CheckInvalidUseOfNullPointerForSchemaName(in_statement, in_p[1], in_m);
    // A null table name is accepted as long as the arguments are patterns; once they are
    // identifiers, a name is required.
    if (in_m)
    {
        CheckInvalidUseOfNullPointerForTableName(in_p[2]);
    }
    CheckInvalidCatalogNameLength(in_statement, in_p[0]);
    CheckInvalidSchemaNameLength(in_statement, in_p[1]);
    CheckInvalidTableNameLength(in_statement, in_p[2], in_id, in_m);
}

// Serves two functions with different rules for null. CATALOG_FN_COLUMNS accepts a null table and
// column unless the arguments are identifiers; CATALOG_FN_COLUMN_PRIVILEGES needs the table in
// either mode and the column just for identifiers.
void ValidateColumns(Statement* in_statement, CatalogFunctionId in_id, const std::vector<Support::Variant>& in_p,
                     bool in_m)
{
    Require(4 <= in_p.size(), __LINE__, "4 <= in_parameters.size()");
    CheckInvalidUseOfNullPointerForCatalogName(in_statement, in_p[0], in_m);
    CheckInvalidUseOfNullPointerForSchemaName(in_statement, in_p[1], in_m);
    if (CATALOG_FN_COLUMNS == in_id)
    {
        if (in_m)
        {
            CheckInvalidUseOfNullPointerForTableName(in_p[2]);
            // The flag can be a plain true because the enclosing branch has already established
            // identifier mode.
            CheckInvalidUseOfNullPointerForColumnName(in_p[3], true);
        }
    }
    else
    {
        CheckInvalidUseOfNullPointerForTableName(in_p[2]);
        CheckInvalidUseOfNullPointerForColumnName(in_p[3], in_m);
    }
    CheckInvalidCatalogNameLength(in_statement, in_p[0]);
    CheckInvalidSchemaNameLength(in_statement, in_p[1]);
    CheckInvalidTableNameLength(in_statement, in_p[2], in_id, in_m);
    CheckInvalidColumnNameLength(in_statement, in_p[3]);
}

// Two tables in one vector: catalog, schema and table at 0 to 2 for the first, and at 3 to 5 for
// the second.
void ValidateForeignKeys(Statement* in_statement, const std::vector<Support::Variant>& in_p, bool in_m)
{
    Require(6 <= in_p.size(), __LINE__, "6 <= in_parameters.size()");
    CheckInvalidUseOfNullPointerForCatalogName(in_statement, in_p[0], in_m);
    CheckInvalidUseOfNullPointerForSchemaName(in_statement, in_p[1], in_m);
    // Identifier mode needs both table names. Otherwise one is enough, so a caller can ask for the
    // keys on either side of a relation; two nulls throw.
    if (in_m)
    {
        CheckInvalidUseOfNullPointerForTableName(in_p[2]);
        CheckInvalidUseOfNullPointerForTableName(in_p[5]);
    }
    else
    {
        CheckInvalidUseOfNullPointerForTableNames(in_p[2], in_p[5]);
    }
    CheckInvalidCatalogNameLength(in_statement, in_p[0]);
    CheckInvalidSchemaNameLength(in_statement, in_p[1]);
    // Passing the foreign key id makes the name count in full, since this function is not among
    // those whose table argument is a pattern.
    CheckInvalidTableNameLength(in_statement, in_p[2], CATALOG_FN_FOREIGN_KEYS, in_m);
    CheckInvalidUseOfNullPointerForCatalogName(in_statement, in_p[3], in_m);
    CheckInvalidUseOfNullPointerForSchemaName(in_statement, in_p[4], in_m);
    CheckInvalidCatalogNameLength(in_statement, in_p[3]);
    CheckInvalidSchemaNameLength(in_statement, in_p[4]);
    CheckInvalidTableNameLength(in_statement, in_p[5], CATALOG_FN_FOREIGN_KEYS, in_m);
}

// The catalog, schema and table at in_first, in_first + 1 and in_first + 2, the table always required.
void ValidateKeyedTable(Statement* in_statement, CatalogFunctionId in_id, const std::vector<Support::Variant>& in_p,
                        std::size_t in_first, bool in_m)
{
    // Does not test the vector's size: the caller must first make sure that in_first + 2 is a
    // valid index.
    CheckInvalidUseOfNullPointerForCatalogName(in_statement, in_p[in_first], in_m);
    CheckInvalidUseOfNullPointerForSchemaName(in_statement, in_p[in_first + 1], in_m);
    CheckInvalidUseOfNullPointerForTableName(in_p[in_first + 2]);
    CheckInvalidCatalogNameLength(in_statement, in_p[in_first]);
    CheckInvalidSchemaNameLength(in_statement, in_p[in_first + 1]);
    CheckInvalidTableNameLength(in_statement, in_p[in_first + 2], in_id, in_m);
}

// The column at index 3 exists just for CATALOG_FN_PROCEDURE_COLUMNS, so the size requirement and
// both column checks depend on the same flag; reading it for CATALOG_FN_PROCEDURES could run past
// a vector of three.
void ValidateProcedures(Statement* in_statement, CatalogFunctionId in_id, const std::vector<Support::Variant>& in_p,
                        bool in_m)
{
    const bool withColumn = (CATALOG_FN_PROCEDURE_COLUMNS == in_id);
    if (withColumn)
    {
        Require(4 <= in_p.size(), __LINE__, "4 <= in_parameters.size()");
    }
    else
    {
        Require(3 <= in_p.size(), __LINE__, "3 <= in_parameters.size()");
    }
    CheckInvalidUseOfNullPointerForCatalogName(in_statement, in_p[0], in_m);
    CheckInvalidUseOfNullPointerForSchemaName(in_statement, in_p[1], in_m);
    CheckInvalidUseOfNullPointerForProcedureName(in_p[2], in_m);
    if (withColumn)
    {
        CheckInvalidUseOfNullPointerForColumnName(in_p[3], in_m);
    }
    CheckInvalidCatalogNameLength(in_statement, in_p[0]);
    CheckInvalidSchemaNameLength(in_statement, in_p[1]);
    CheckInvalidProcedureNameLength(in_statement, in_p[2]);
    if (withColumn)
    {
        CheckInvalidColumnNameLength(in_statement, in_p[3]);
    }
}

}  // namespace

// A null catalog is an error when two things hold: the arguments are identifiers, and the data
// source reports catalog names with "Y". The information value is looked up last, so a call with a
// name given never asks for it.
void CheckInvalidUseOfNullPointerForCatalogName(Statement* in_statement, const Support::Variant& in_catalog,
                                                bool in_isMetadataId)
{
    if (in_isMetadataId && NameOf(in_catalog).IsNull() &&
        (Support::orlek_wstring("Y") == InfoText(in_statement, SQL_CATALOG_NAME)))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_NULL_PTR, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidNullCatalogName")));
    }
}

// Same rule as for the catalog, but support is decided by the data source's connection properties
// instead of an information value.
void CheckInvalidUseOfNullPointerForSchemaName(Statement* in_statement, const Support::Variant& in_schema,
                                               bool in_isMetadataId)
{
    if (in_isMetadataId && NameOf(in_schema).IsNull() &&
        DSI::DSIPropertyUtilities::HasSchemaSupport(&ConnectionOf(in_statement).GetDSIConnection()))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_NULL_PTR, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidNullSchemaName")));
    }
}

// Has no mode flag: callers for which a null table can be valid must decide that before calling.
void CheckInvalidUseOfNullPointerForTableName(const Support::Variant& in_table)
{
    if (NameOf(in_table).IsNull())
    {
        ThrowNull(MSG_KEY("InvalidNullTableName"));
    }
}

void CheckInvalidUseOfNullPointerForColumnName(const Support::Variant& in_column, bool in_flag)
{
    if (in_flag && NameOf(in_column).IsNull())
    {
        ThrowNull(MSG_KEY("InvalidNullColumnName"));
    }
}

void CheckInvalidUseOfNullPointerForProcedureName(const Support::Variant& in_procedure, bool in_flag)
{
    if (in_flag && NameOf(in_procedure).IsNull())
    {
        ThrowNull(MSG_KEY("InvalidNullProcName"));
    }
}

// Throws when both are null; one name is enough. It reuses the key of the single table check, so
// the message does not tell which table was absent.
void CheckInvalidUseOfNullPointerForTableNames(const Support::Variant& in_table, const Support::Variant& in_otherTable)
{
    if (NameOf(in_table).IsNull() && NameOf(in_otherTable).IsNull())
    {
        ThrowNull(MSG_KEY("InvalidNullTableName"));
    }
}

void CheckInvalidCatalogNameLength(Statement* in_statement, const Support::Variant& in_catalog)
{
    CheckLength(in_statement, SQL_MAX_CATALOG_NAME_LEN, NameOf(in_catalog).GetLength(), MSG_KEY("CatalogNameTooLong"));
}

void CheckInvalidSchemaNameLength(Statement* in_statement, const Support::Variant& in_schema)
{
    CheckLength(in_statement, SQL_MAX_SCHEMA_NAME_LEN, NameOf(in_schema).GetLength(), MSG_KEY("SchemaNameTooLong"));
}

void CheckInvalidProcedureNameLength(Statement* in_statement, const Support::Variant& in_procedure)
{
    CheckLength(in_statement, SQL_MAX_PROCEDURE_NAME_LEN, NameOf(in_procedure).GetLength(),
                MSG_KEY("ProcNameTooLong"));
}

void CheckInvalidColumnNameLength(Statement* in_statement, const Support::Variant& in_column)
{
    CheckLength(in_statement, SQL_MAX_COLUMN_NAME_LEN, NameOf(in_column).GetLength(), MSG_KEY("ColumnNameTooLong"));
}

// Differs from the other length checks because a table argument can be a search pattern, whose
// escapes and "%" must not count against the limit.
void CheckInvalidTableNameLength(Statement* in_statement, const Support::Variant& in_table, CatalogFunctionId in_id,
                                 bool in_isMetadataId)
{
    const std::uint16_t limit = InfoUInt16(in_statement, SQL_MAX_TABLE_NAME_LEN);
    // Returning here also keeps GetActualLength, which throws for an escape that is not one unit
    // long, from running when there is no limit to compare with.
    if (0 == limit)
    {
        return;
    }
    // With the escape "!", the pattern "my!_table" has nine units but stands for a name of eight,
    // so it passes a limit of 8. As an identifier, or for a function not listed here, it counts as
    // nine and throws.
    const bool isPattern = !in_isMetadataId && ((CATALOG_FN_TABLES == in_id) ||
                                                (CATALOG_FN_TABLE_PRIVILEGES == in_id) || (CATALOG_FN_COLUMNS == in_id));
    const std::int32_t length = isPattern
                                    ? GetActualLength(NameOf(in_table), InfoText(in_statement, SQL_SEARCH_PATTERN_ESCAPE))
                                    : NameOf(in_table).GetLength();
    if (length > limit)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                            MSG_KEY("TableNameTooLong")));
    }
}

std::int32_t GetActualLength(const Support::orlek_wstring& in_pattern, const Support::orlek_wstring& in_escape)
{
    // The loop compares single UTF-16 units, so an escape of any other length cannot be matched
    // and is refused before the scan.
    if (1 != in_escape.GetLength())
    {
        throw Support::ErrorException(Support::DIAG_INVALID_ESC_CHAR, Support::ODBC_ERROR,
                                      MSG_KEY("InvalidArgumentValue"));
    }
    const char16_t escape = in_escape.GetConstBuffer()[0];
    const std::int32_t length = in_pattern.GetLength();
    const char16_t* units = (0 == length) ? nullptr : in_pattern.GetConstBuffer();
    std::int32_t count = 0;
    // With the escape "!", "a!%b%" gives 3: "a" counts one, "!%" one, "b" one, and the bare "%"
    // none. A bare "_" counts one, as it matches exactly one character.
    for (std::int32_t i = 0; i < length; ++i)
    {
        const char16_t c = units[i];
        if (escape == c)
        {
            // An escape removes the next unit from the count only if that unit is special: the
            // escape itself, "%" or "_". Before another unit, or at the end of the pattern, it
            // counts as an ordinary character, and the bounds test keeps the look-ahead inside the
            // text.
            if (i + 1 < length)
            {
                const char16_t next = units[i + 1];
                if ((escape == next) || (u'%' == next) || (u'_' == next))
                {
                    ++i;
                }
            }
            ++count;
        }
        else if (u'%' != c)
        {
            ++count;
        }
    }
    return count;
}

// Counterpart of the null check: here a real name is the error, when the data source answers "N".
// An argument of "%" asks for no particular catalog and passes without a lookup.
void CheckCatalogSpecifiedButNotSupported(Statement* in_statement, const Support::Variant& in_catalog)
{
    Require(nullptr != in_statement, __LINE__, "in_statement");
    if (!IsUnspecified(NameOf(in_catalog)) &&
        (Support::orlek_wstring("N") == InfoText(in_statement, SQL_CATALOG_NAME)))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR,
                                            MSG_KEY("CatalogNameNotSupported")));
    }
}

void CheckSchemaSpecifiedButNotSupported(Statement* in_statement, const Support::Variant& in_schema)
{
    Require(nullptr != in_statement, __LINE__, "in_statement");
    if (IsUnspecified(NameOf(in_schema)))
    {
        return;
    }
    // SQL_SCHEMA_USAGE is a mask of the statements that accept a schema, so 0 means schemas are
    // not supported. A value that is absent says nothing either way and does not throw.
    const Support::AttributeValue usage = ConnectionOf(in_statement).GetInfo(SQL_SCHEMA_USAGE);
    if ((nullptr != usage) && (0 == usage->GetUInt32Value()))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR,
                                            MSG_KEY("SchemaNotSupported")));
    }
}

// Depends on the statement's attributes alone. Both must hold to throw: variable-length bookmarks
// switched on and a forward-only cursor.
void CheckBookmarksNotSupportedForCursorType(Statement* in_statement)
{
    StatementAttributes& attributes = *in_statement->GetAttributes();
    if ((SQL_UB_VARIABLE == attributes.GetUIntNative(SQL_ATTR_USE_BOOKMARKS)) &&
        (SQL_CURSOR_FORWARD_ONLY == attributes.GetUIntNative(SQL_ATTR_CURSOR_TYPE)))
    {
        throw Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR,
                                      MSG_KEY("BookmarkNotSupportedForCursorType"));
    }
}

void CatalogFunctionUtilities::ValidateParametersForCatalogFunction(Statement* in_statement, CatalogFunctionId in_id,
                                                                    const std::vector<Support::Variant>& in_parameters,
                                                                    bool in_isMetadataId)
{
    CheckCatalogId(in_id);
    switch (in_id)
    {
        case CATALOG_FN_TABLES:
        case CATALOG_FN_TABLES_CATALOGS:
        case CATALOG_FN_TABLES_SCHEMAS:
        case CATALOG_FN_TABLES_TABLE_TYPES:
        case CATALOG_FN_TABLE_PRIVILEGES:
            ValidateTables(in_statement, in_id, in_parameters, in_isMetadataId);
            break;
        case CATALOG_FN_COLUMNS:
        case CATALOG_FN_COLUMN_PRIVILEGES:
            ValidateColumns(in_statement, in_id, in_parameters, in_isMetadataId);
            break;
        case CATALOG_FN_FOREIGN_KEYS:
            ValidateForeignKeys(in_statement, in_parameters, in_isMetadataId);
            break;
        // These functions take one table that must be named, starting at index 0; the size is
        // tested here because ValidateKeyedTable does not do it.
        case CATALOG_FN_PRIMARY_KEYS:
        case CATALOG_FN_STATISTICS:
            Require(3 <= in_parameters.size(), __LINE__, "3 <= in_parameters.size()");
            ValidateKeyedTable(in_statement, in_id, in_parameters, 0, in_isMetadataId);
            break;
        // The table's three parts start at index 1, so four arguments are needed; the one at index
        // 0 is not checked.
        case CATALOG_FN_SPECIAL_COLUMNS:
            Require(4 <= in_parameters.size(), __LINE__, "4 <= in_parameters.size()");
            ValidateKeyedTable(in_statement, in_id, in_parameters, 1, in_isMetadataId);
            break;
        case CATALOG_FN_PROCEDURES:
        case CATALOG_FN_PROCEDURE_COLUMNS:
            ValidateProcedures(in_statement, in_id, in_parameters, in_isMetadataId);
            break;
        // Type information has no catalog, schema or table argument to check.
        case CATALOG_FN_GET_TYPE_INFO:
            break;
    }
}

// Tests just the catalog and schema positions, which is why the required sizes are smaller than in
// the parameter validation: the highest index read decides them, for example 4 and so five
// arguments for foreign keys.
void CatalogFunctionUtilities::CheckOptionalFeaturesSupportedForCatalogFunction(
    Statement* in_statement, CatalogFunctionId in_id, const std::vector<Support::Variant>& in_parameters)
{
    CheckCatalogId(in_id);
    switch (in_id)
    {
        case CATALOG_FN_FOREIGN_KEYS:
            Require(5 <= in_parameters.size(), __LINE__, "5 <= in_parameters.size()");
            CheckCatalogSpecifiedButNotSupported(in_statement, in_parameters[0]);
            CheckSchemaSpecifiedButNotSupported(in_statement, in_parameters[1]);
            CheckCatalogSpecifiedButNotSupported(in_statement, in_parameters[3]);
            CheckSchemaSpecifiedButNotSupported(in_statement, in_parameters[4]);
            break;
        case CATALOG_FN_SPECIAL_COLUMNS:
            Require(3 <= in_parameters.size(), __LINE__, "3 <= in_parameters.size()");
            CheckCatalogSpecifiedButNotSupported(in_statement, in_parameters[1]);
            CheckSchemaSpecifiedButNotSupported(in_statement, in_parameters[2]);
            break;
        case CATALOG_FN_GET_TYPE_INFO:
            break;
        default:
            Require(2 <= in_parameters.size(), __LINE__, "2 <= in_parameters.size()");
            CheckCatalogSpecifiedButNotSupported(in_statement, in_parameters[0]);
            CheckSchemaSpecifiedButNotSupported(in_statement, in_parameters[1]);
            break;
    }
    // Runs for each function id, type information included, and last, so an unsupported catalog or
    // schema is reported ahead of the bookmark setting.
    CheckBookmarksNotSupportedForCursorType(in_statement);
}

Support::orlek_wstring CatalogFunctionUtilities::GetFilterForNullCatalog(DSI::DSIMetadataTableID in_tableId,
                                                                         Statement& in_statement, bool in_isPatternValue)
{
    Driver* driver = Driver::GetDriver();
    // A missing driver is folded into missing semantics, so the one Require below covers both.
    DSI::ODBCSemantics* semantics = (nullptr == driver) ? nullptr : driver->GetSemantics();
    Require(nullptr != semantics, __LINE__, "!m_odbcSemantics.IsNull()");
    Support::orlek_wstring filter = semantics->GetFilterForNullCatalog(in_tableId, &in_statement.GetDSIStatement());
    // Either condition makes escaping pointless: there is nothing to escape, or the argument is
    // taken literally and an added escape would become part of the name. The escape character is
    // then not looked up.
    if ((0 == filter.GetLength()) || !in_isPatternValue)
    {
        return filter;
    }
    const Support::AttributeValue escapeAttr = ConnectionOf(&in_statement).GetInfo(SQL_SEARCH_PATTERN_ESCAPE);
    Require(nullptr != escapeAttr, __LINE__, "escapeCharAttr");
    const Support::orlek_wstring* escape = escapeAttr->GetWStringValue();
    Require(nullptr != escape, __LINE__, "escapeChar");
    // A current catalog "my_db" with the escape "!" becomes "my!_db"; unescaped, the "_" would
    // also match a catalog such as "my1db".
    return EscapeSearchPattern(filter, *escape);
}

Support::orlek_wstring EscapeSearchPattern(const Support::orlek_wstring& in_name,
                                           const Support::orlek_wstring& in_escape)
{
    // The escape must be doubled before the wildcards are handled. With "!", "a!b_c" becomes
    // "a!!b_c" and then "a!!b!_c". Doubling last would also double the escape just added and give
    // "a!!b!!_c", where "_" is a wildcard again.
    Support::orlek_wstring pattern = in_name;
    Support::orlek_wstring doubled = in_escape;
    doubled += in_escape;
    pattern.Replace(in_escape, doubled);
    pattern.Replace(Support::orlek_wstring("%"), in_escape + Support::orlek_wstring("%"));
    pattern.Replace(Support::orlek_wstring("_"), in_escape + Support::orlek_wstring("_"));
    return pattern;
}

}  // namespace ODBC
}  // namespace Orlek
