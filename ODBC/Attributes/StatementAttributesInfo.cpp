// The table of the standard statement attributes: types and where each value lives.
#include "ODBC/Attributes/StatementAttributesInfo.h"

#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <algorithm>

namespace Orlek
{
namespace ODBC
{

using Support::ATTR_POINTER;
using Support::ATTR_UINT_NATIVE;

// Holds a fixed table that gives each standard statement attribute a value type and a home. Every
// id in m_types stands in exactly one of four lists: kept by the ODBC layer, kept by the data
// source, descriptor header field or descriptor handle. StatementAttributes picks its route by
// asking these lists. An id added with a type but no home list would fall through to the custom
// property branch of SetAttribute. The read-only and modifiable lists are marks on top of a home,
// and CheckSettable names the read-only ids itself, so a change there has to be made in both
// places.
const StatementAttributesInfo& StatementAttributesInfo::GetInstance()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together; the others wait until it is built.
    static const StatementAttributesInfo s_instance;
    return s_instance;
}

// clang-format off
StatementAttributesInfo::StatementAttributesInfo()
    : m_types({{SQL_ATTR_CURSOR_SENSITIVITY, ATTR_UINT_NATIVE}, {SQL_ATTR_CURSOR_SCROLLABLE, ATTR_UINT_NATIVE},
               {SQL_ATTR_QUERY_TIMEOUT, ATTR_UINT_NATIVE},      {SQL_ATTR_MAX_ROWS, ATTR_UINT_NATIVE},
               {SQL_ATTR_NOSCAN, ATTR_UINT_NATIVE},             {SQL_ATTR_MAX_LENGTH, ATTR_UINT_NATIVE},
               {SQL_ATTR_ASYNC_ENABLE, ATTR_UINT_NATIVE},       {SQL_ATTR_ROW_BIND_TYPE, ATTR_UINT_NATIVE},
               {SQL_ATTR_CURSOR_TYPE, ATTR_UINT_NATIVE},        {SQL_ATTR_CONCURRENCY, ATTR_UINT_NATIVE},
               {SQL_ROWSET_SIZE, ATTR_UINT_NATIVE},             {SQL_ATTR_RETRIEVE_DATA, ATTR_UINT_NATIVE},
               {SQL_ATTR_USE_BOOKMARKS, ATTR_UINT_NATIVE},      {SQL_ATTR_ROW_NUMBER, ATTR_UINT_NATIVE},
               {SQL_ATTR_ENABLE_AUTO_IPD, ATTR_UINT_NATIVE},    {SQL_ATTR_PARAM_BIND_OFFSET_PTR, ATTR_POINTER},
               {SQL_ATTR_PARAM_BIND_TYPE, ATTR_UINT_NATIVE},    {SQL_ATTR_PARAM_OPERATION_PTR, ATTR_POINTER},
               {SQL_ATTR_PARAM_STATUS_PTR, ATTR_POINTER},       {SQL_ATTR_PARAMS_PROCESSED_PTR, ATTR_POINTER},
               {SQL_ATTR_PARAMSET_SIZE, ATTR_UINT_NATIVE},      {SQL_ATTR_ROW_BIND_OFFSET_PTR, ATTR_POINTER},
               {SQL_ATTR_ROW_OPERATION_PTR, ATTR_POINTER},      {SQL_ATTR_ROW_STATUS_PTR, ATTR_POINTER},
               {SQL_ATTR_ROWS_FETCHED_PTR, ATTR_POINTER},       {SQL_ATTR_ROW_ARRAY_SIZE, ATTR_UINT_NATIVE},
               {SQL_ATTR_APP_ROW_DESC, ATTR_POINTER},           {SQL_ATTR_APP_PARAM_DESC, ATTR_POINTER},
               {SQL_ATTR_IMP_ROW_DESC, ATTR_POINTER},           {SQL_ATTR_IMP_PARAM_DESC, ATTR_POINTER},
               {SQL_ATTR_METADATA_ID, ATTR_UINT_NATIVE}}),
      m_odbcOnly({SQL_ATTR_CURSOR_SENSITIVITY, SQL_ATTR_CURSOR_SCROLLABLE, SQL_ATTR_ASYNC_ENABLE,
                  SQL_ATTR_CURSOR_TYPE, SQL_ATTR_CONCURRENCY, SQL_ROWSET_SIZE, SQL_ATTR_USE_BOOKMARKS,
                  SQL_ATTR_ROW_NUMBER, SQL_ATTR_ENABLE_AUTO_IPD, SQL_ATTR_METADATA_ID}),
      m_dsiOnly({SQL_ATTR_QUERY_TIMEOUT, SQL_ATTR_MAX_ROWS, SQL_ATTR_MAX_LENGTH, SQL_ATTR_RETRIEVE_DATA,
                 SQL_ATTR_NOSCAN}),
      m_readOnly({SQL_ATTR_ROW_NUMBER, SQL_ATTR_IMP_ROW_DESC, SQL_ATTR_IMP_PARAM_DESC}),
      m_descHeader({SQL_ATTR_ROW_BIND_TYPE, SQL_ATTR_PARAM_BIND_OFFSET_PTR, SQL_ATTR_PARAM_BIND_TYPE,
                    SQL_ATTR_PARAM_OPERATION_PTR, SQL_ATTR_PARAM_STATUS_PTR, SQL_ATTR_PARAMS_PROCESSED_PTR,
                    SQL_ATTR_PARAMSET_SIZE, SQL_ATTR_ROW_BIND_OFFSET_PTR, SQL_ATTR_ROW_OPERATION_PTR,
                    SQL_ATTR_ROW_STATUS_PTR, SQL_ATTR_ROWS_FETCHED_PTR, SQL_ATTR_ROW_ARRAY_SIZE}),
      m_descHandle({SQL_ATTR_APP_ROW_DESC, SQL_ATTR_APP_PARAM_DESC, SQL_ATTR_IMP_ROW_DESC,
                    SQL_ATTR_IMP_PARAM_DESC}),
      m_modifiable({SQL_ATTR_QUERY_TIMEOUT, SQL_ATTR_MAX_ROWS, SQL_ATTR_MAX_LENGTH, SQL_ATTR_CURSOR_TYPE,
                    SQL_ATTR_CONCURRENCY, SQL_ATTR_RETRIEVE_DATA, SQL_ATTR_ROW_ARRAY_SIZE, SQL_ATTR_NOSCAN})
{
}
// clang-format on

bool StatementAttributesInfo::Contains(const std::vector<SQLINTEGER>& in_list, SQLINTEGER in_attribute)
{
    // A linear search is enough, as the longest list has twelve entries. An id in no list gives
    // false and not an error, so callers can go on to the next route.
    return in_list.end() != std::find(in_list.begin(), in_list.end(), in_attribute);
}

bool StatementAttributesInfo::IsStatementAttribute(SQLINTEGER in_attribute) const
{
    // False is the normal answer for a custom property of the data source; GetSetType then goes on
    // to ask the DSI statement.
    return m_types.end() != m_types.find(in_attribute);
}

Support::AttributeType StatementAttributesInfo::GetAttributeType(SQLINTEGER in_attribute) const
{
    const std::map<SQLINTEGER, Support::AttributeType>::const_iterator found = m_types.find(in_attribute);
    if (m_types.end() == found)
    {
        // GetSetType asks IsStatementAttribute first and so does not end here. A caller that skips
        // that check gets an internal error, not the invalid identifier error meant for
        // applications.
        ORLEK_THROW(ODBCInternalException(MSG_KEY("UnknownAttribute")));
    }
    return found->second;
}

}  // namespace ODBC
}  // namespace Orlek
