// The catalog tasks' shared steps, and the task classes instantiated for both forms of each function.
#include "ODBC/CInterface/CatalogTasks.h"

#include "ODBC/Attributes/EnvironmentAttributes.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AttributeData.h"
#include "Support/ComponentId.h"
#include "Support/DiagState.h"
#include "Support/ErrorException.h"
#include "Support/IODBCStringConverter.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace ODBC
{

namespace CatalogTaskSteps
{

namespace
{

// Needs Platform::s_platform and its converter to be in place before the first name is converted.
Support::IODBCStringConverter& Converter()
{
    return *Support::Platform::s_platform->GetODBCStringConverter();
}

// A statement with no parent connection breaks a rule inside the driver and is no application
// error, so it ends the process instead of giving a diagnostic.
Connection& ConnectionOf(Statement& in_statement)
{
    Connection* connection = in_statement.GetParentConnection();
    if (nullptr == connection)
    {
        ::orlek_abort("CatalogTask", "CInterface/CatalogTasks", __LINE__, "Assertion Failed: %s",
                      "connection");
    }
    return *connection;
}

}  // namespace

Support::orlek_wstring ConvertName(const SQLCHAR* in_name, SQLSMALLINT in_length,
                                   Support::EncodingType in_encoding)
{
    // Comes before the length check, so a null name with length -7 gives a null text and no HY090.
    if (nullptr == in_name)
    {
        return Support::orlek_wstring();
    }
    // The converter's own check of a negative length would end the process.
    if ((SQL_NTS != in_length) && (0 > in_length))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidStrOrBuffLen")));
    }
    // Length 0 returns this text as it is, without a call to the converter.
    Support::orlek_wstring name("");
    if (0 != in_length)
    {
        Converter().ConvertSQLCHARCharsToWString(in_name, in_encoding, in_length, false, name);
    }
    return name;
}

// The encoding is unnamed and unused. It is there so that CacheParameters can write one call for
// both character types.
Support::orlek_wstring ConvertName(const SQLWCHAR* in_name, SQLSMALLINT in_length, Support::EncodingType)
{
    if (nullptr == in_name)
    {
        return Support::orlek_wstring();
    }
    Support::orlek_wstring name("");
    // Lengths such as 6 and SQL_NTS go to the converter; 0 and any other negative length, such as
    // -7, return the text built above, with no throw.
    if ((SQL_NTS == in_length) || (0 < in_length))
    {
        Converter().ConvertSQLWCHARCharsToWString(in_name, in_length, false, name);
    }
    return name;
}

Support::EncodingType GetAppCharEncoding(Statement& in_statement)
{
    return ConnectionOf(in_statement).GetAppCharEncoding();
}

void AddCatalog(CatalogFunctionId in_id, Statement& io_statement, const Support::orlek_wstring& in_catalog,
                bool in_isPatternValue, std::vector<Support::Variant>& io_arguments)
{
    // AddCatalogParameter is told the metadata table, not the function, so the id is mapped first.
    const DSI::DSIMetadataTableID tableId =
        CatalogFunctionInfo::GetInstance().GetDSIMetadataTableIdForCatalogFunctionId(in_id);
    CInterfaceUtilities::AddCatalogParameter(tableId, io_statement, in_catalog, in_isPatternValue,
                                             io_arguments);
}

bool IsTablesCatalogPattern(Statement& in_statement)
{
    Environment* environment = ConnectionOf(in_statement).GetParentEnvironment();
    if (nullptr == environment)
    {
        ::orlek_abort("DoTables", "CInterface/SQLTablesTask", __LINE__, "Assertion Failed: %s",
                      "environment");
    }
    // Read from the environment at each call, so it is the version in force when the catalog is
    // added.
    const Support::AttributeValue version = environment->GetAttributes()->GetAttribute(SQL_ATTR_ODBC_VERSION);
    if (nullptr == version)
    {
        ::orlek_abort("DoTables", "CInterface/SQLTablesTask", __LINE__, "Assertion Failed: %s", "attrData");
    }
    // SQL_OV_ODBC2 (2) gives false; every other value, such as SQL_OV_ODBC3 (3) or SQL_OV_ODBC3_80
    // (380), gives true.
    return SQL_OV_ODBC2 != version->GetInt32Value();
}

// The connection's return code goes back to the task unchanged.
SQLRETURN Execute(Statement& io_statement, CatalogFunctionId in_id,
                  const std::vector<Support::Variant>& in_arguments)
{
    return ConnectionOf(io_statement).ExecuteCatalogFunction(&io_statement, in_id, in_arguments);
}

}  // namespace CatalogTaskSteps

// Naming each task in both forms compiles all of the class's own members here, used or not. A new
// task template needs its two lines as well; SQLGetTypeInfoTask is no template and has none.
template class SQLTablesTask<false>;
template class SQLTablesTask<true>;
template class SQLTablePrivilegesTask<false>;
template class SQLTablePrivilegesTask<true>;
template class SQLColumnsTask<false>;
template class SQLColumnsTask<true>;
template class SQLColumnPrivilegesTask<false>;
template class SQLColumnPrivilegesTask<true>;
template class SQLForeignKeysTask<false>;
template class SQLForeignKeysTask<true>;
template class SQLPrimaryKeysTask<false>;
template class SQLPrimaryKeysTask<true>;
template class SQLSpecialColumnsTask<false>;
template class SQLSpecialColumnsTask<true>;
template class SQLStatisticsTask<false>;
template class SQLStatisticsTask<true>;
template class SQLProceduresTask<false>;
template class SQLProceduresTask<true>;
template class SQLProcedureColumnsTask<false>;
template class SQLProcedureColumnsTask<true>;

}  // namespace ODBC
}  // namespace Orlek
