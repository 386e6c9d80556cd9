/*
 * Keeps the properties of one statement and checks proposed values against limits held in the same
 * store. GetLimits finds the limits for a key, IsValueSupported judges a value by them and
 * GetNewSimilarValue offers the limit it breaks. SetProperty does not run these checks, so a
 * caller that needs them has to ask first. Log and message source come from the parent connection,
 * which is not owned and has to outlive the statement.
 */
#include "DSI/DSIStatement.h"

#include "DSI/DSIException.h"
#include "DSI/DSIPropertyValue.h"
#include "DSI/DSIStmtProperties.h"
#include "DSI/IConnection.h"
#include "Support/AutoPtr.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

DSIStatement::DSIStatement(IConnection* in_connection, bool in_setDefaultProperties)
    : m_warningListener(nullptr), m_connection(in_connection)
{
    if (in_setDefaultProperties)
    {
        SetDefaultPropertyValuesAndLimitations();
    }
}

DSIStatement::~DSIStatement()
{
    ClearPropertyValues();
}

// Each default is cloned, so changing a statement's value leaves the shared defaults alone. If a
// step fails, the whole store is emptied, including values set earlier, before the exception
// passes on.
void DSIStatement::SetDefaultPropertyValuesAndLimitations()
{
    try
    {
        const DSIStmtProperties::DefaultMap& defaults =
            DSIStmtProperties::GetInstance().GetDefaultStatementProperties();
        for (DSIStmtProperties::DefaultMap::const_iterator it = defaults.begin(); it != defaults.end(); ++it)
        {
            m_properties.Set(it->first, it->second->Clone());
        }
    }
    catch (...)
    {
        ClearPropertyValues();
        throw;
    }
}

Support::SharedPtr<Support::IMessageSource> DSIStatement::GetMessageSource()
{
    return m_connection->GetMessageSource();
}

Support::IWarningListener* DSIStatement::GetWarningListener()
{
    return m_warningListener;
}

void DSIStatement::RegisterWarningListener(Support::IWarningListener* in_listener)
{
    m_warningListener = in_listener;
}

void DSIStatement::ClonePropertyMap(DSIStmtPropertyKeyValueMap& out_properties)
{
    ClonePropertyValues(m_properties.Snapshot(), out_properties);
}

Support::AttributeValue DSIStatement::GetCustomProperty(std::int32_t in_key)
{
    ORLEK_THROW(DSIException(Support::DIAG_INVALID_ATTR_OPT_IDENT, MSG_KEY("CustomPropNotFound"),
                             NumberParam(in_key)));
}

Support::AttributeType DSIStatement::GetCustomPropertyType(std::int32_t in_key)
{
    return GetCustomProperty(in_key)->GetType();
}

Support::ILogger* DSIStatement::GetLog()
{
    return m_connection->GetLog();
}

IConnection* DSIStatement::GetParentConnection()
{
    return m_connection;
}

Support::AttributeValue DSIStatement::GetProperty(DSIStmtPropertyKey in_key)
{
    Support::AttributeValue found = m_properties.Find(in_key);
    if (!found)
    {
        // A missing key is an error, so callers can use the returned value without a null test.
        ORLEK_THROW(DSIException(MSG_KEY("DSIStmtPropNotFound"), NumberParam(in_key)));
    }
    return found;
}

bool DSIStatement::IsCustomProperty(std::int32_t /*in_key*/)
{
    return false;
}

bool DSIStatement::GetLimits(DSIStmtPropertyKey in_key, bool& out_hasUpper, std::uint64_t& out_upper,
                             bool& out_hasLower, std::uint64_t& out_lower,
                             DSIStmtPropertyLimitKeys& out_limitKeys)
{
    if (!DSIStmtProperties::GetInstance().MapDSIStmtPropKeyToDSIStmtPropLimitations(in_key, out_limitKeys))
    {
        // The key has no limit keys; the limits and their flags are left unset.
        return false;
    }
    out_hasUpper = false;
    out_upper = 0;
    out_hasLower = false;
    out_lower = 0;
    const Support::AttributeValue upper = m_properties.Find(out_limitKeys.m_upperLimitKey);
    if (upper)
    {
        out_upper = GetPropertyValueAsUInt64(*upper);
        // An upper limit of 0 means no upper limit, while a lower limit of 0 counts as one. With
        // both at 0, a value of 500 is therefore accepted.
        out_hasUpper = (0 != out_upper);
    }
    const Support::AttributeValue lower = m_properties.Find(out_limitKeys.m_lowerLimitKey);
    if (lower)
    {
        out_lower = GetPropertyValueAsUInt64(*lower);
        out_hasLower = true;
    }
    return true;
}

bool DSIStatement::IsValueSupported(DSIStmtPropertyKey in_key, Support::AttributeData* in_value)
{
    ORLEK_ASSERT(in_value);
    // These two take only 0 or 1 and are decided without looking up limits.
    if ((DSI_STMT_NOSCAN == in_key) || (DSI_STMT_RETRIEVE_DATA == in_key))
    {
        const std::uint64_t value = GetPropertyValueAsUInt64(*in_value);
        return (0 == value) || (1 == value);
    }

    bool hasUpper = false;
    bool hasLower = false;
    std::uint64_t upper = 0;
    std::uint64_t lower = 0;
    DSIStmtPropertyLimitKeys limitKeys;
    if (!GetLimits(in_key, hasUpper, upper, hasLower, lower, limitKeys))
    {
        ORLEK_THROW(DSIException(MSG_KEY("DSIStmtPropLimitNotFound"), NumberParam(in_key)));
    }

    // Both bounds are inclusive: with 1 and 100, 100 passes and 101 does not. A signed -1 wraps to
    // 2^64 - 1 and fails against any smaller upper limit.
    const std::uint64_t value = GetPropertyValueAsUInt64(*in_value);
    if (hasUpper && hasLower && (upper == lower))
    {
        return value == upper;
    }
    if ((hasUpper && (value > upper)) || (hasLower && (value < lower)))
    {
        return false;
    }
    return true;
}

// Returns a new copy of the limit that the value breaks, owned by the caller. With limits 1 and
// 100, 250 gives a copy of 100, 0 a copy of 1, and 50 gives null. Null also stands for a null
// input, a key without limits, or equal limits.
Support::AttributeData* DSIStatement::GetNewSimilarValue(DSIStmtPropertyKey in_key,
                                                         Support::AttributeData* in_value)
{
    if (nullptr == in_value)
    {
        return nullptr;
    }
    bool hasUpper = false;
    bool hasLower = false;
    std::uint64_t upper = 0;
    std::uint64_t lower = 0;
    DSIStmtPropertyLimitKeys limitKeys;
    if (!GetLimits(in_key, hasUpper, upper, hasLower, lower, limitKeys))
    {
        return nullptr;
    }
    if (hasUpper && hasLower && (upper == lower))
    {
        return nullptr;
    }
    const std::uint64_t value = GetPropertyValueAsUInt64(*in_value);
    const bool isAbove = hasUpper && (value > upper);
    if (!isAbove && !(hasLower && (value < lower)))
    {
        return nullptr;
    }
    // A limit that was replaced since GetLimits read it: the copy is of the one held now.
    const Support::AttributeValue limit =
        m_properties.Find(isAbove ? limitKeys.m_upperLimitKey : limitKeys.m_lowerLimitKey);
    // The limit can also have been removed in the meantime, which leaves nothing to offer.
    if (limit)
    {
        return limit->Clone();
    }
    return nullptr;
}

void DSIStatement::NotifyCursorNameChange(const Support::orlek_wstring& /*in_cursorName*/) {}

void DSIStatement::SetCustomProperty(std::int32_t in_key, Support::AttributeData* in_value)
{
    // The value is taken over even though it is refused, so the caller must not use or delete it
    // after the exception.
    delete in_value;
    ORLEK_THROW(DSIException(MSG_KEY("CustomPropNotFound"), NumberParam(in_key)));
}

void DSIStatement::SetProperty(DSIStmtPropertyKey in_key, Support::AttributeData* in_value)
{
    ORLEK_ASSERT(in_value);
    m_properties.Set(in_key, in_value);
}

// The cancel calls do nothing here, as this class keeps no cancel state to set or reset.
void DSIStatement::OnCancel() {}

void DSIStatement::CompleteCancel() {}

void DSIStatement::ClearCancel() {}

void DSIStatement::ClearPropertyValues()
{
    m_properties.Clear();
}

}  // namespace DSI
}  // namespace Orlek
