// The answers a Divero connection fixes for the ODBC layer's information questions.
#include "Divero/Core/AOConnection.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIPropertyUtilities.h"
#include "Support/AttributeData.h"

#include <sqlext.h>

#include <cstdint>

namespace Orlek
{
namespace Divero
{
namespace
{
using namespace DSI;

// clang-format off
struct NumberProperty
{
    DSIConnPropertyKey m_key;
    // Either 0, which promises nothing, or SQL_* bits from sqlext.h joined with |. For the date
    // conversions, SQL_CVT_VARCHAR (0x100), SQL_CVT_DATE (0x8000) and SQL_CVT_WVARCHAR (0x800000)
    // give 0x808100.
    std::uint32_t m_value;
};
// Each key belongs here once: ValueOf returns the first match, while SetConnectionPropertyValues
// sets every row, so of two rows with the same key the later would win there. The rows for BIGINT,
// CHAR and VARCHAR conversions also supply the answers of other types. Removing one of them would
// turn those answers into 0 without any error. The bits tell applications which functions and
// conversions they may use, so a bit added here has to be matched by what the escape rewriting
// accepts.
const NumberProperty NUMBER_PROPERTIES[] = {
    {DSI_CONN_ALTER_DOMAIN,               0},
    {DSI_CONN_ALTER_TABLE,                0},
    {DSI_CONN_CATALOG_USAGE,              SQL_CU_DML_STATEMENTS | SQL_CU_TABLE_DEFINITION},
    {DSI_CONN_CONVERT_FUNCTIONS,          SQL_FN_CVT_CAST},
    {DSI_CONN_CREATE_SCHEMA,              SQL_CS_CREATE_SCHEMA},
    {DSI_CONN_CREATE_TABLE,               SQL_CT_CREATE_TABLE},
    {DSI_CONN_DATETIME_LITERALS,          SQL_DL_SQL92_DATE | SQL_DL_SQL92_TIMESTAMP},
    {DSI_CONN_DROP_SCHEMA,                SQL_DS_DROP_SCHEMA | SQL_DS_RESTRICT | SQL_DS_CASCADE},
    {DSI_CONN_DROP_TABLE,                 SQL_DT_DROP_TABLE},
    {DSI_CONN_NUMERIC_FUNCTIONS,          SQL_FN_NUM_ABS | SQL_FN_NUM_ACOS | SQL_FN_NUM_ASIN | SQL_FN_NUM_ATAN |
                                          SQL_FN_NUM_ATAN2 | SQL_FN_NUM_CEILING | SQL_FN_NUM_COS | SQL_FN_NUM_COT |
                                          SQL_FN_NUM_EXP | SQL_FN_NUM_FLOOR | SQL_FN_NUM_LOG | SQL_FN_NUM_MOD |
                                          SQL_FN_NUM_SIGN | SQL_FN_NUM_SIN | SQL_FN_NUM_SQRT | SQL_FN_NUM_TAN |
                                          SQL_FN_NUM_PI | SQL_FN_NUM_RAND | SQL_FN_NUM_DEGREES | SQL_FN_NUM_LOG10 |
                                          SQL_FN_NUM_POWER | SQL_FN_NUM_RADIANS | SQL_FN_NUM_ROUND |
                                          SQL_FN_NUM_TRUNCATE},
    // The escape rewriting refuses {oj ...}: no outer-join escape is promised.
    {DSI_CONN_OJ_CAPABILITIES,            0},
    {DSI_CONN_SCHEMA_USAGE,               SQL_SU_DML_STATEMENTS | SQL_SU_TABLE_DEFINITION},
    {DSI_CONN_SQL92_VALUE_EXPRESSIONS,    SQL_SVE_CASE | SQL_SVE_CAST | SQL_SVE_COALESCE | SQL_SVE_NULLIF},
    {DSI_CONN_STRING_FUNCTIONS,           SQL_FN_STR_CONCAT | SQL_FN_STR_INSERT | SQL_FN_STR_LEFT | SQL_FN_STR_LTRIM |
                                          SQL_FN_STR_LENGTH | SQL_FN_STR_LOCATE | SQL_FN_STR_LCASE |
                                          SQL_FN_STR_REPEAT | SQL_FN_STR_REPLACE | SQL_FN_STR_RIGHT |
                                          SQL_FN_STR_RTRIM | SQL_FN_STR_SUBSTRING | SQL_FN_STR_UCASE |
                                          SQL_FN_STR_CHAR | SQL_FN_STR_LOCATE_2 | SQL_FN_STR_SPACE |
                                          SQL_FN_STR_CHAR_LENGTH | SQL_FN_STR_POSITION},
    {DSI_CONN_SYSTEM_FUNCTIONS,           0},
    {DSI_CONN_TIMEDATE_ADD_INTERVALS,     0},
    {DSI_CONN_TIMEDATE_DIFF_INTERVALS,    0},
    {DSI_CONN_TIMEDATE_FUNCTIONS,         SQL_FN_TD_NOW | SQL_FN_TD_CURDATE | SQL_FN_TD_DAYOFMONTH |
                                          SQL_FN_TD_DAYOFWEEK | SQL_FN_TD_DAYOFYEAR | SQL_FN_TD_MONTH |
                                          SQL_FN_TD_QUARTER | SQL_FN_TD_WEEK | SQL_FN_TD_YEAR | SQL_FN_TD_CURTIME |
                                          SQL_FN_TD_HOUR | SQL_FN_TD_MINUTE | SQL_FN_TD_SECOND |
                                          SQL_FN_TD_TIMESTAMPADD | SQL_FN_TD_TIMESTAMPDIFF | SQL_FN_TD_DAYNAME |
                                          SQL_FN_TD_MONTHNAME | SQL_FN_TD_CURRENT_DATE | SQL_FN_TD_CURRENT_TIME |
                                          SQL_FN_TD_CURRENT_TIMESTAMP | SQL_FN_TD_EXTRACT},
    {DSI_CONN_CONVERT_BIGINT,             SQL_CVT_DECIMAL | SQL_CVT_INTEGER | SQL_CVT_SMALLINT | SQL_CVT_DOUBLE |
                                          SQL_CVT_VARCHAR | SQL_CVT_BIT | SQL_CVT_TINYINT | SQL_CVT_BIGINT |
                                          SQL_CVT_WVARCHAR},
    {DSI_CONN_CONVERT_CHAR,               SQL_CVT_CHAR | SQL_CVT_VARCHAR | SQL_CVT_WCHAR | SQL_CVT_WVARCHAR},
    {DSI_CONN_CONVERT_DATE,               SQL_CVT_VARCHAR | SQL_CVT_DATE | SQL_CVT_WVARCHAR},
    {DSI_CONN_CONVERT_TIMESTAMP,          SQL_CVT_VARCHAR | SQL_CVT_DATE | SQL_CVT_TIMESTAMP | SQL_CVT_WVARCHAR},
    {DSI_CONN_CONVERT_VARBINARY,          SQL_CVT_VARBINARY},
    {DSI_CONN_CONVERT_VARCHAR,            SQL_CVT_CHAR | SQL_CVT_DECIMAL | SQL_CVT_INTEGER | SQL_CVT_SMALLINT |
                                          SQL_CVT_DOUBLE | SQL_CVT_VARCHAR | SQL_CVT_VARBINARY | SQL_CVT_BIT |
                                          SQL_CVT_TINYINT | SQL_CVT_BIGINT | SQL_CVT_DATE | SQL_CVT_TIMESTAMP |
                                          SQL_CVT_WCHAR | SQL_CVT_WVARCHAR},
    {DSI_CONN_CONVERT_BINARY,             0},
    // Divero has no GUID type, and CONVERT to or from SQL_GUID is refused.
    {DSI_CONN_CONVERT_GUID,               0},
    {DSI_CONN_CONVERT_FLOAT,              0},
    {DSI_CONN_CONVERT_INTERVAL_YEAR_MONTH, 0},
    {DSI_CONN_CONVERT_INTERVAL_DAY_TIME,  0},
    {DSI_CONN_CONVERT_LONGVARBINARY,      0},
    {DSI_CONN_CONVERT_LONGVARCHAR,        0},
    {DSI_CONN_CONVERT_NUMERIC,            0},
    {DSI_CONN_CONVERT_REAL,               0},
    {DSI_CONN_CONVERT_TIME,               0},
    {DSI_CONN_CONVERT_WLONGVARCHAR,       0},
};

// Conversions that several source types share.
const DSIConnPropertyKey SAME_AS_BIGINT[] = {DSI_CONN_CONVERT_BIT, DSI_CONN_CONVERT_DECIMAL, DSI_CONN_CONVERT_DOUBLE,
                                             DSI_CONN_CONVERT_INTEGER, DSI_CONN_CONVERT_SMALLINT,
                                             DSI_CONN_CONVERT_TINYINT};

// The text counterpart of NumberProperty, for answers that are strings, including the "Y" and "N"
// ones.
struct TextProperty
{
    DSIConnPropertyKey m_key;
    // Points to a literal, which lives as long as the program, so nothing frees it.
    // SetConnectionPropertyValues builds an orlek_wstring from it for each property it sets.
    const wchar_t* m_value;
};
// The current catalog is the wide spelling of DEFAULT_CATALOG_NAME in AOConstants.h; a change to
// one needs the same change to the other. It is an initial value rather than a constant answer:
// CreateStatement reads the property back and passes it to the new statement.
const TextProperty TEXT_PROPERTIES[] = {
    {DSI_CONN_CURRENT_CATALOG,             L"AwsDataCatalog"},
    {DSI_CONN_DBMS_NAME,                   L"Zazire Divero"},
    {DSI_CONN_DBMS_VER,                    L"01.00.0000"},
    {DSI_CONN_DESCRIBE_PARAMETER,          L"N"},
    // The escape rewriting refuses the LIKE escape clause and {oj ...}: neither is promised.
    {DSI_CONN_LIKE_ESCAPE_CLAUSE,          L"N"},
    {DSI_CONN_MULTIPLE_ACTIVE_TXN,         L"N"},
    {DSI_CONN_ORDER_BY_COLUMNS_IN_SELECT,  L"Y"},
    {DSI_CONN_OUTER_JOINS,                 L"N"},
    {DSI_CONN_SERVER_NAME,                 L"Zazire Divero"},
};
// clang-format on

std::uint32_t ValueOf(DSIConnPropertyKey in_key)
{
    // A linear search is enough: it runs eight times per call of SetConnectionPropertyValues, six
    // times for the types that share BIGINT's answer and once each for WCHAR and WVARCHAR.
    for (const NumberProperty& property : NUMBER_PROPERTIES)
    {
        if (in_key == property.m_key)
        {
            return property.m_value;
        }
    }
    // A key without a row gives the same 0 as a row that says 0, so a caller cannot tell a
    // forgotten row from a type without conversions.
    return 0;
}
}  // namespace

// Called by the constructor, so the answers exist before the first connect, and again by
// HandleDoReset. It reads nothing but the tables above, so each run sets the same values. A reset
// therefore also puts the current catalog back to AwsDataCatalog, whatever was set in the
// meantime.
void AOConnection::SetConnectionPropertyValues()
{
    DSIPropertyUtilities::SetReadOnly(this, true);
    // Goes together with the "N" for DSI_CONN_MULTIPLE_ACTIVE_TXN in the text table: without
    // transactions there cannot be several active ones.
    DSIPropertyUtilities::SetTransactionSupport(this, DSI_TC_NONE);
    for (const NumberProperty& property : NUMBER_PROPERTIES)
    {
        SetProperty(property.m_key, Support::AttributeData::MakeNewUInt32AttributeData(property.m_value));
    }
    // These keys have no row of their own in NUMBER_PROPERTIES, so this loop overwrites nothing.
    // DSI_CONN_CONVERT_DECIMAL, for example, gets exactly BIGINT's bits, and an edit to the BIGINT
    // row changes all six types. A type that is to differ has to leave SAME_AS_BIGINT and get its
    // own row.
    for (DSIConnPropertyKey key : SAME_AS_BIGINT)
    {
        SetProperty(key,
                    Support::AttributeData::MakeNewUInt32AttributeData(ValueOf(DSI_CONN_CONVERT_BIGINT)));
    }
    // The wide types take the answers of their narrow counterparts: WCHAR converts to the four
    // character types that CHAR does, and WVARCHAR to everything VARCHAR does. Edit the narrow row
    // to change both.
    SetProperty(DSI_CONN_CONVERT_WCHAR,
                Support::AttributeData::MakeNewUInt32AttributeData(ValueOf(DSI_CONN_CONVERT_CHAR)));
    SetProperty(DSI_CONN_CONVERT_WVARCHAR,
                Support::AttributeData::MakeNewUInt32AttributeData(ValueOf(DSI_CONN_CONVERT_VARCHAR)));
    for (const TextProperty& property : TEXT_PROPERTIES)
    {
        SetProperty(property.m_key, Support::AttributeData::MakeNewWStringAttributeData(
                                        Support::orlek_wstring(property.m_value)));
    }
}
}  // namespace Divero
}  // namespace Orlek
