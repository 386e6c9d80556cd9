/*
 * Builds three lookup tables for statement properties: attribute number to property key, limited
 * property to its pair of limit keys, and property key to default value. The lookups hand back
 * keys, not values, so the limits themselves have to be read under the returned limit keys. Rowset
 * size has limits and a default but no attribute number here.
 */
#include "DSI/DSIStmtProperties.h"

namespace Orlek
{
namespace DSI
{

DSIStmtProperties::DSIStmtProperties()
{
    // SQL_ATTR_MAX_LENGTH, SQL_ATTR_MAX_ROWS, SQL_ATTR_QUERY_TIMEOUT,
    // SQL_ATTR_RETRIEVE_DATA, SQL_ATTR_NOSCAN.
    m_attributeMap[3] = DSI_STMT_MAX_LENGTH;
    m_attributeMap[1] = DSI_STMT_MAX_ROWS;
    m_attributeMap[0] = DSI_STMT_QUERY_TIMEOUT;
    m_attributeMap[11] = DSI_STMT_RETRIEVE_DATA;
    m_attributeMap[2] = DSI_STMT_NOSCAN;

    // The braces fill DSIStmtPropertyLimitKeys by position, upper key first; swapped keys would
    // still compile.
    m_limitMap[DSI_STMT_MAX_LENGTH] = {DSI_STMT_MAX_LENGTH_UPPER_LIMIT, DSI_STMT_MAX_LENGTH_LOWER_LIMIT};
    m_limitMap[DSI_STMT_MAX_ROWS] = {DSI_STMT_MAX_ROWS_UPPER_LIMIT, DSI_STMT_MAX_ROWS_LOWER_LIMIT};
    m_limitMap[DSI_STMT_QUERY_TIMEOUT] = {DSI_STMT_QUERY_TIMEOUT_UPPER_LIMIT,
                                          DSI_STMT_QUERY_TIMEOUT_LOWER_LIMIT};
    m_limitMap[DSI_STMT_ROWSET_SIZE] = {DSI_STMT_ROWSET_SIZE_UPPER_LIMIT, DSI_STMT_ROWSET_SIZE_LOWER_LIMIT};

    struct Default
    {
        DSIStmtPropertyKey m_key;
        std::uint64_t m_value;
    };
    // Limit keys are properties too and get their defaults here. Max length is capped at
    // 0xFFFFFFFF; the other three upper limits are 0, which means no cap.
    static const Default s_natives[] = {
        {DSI_STMT_MAX_LENGTH, 0},
        {DSI_STMT_MAX_ROWS, 0},
        {DSI_STMT_QUERY_TIMEOUT, 0},
        {DSI_STMT_RETRIEVE_DATA, 1},
        {DSI_STMT_ROWSET_SIZE, 1},
        {DSI_STMT_MAX_LENGTH_UPPER_LIMIT, 0xFFFFFFFFu},
        {DSI_STMT_MAX_LENGTH_LOWER_LIMIT, 0},
        {DSI_STMT_MAX_ROWS_UPPER_LIMIT, 0},
        {DSI_STMT_MAX_ROWS_LOWER_LIMIT, 0},
        {DSI_STMT_QUERY_TIMEOUT_UPPER_LIMIT, 0},
        {DSI_STMT_QUERY_TIMEOUT_LOWER_LIMIT, 0},
        {DSI_STMT_ROWSET_SIZE_UPPER_LIMIT, 0},
        {DSI_STMT_ROWSET_SIZE_LOWER_LIMIT, 0},
        {DSI_STMT_NOSCAN, 0},
    };
    for (const Default& entry : s_natives)
    {
        m_defaults.TakeOwnership(entry.m_key,
                                 Support::AttributeData::MakeNewUIntNativeAttributeData(entry.m_value));
    }
    // Set apart from the table because it is held as a 16-bit value, not as the native unsigned
    // integer the loop makes.
    m_defaults.TakeOwnership(DSI_STMT_KEY_4, Support::AttributeData::MakeNewUInt16AttributeData(0));
}

const DSIStmtProperties& DSIStmtProperties::GetInstance()
{
    // Constructed on the first call, and only once even when threads race to it.
    static const DSIStmtProperties s_instance;
    return s_instance;
}

bool DSIStmtProperties::MapStmtAttrKeyToDSIStmtPropKey(std::int32_t in_attribute,
                                                       DSIStmtPropertyKey& out_key) const
{
    std::map<std::int32_t, DSIStmtPropertyKey>::const_iterator found = m_attributeMap.find(in_attribute);
    if (m_attributeMap.end() == found)
    {
        return false;
    }
    out_key = found->second;
    return true;
}

// DSI_STMT_MAX_ROWS, for example, yields keys 102 and 103. DSI_STMT_NOSCAN has no entry, so the
// answer is false and out_limitKeys stays untouched.
bool DSIStmtProperties::MapDSIStmtPropKeyToDSIStmtPropLimitations(
    DSIStmtPropertyKey in_key, DSIStmtPropertyLimitKeys& out_limitKeys) const
{
    std::map<DSIStmtPropertyKey, DSIStmtPropertyLimitKeys>::const_iterator found = m_limitMap.find(in_key);
    if (m_limitMap.end() == found)
    {
        return false;
    }
    out_limitKeys = found->second;
    return true;
}

}  // namespace DSI
}  // namespace Orlek
