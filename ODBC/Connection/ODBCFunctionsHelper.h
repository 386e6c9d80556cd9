// The functions SQLGetFunctions reports and the names connection log lines give ids.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

class ODBCFunctionsHelper
{
public:
    static const SQLUSMALLINT ODBC2_ENTRIES = 100;
    static const SQLUSMALLINT ODBC3_WORDS = SQL_API_ODBC3_ALL_FUNCTIONS_SIZE;

    // SQL_API_ALL_FUNCTIONS: one entry per function id below 100.
    static void GetFunctionsODBC2(SQLUSMALLINT* out_supported);
    // SQL_API_ODBC3_ALL_FUNCTIONS: a bitmap of 250 words.
    static void GetFunctionsODBC3(SQLUSMALLINT* out_bitmap);
    // One function under the environment's ODBC version; an ODBC 2 function
    // answers for its ODBC 3 replacement in a later version.
    static void FunctionIsSupported(SQLUSMALLINT in_functionId, SQLUSMALLINT* out_supported,
                                    std::int32_t in_odbcVersion);

    // For log lines: "Unknown InfoType" and "Unknown Attribute" for ids without a name.
    static const char* GetInfoTypeName(SQLUSMALLINT in_infoType);
    static const char* GetConnAttrName(SQLINTEGER in_attribute);
};

}  // namespace ODBC
}  // namespace Orlek
