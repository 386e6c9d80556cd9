// The functions SQLGetFunctions reports and the names connection log lines give ids.
#include "ODBC/Connection/ODBCFunctionsHelper.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Function ids answered as supported under every ODBC version. The three reporting methods below
// all read this table: one as array entries, one as bits, one as a search. The order carries no
// meaning, since each reader scans the whole table or searches it linearly. An id added here must
// stay below 4000, because GetFunctionsODBC3 turns it into a bitmap position without a range
// check.
const SQLUSMALLINT supportedFunctions[] = {
    1001, 4,  72, 55,   5,  1022, 1003, 6,    56, 40, 7,    1004, 57,   8,    58,   9,    41, 71,   1005, 11,
    12,   59, 13, 1021, 60, 1006, 16,   1007, 17, 43, 1008, 1009, 1010, 1011, 1012, 44,   45, 1014, 47,   61,
    62,   63, 18, 48,   19, 65,   66,   67,   49, 20, 1016, 21,   1017, 1018, 1019, 1020, 52, 53,   70,   54};

// Ids that belong to the ODBC 2 interface. GetFunctionsODBC2 reports them beside the first table,
// while GetFunctionsODBC3 leaves this table out. Ids 6 and 16 stand in both tables; the overlap
// does no harm, as setting an entry twice gives the same result and FunctionIsSupported finds them
// in the first table.
const SQLUSMALLINT ODBC2xOnlySupportedFunctions[] = {1,  2,  3,  1002, 6,  10, 14, 15,
                                                     16, 22, 23, 42,   46, 50, 51, 64};

// Pairs an ODBC 2 id with the ODBC 3 id that answers for it, such as 23 (SQLTransact) with 1005
// (SQLEndTran). Several old ids may share a replacement: 14, 15 and 16 all lead to 1006. Keep an
// entry here for each id of the table above, since an id without one is reported as unsupported
// outside ODBC 2.
const std::pair<SQLUSMALLINT, SQLUSMALLINT> ODBC2xTo3xFunctionMap[] = {
    {1, 1001},  {2, 1001}, {3, 1001},  {1002, 72}, {6, 6},     {10, 1011}, {14, 1006}, {15, 1006},
    {16, 1006}, {22, 72},  {23, 1005}, {42, 1007}, {46, 1014}, {50, 1016}, {51, 1020}, {64, 1020}};

// Takes the table by reference to array, so its length N is deduced and cannot fall out of step
// when ids are added. A pointer argument would not compile.
template <std::size_t N>
bool Contains(const SQLUSMALLINT (&in_table)[N], SQLUSMALLINT in_id)
{
    return std::end(in_table) != std::find(std::begin(in_table), std::end(in_table), in_id);
}

// Names for SQLGetInfo's information types. Some ids carry their ODBC 2 name, as 39 does with
// SQL_OWNER_TERM, so a log search for the newer SQL_SCHEMA_TERM finds nothing.
const std::map<SQLUSMALLINT, const char*>& InfoTypeStrings()
{
    // Built on the first call, and C++ guarantees that concurrent first calls build it once.
    // Afterwards it is only read, so lookups need no lock. A map suits the ids, which jump from
    // 173 to 10000. If an id were listed twice, the map would keep only one of the names.
    static const std::map<SQLUSMALLINT, const char*> s_infoTypeStrings = {
        {0, "SQL_ACTIVE_CONNECTIONS"},
        {1, "SQL_ACTIVE_STATEMENTS"},
        {2, "SQL_DATA_SOURCE_NAME"},
        {3, "SQL_DRIVER_HDBC"},
        {4, "SQL_DRIVER_HENV"},
        {5, "SQL_DRIVER_HSTMT"},
        {6, "SQL_DRIVER_NAME"},
        {7, "SQL_DRIVER_VER"},
        {8, "SQL_FETCH_DIRECTION"},
        {9, "SQL_ODBC_API_CONFORMANCE"},
        {10, "SQL_ODBC_VER"},
        {11, "SQL_ROW_UPDATES"},
        {12, "SQL_ODBC_SAG_CLI_CONFORMANCE"},
        {13, "SQL_SERVER_NAME"},
        {14, "SQL_SEARCH_PATTERN_ESCAPE"},
        {15, "SQL_ODBC_SQL_CONFORMANCE"},
        {16, "SQL_DATABASE_NAME"},
        {17, "SQL_DBMS_NAME"},
        {18, "SQL_DBMS_VER"},
        {19, "SQL_ACCESSIBLE_TABLES"},
        {20, "SQL_ACCESSIBLE_PROCEDURES"},
        {21, "SQL_PROCEDURES"},
        {22, "SQL_CONCAT_NULL_BEHAVIOR"},
        {23, "SQL_CURSOR_COMMIT_BEHAVIOR"},
        {24, "SQL_CURSOR_ROLLBACK_BEHAVIOR"},
        {25, "SQL_DATA_SOURCE_READ_ONLY"},
        {26, "SQL_DEFAULT_TXN_ISOLATION"},
        {27, "SQL_EXPRESSIONS_IN_ORDERBY"},
        {28, "SQL_IDENTIFIER_CASE"},
        {29, "SQL_IDENTIFIER_QUOTE_CHAR"},
        {30, "SQL_MAX_COLUMN_NAME_LEN"},
        {31, "SQL_MAX_CURSOR_NAME_LEN"},
        {32, "SQL_MAX_SCHEMA_NAME_LEN"},
        {33, "SQL_MAX_PROCEDURE_NAME_LEN"},
        {34, "SQL_MAX_CATALOG_NAME_LEN"},
        {35, "SQL_MAX_TABLE_NAME_LEN"},
        {36, "SQL_MULT_RESULT_SETS"},
        {37, "SQL_MULTIPLE_ACTIVE_TXN"},
        {38, "SQL_OUTER_JOINS"},
        {39, "SQL_OWNER_TERM"},
        {40, "SQL_PROCEDURE_TERM"},
        {41, "SQL_CATALOG_NAME_SEPARATOR"},
        {42, "SQL_CATALOG_TERM"},
        {43, "SQL_SCROLL_CONCURRENCY"},
        {44, "SQL_SCROLL_OPTIONS"},
        {45, "SQL_TABLE_TERM"},
        {46, "SQL_TXN_CAPABLE"},
        {47, "SQL_USER_NAME"},
        {48, "SQL_CONVERT_FUNCTIONS"},
        {49, "SQL_NUMERIC_FUNCTIONS"},
        {50, "SQL_STRING_FUNCTIONS"},
        {51, "SQL_SYSTEM_FUNCTIONS"},
        {52, "SQL_TIMEDATE_FUNCTIONS"},
        {53, "SQL_CONVERT_BIGINT"},
        {54, "SQL_CONVERT_BINARY"},
        {55, "SQL_CONVERT_BIT"},
        {56, "SQL_CONVERT_CHAR"},
        {57, "SQL_CONVERT_DATE"},
        {58, "SQL_CONVERT_DECIMAL"},
        {59, "SQL_CONVERT_DOUBLE"},
        {60, "SQL_CONVERT_FLOAT"},
        {61, "SQL_CONVERT_INTEGER"},
        {62, "SQL_CONVERT_LONGVARCHAR"},
        {63, "SQL_CONVERT_NUMERIC"},
        {64, "SQL_CONVERT_REAL"},
        {65, "SQL_CONVERT_SMALLINT"},
        {66, "SQL_CONVERT_TIME"},
        {67, "SQL_CONVERT_TIMESTAMP"},
        {68, "SQL_CONVERT_TINYINT"},
        {69, "SQL_CONVERT_VARBINARY"},
        {70, "SQL_CONVERT_VARCHAR"},
        {71, "SQL_CONVERT_LONGVARBINARY"},
        {72, "SQL_TXN_ISOLATION_OPTION"},
        {73, "SQL_INTEGRITY"},
        {74, "SQL_CORRELATION_NAME"},
        {75, "SQL_NON_NULLABLE_COLUMNS"},
        {76, "SQL_DRIVER_HLIB"},
        {77, "SQL_DRIVER_ODBC_VER"},
        {78, "SQL_LOCK_TYPES"},
        {79, "SQL_POS_OPERATIONS"},
        {80, "SQL_POSITIONED_STATEMENTS"},
        {81, "SQL_GETDATA_EXTENSIONS"},
        {82, "SQL_BOOKMARK_PERSISTENCE"},
        {83, "SQL_STATIC_SENSITIVITY"},
        {84, "SQL_FILE_USAGE"},
        {85, "SQL_NULL_COLLATION"},
        {86, "SQL_ALTER_TABLE"},
        {87, "SQL_COLUMN_ALIAS"},
        {88, "SQL_GROUP_BY"},
        {89, "SQL_KEYWORDS"},
        {90, "SQL_ORDER_BY_COLUMNS_IN_SELECT"},
        {91, "SQL_OWNER_USAGE"},
        {92, "SQL_CATALOG_USAGE"},
        {93, "SQL_QUOTED_IDENTIFIER_CASE"},
        {94, "SQL_SPECIAL_CHARACTERS"},
        {95, "SQL_SUBQUERIES"},
        {96, "SQL_UNION"},
        {97, "SQL_MAX_COLUMNS_IN_GROUP_BY"},
        {98, "SQL_MAX_COLUMNS_IN_INDEX"},
        {99, "SQL_MAX_COLUMNS_IN_ORDER_BY"},
        {100, "SQL_MAX_COLUMNS_IN_SELECT"},
        {101, "SQL_MAX_COLUMNS_IN_TABLE"},
        {102, "SQL_MAX_INDEX_SIZE"},
        {103, "SQL_MAX_ROW_SIZE_INCLUDES_LONG"},
        {104, "SQL_MAX_ROW_SIZE"},
        {105, "SQL_MAX_STATEMENT_LEN"},
        {106, "SQL_MAX_TABLES_IN_SELECT"},
        {107, "SQL_MAX_USER_NAME_LEN"},
        {108, "SQL_MAX_CHAR_LITERAL_LEN"},
        {109, "SQL_TIMEDATE_ADD_INTERVALS"},
        {110, "SQL_TIMEDATE_DIFF_INTERVALS"},
        {111, "SQL_NEED_LONG_DATA_LEN"},
        {112, "SQL_MAX_BINARY_LITERAL_LEN"},
        {113, "SQL_LIKE_ESCAPE_CLAUSE"},
        {114, "SQL_CATALOG_LOCATION"},
        {115, "SQL_OJ_CAPABILITIES"},
        {116, "SQL_ACTIVE_ENVIRONMENTS"},
        {117, "SQL_ALTER_DOMAIN"},
        {118, "SQL_SQL_CONFORMANCE"},
        {119, "SQL_DATETIME_LITERALS"},
        {120, "SQL_BATCH_ROW_COUNT"},
        {121, "SQL_BATCH_SUPPORT"},
        {122, "SQL_CONVERT_WCHAR"},
        {123, "SQL_CONVERT_INTERVAL_DAY_TIME"},
        {124, "SQL_CONVERT_INTERVAL_YEAR_MONTH"},
        {125, "SQL_CONVERT_WLONGVARCHAR"},
        {126, "SQL_CONVERT_WVARCHAR"},
        {127, "SQL_CREATE_ASSERTION"},
        {128, "SQL_CREATE_CHARACTER_SET"},
        {129, "SQL_CREATE_COLLATION"},
        {130, "SQL_CREATE_DOMAIN"},
        {131, "SQL_CREATE_SCHEMA"},
        {132, "SQL_CREATE_TABLE"},
        {133, "SQL_CREATE_TRANSLATION"},
        {134, "SQL_CREATE_VIEW"},
        {135, "SQL_DRIVER_HDESC"},
        {136, "SQL_DROP_ASSERTION"},
        {137, "SQL_DROP_CHARACTER_SET"},
        {138, "SQL_DROP_COLLATION"},
        {139, "SQL_DROP_DOMAIN"},
        {140, "SQL_DROP_SCHEMA"},
        {141, "SQL_DROP_TABLE"},
        {142, "SQL_DROP_TRANSLATION"},
        {143, "SQL_DROP_VIEW"},
        {144, "SQL_DYNAMIC_CURSOR_ATTRIBUTES1"},
        {145, "SQL_DYNAMIC_CURSOR_ATTRIBUTES2"},
        {146, "SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1"},
        {147, "SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2"},
        {148, "SQL_INDEX_KEYWORDS"},
        {149, "SQL_INFO_SCHEMA_VIEWS"},
        {150, "SQL_KEYSET_CURSOR_ATTRIBUTES1"},
        {151, "SQL_KEYSET_CURSOR_ATTRIBUTES2"},
        {152, "SQL_ODBC_INTERFACE_CONFORMANCE"},
        {153, "SQL_PARAM_ARRAY_ROW_COUNTS"},
        {154, "SQL_PARAM_ARRAY_SELECTS"},
        {155, "SQL_SQL92_DATETIME_FUNCTIONS"},
        {156, "SQL_SQL92_FOREIGN_KEY_DELETE_RULE"},
        {157, "SQL_SQL92_FOREIGN_KEY_UPDATE_RULE"},
        {158, "SQL_SQL92_GRANT"},
        {159, "SQL_SQL92_NUMERIC_VALUE_FUNCTIONS"},
        {160, "SQL_SQL92_PREDICATES"},
        {161, "SQL_SQL92_RELATIONAL_JOIN_OPERATORS"},
        {162, "SQL_SQL92_REVOKE"},
        {163, "SQL_SQL92_ROW_VALUE_CONSTRUCTOR"},
        {164, "SQL_SQL92_STRING_FUNCTIONS"},
        {165, "SQL_SQL92_VALUE_EXPRESSIONS"},
        {166, "SQL_STANDARD_CLI_CONFORMANCE"},
        {167, "SQL_STATIC_CURSOR_ATTRIBUTES1"},
        {168, "SQL_STATIC_CURSOR_ATTRIBUTES2"},
        {169, "SQL_AGGREGATE_FUNCTIONS"},
        {170, "SQL_DDL_INDEX"},
        {171, "SQL_DM_VER"},
        {172, "SQL_INSERT_STATEMENT"},
        {173, "SQL_CONVERT_GUID"},
        {10000, "SQL_XOPEN_CLI_YEAR"},
        {10001, "SQL_CURSOR_SENSITIVITY"},
        {10002, "SQL_DESCRIBE_PARAMETER"},
        {10003, "SQL_CATALOG_NAME"},
        {10004, "SQL_COLLATION_SEQ"},
        {10005, "SQL_MAX_IDENTIFIER_LEN"},
        {10021, "SQL_ASYNC_MODE"},
        {10022, "SQL_MAX_ASYNC_CONCURRENT_STATEMENTS"},
        {10023, "SQL_ASYNC_DBC_FUNCTIONS"},
        {10024, "SQL_DRIVER_AWARE_POOLING_SUPPORTED"},
        {10025, "SQL_ASYNC_NOTIFICATION"},
    };
    return s_infoTypeStrings;
}

// Keyed by the signed SQLINTEGER in which ODBC passes attributes. Statement attributes such as 0,
// 1 and 4 are listed too, because an ODBC 2 application may set statement options through a
// connection.
const std::map<SQLINTEGER, const char*>& ConnAttrStrings()
{
    static const std::map<SQLINTEGER, const char*> s_connAttrStrings = {
        {0, "SQL_ATTR_QUERY_TIMEOUT"},
        {1, "SQL_ATTR_MAX_ROWS"},
        {4, "SQL_ATTR_ASYNC_ENABLE"},
        {101, "SQL_ATTR_ACCESS_MODE"},
        {102, "SQL_ATTR_AUTOCOMMIT"},
        {103, "SQL_ATTR_LOGIN_TIMEOUT"},
        {106, "SQL_ATTR_TRANSLATE_LIB"},
        {107, "SQL_ATTR_TRANSLATE_OPTION"},
        {108, "SQL_ATTR_TXN_ISOLATION"},
        {109, "SQL_ATTR_CURRENT_CATALOG"},
        {111, "SQL_ATTR_QUIET_MODE"},
        {112, "SQL_ATTR_PACKET_SIZE"},
        {113, "SQL_ATTR_CONNECTION_TIMEOUT"},
        {114, "SQL_ATTR_DISCONNECT_BEHAVIOR"},
        {115, "SQL_ATTR_ANSI_APP"},
        {116, "SQL_ATTR_RESET_CONNECTION"},
        {117, "SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE"},
        {1207, "SQL_ATTR_ENLIST_IN_DTC"},
        {1208, "SQL_ATTR_ENLIST_IN_XA"},
        {1209, "SQL_ATTR_CONNECTION_DEAD"},
        {10001, "SQL_ATTR_AUTO_IPD"},
        {10014, "SQL_ATTR_METADATA_ID"}};
    return s_connAttrStrings;
}

}  // namespace

// Fills the caller's array, which must hold ODBC2_ENTRIES elements, with the union of both id
// tables. The id itself is the index: 11 sets out_supported[11].
void ODBCFunctionsHelper::GetFunctionsODBC2(SQLUSMALLINT* out_supported)
{
    // Clears the whole array first, as the loops below write only SQL_TRUE and would leave old
    // contents in the other entries.
    std::fill(out_supported, out_supported + ODBC2_ENTRIES, SQLUSMALLINT(SQL_FALSE));
    for (SQLUSMALLINT id : supportedFunctions)
    {
        // Ids from 1001 up have no entry in this form of the answer; without the check they would
        // be written far past the array's end.
        if (id < ODBC2_ENTRIES)
        {
            out_supported[id] = SQL_TRUE;
        }
    }
    for (SQLUSMALLINT id : ODBC2xOnlySupportedFunctions)
    {
        // Needed for 1002, the one id of this table that lies beyond the array.
        if (id < ODBC2_ENTRIES)
        {
            out_supported[id] = SQL_TRUE;
        }
    }
}

// Needs room for ODBC3_WORDS words of 16 bits, covering ids 0 to 3999. Only the first table is
// reported, so an ODBC 2 id such as 10 stays clear here although FunctionIsSupported answers
// SQL_TRUE for it.
void ODBCFunctionsHelper::GetFunctionsODBC3(SQLUSMALLINT* out_bitmap)
{
    // The loop only ORs bits in, so every word has to start at zero.
    std::fill(out_bitmap, out_bitmap + ODBC3_WORDS, SQLUSMALLINT(0));
    for (SQLUSMALLINT id : supportedFunctions)
    {
        // The upper bits of the id choose the word and the low four the bit, the layout the
        // SQL_FUNC_EXISTS macro reads. For 1022, 1022 >> 4 is word 63 and 1022 & 0xF is bit 14, as
        // 63 * 16 + 14 = 1022.
        out_bitmap[id >> 4] |= static_cast<SQLUSMALLINT>(1 << (id & 0xF));
    }
}

// Writes SQL_FALSE first, so each path that finds no support can simply return. The ids that ask
// for all functions, 0 and 999, are in neither table and would get SQL_FALSE here; they belong to
// the two methods above.
void ODBCFunctionsHelper::FunctionIsSupported(SQLUSMALLINT in_functionId, SQLUSMALLINT* out_supported,
                                              std::int32_t in_odbcVersion)
{
    *out_supported = SQL_FALSE;
    if (Contains(supportedFunctions, in_functionId))
    {
        *out_supported = SQL_TRUE;
        return;
    }
    // An id in neither table is unsupported whatever the version, so the version is looked at only
    // for ODBC 2 ids.
    if (!Contains(ODBC2xOnlySupportedFunctions, in_functionId))
    {
        return;
    }
    if (SQL_OV_ODBC2 == in_odbcVersion)
    {
        *out_supported = SQL_TRUE;
        return;
    }
    // Reached for an ODBC 2 id under any version value other than SQL_OV_ODBC2. Id 10, for
    // example, maps to 1011, which is in the first table, so the answer is SQL_TRUE. Removing 1011
    // there would turn this answer to SQL_FALSE as well.
    for (const std::pair<SQLUSMALLINT, SQLUSMALLINT>& mapping : ODBC2xTo3xFunctionMap)
    {
        if (mapping.first == in_functionId)
        {
            *out_supported = Contains(supportedFunctions, mapping.second) ? SQL_TRUE : SQL_FALSE;
            return;
        }
    }
}

// Never returns null, so the result can go straight into a format string's argument. It points to
// a string literal: the caller must not free it, and it stays valid for the life of the process.
const char* ODBCFunctionsHelper::GetInfoTypeName(SQLUSMALLINT in_infoType)
{
    std::map<SQLUSMALLINT, const char*>::const_iterator found = InfoTypeStrings().find(in_infoType);
    // Both calls of InfoTypeStrings return the same static map, which is what makes comparing the
    // iterator with this end() valid.
    return (InfoTypeStrings().end() == found) ? "Unknown InfoType" : found->second;
}

// Works as GetInfoTypeName does, with the same lifetime for the result. An id missing from the
// table, such as 110, gives the fallback text, so a caller that needs to tell such ids apart has
// to log the number too.
const char* ODBCFunctionsHelper::GetConnAttrName(SQLINTEGER in_attribute)
{
    std::map<SQLINTEGER, const char*>::const_iterator found = ConnAttrStrings().find(in_attribute);
    return (ConnAttrStrings().end() == found) ? "Unknown Attribute" : found->second;
}

}  // namespace ODBC
}  // namespace Orlek
