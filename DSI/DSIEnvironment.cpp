/*
 * Holds the state common to environments: a property map that starts with defaults, a borrowed
 * warning listener, and a borrowed driver to which log and message requests are forwarded. The
 * constructor fills the map through SetProperty, which stores the first value of a key unchecked
 * and applies its rule on null termination only to later ones.
 */
#include "DSI/DSIEnvironment.h"

#include "DSI/DSIException.h"
#include "DSI/DSIPropertyValue.h"
#include "DSI/IDriver.h"
#include "Support/AutoPtr.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

DSIEnvironment::DSIEnvironment(IDriver* in_driver) : m_warningListener(nullptr), m_driver(in_driver)
{
    // SetProperty is virtual, but during construction the call stays in this class, so a derived
    // override does not see the defaults being set.
    SetDefaultPropertyValues();
}

DSIEnvironment::~DSIEnvironment() {}

void DSIEnvironment::SetDefaultPropertyValues()
{
    SetProperty(DSI_ENV_OUTPUT_NTS, Support::AttributeData::MakeNewUInt32AttributeData(1));
    // In ODBC, 0 here means that there is no limit or that it is not known.
    SetProperty(DSI_ENV_MAX_DRIVER_CONNECTIONS, Support::AttributeData::MakeNewUInt16AttributeData(0));
    SetProperty(DSI_ENV_ODBC_VERSION, Support::AttributeData::MakeNewInt32AttributeData(3));
    SetProperty(DSI_ENV_APPLICATION_KEY,
                Support::AttributeData::MakeNewWStringAttributeData(Support::orlek_wstring("")));
    SetProperty(DSI_ENV_PRIVATE_DRIVER_LOCATION,
                Support::AttributeData::MakeNewWStringAttributeData(Support::orlek_wstring("")));
}

Support::SharedPtr<Support::IMessageSource> DSIEnvironment::GetMessageSource()
{
    return m_driver->GetMessageSource();
}

Support::IWarningListener* DSIEnvironment::GetWarningListener()
{
    return m_warningListener;
}

void DSIEnvironment::RegisterWarningListener(Support::IWarningListener* in_listener)
{
    // Only the pointer is kept and it is not deleted here, so the listener must stay alive until
    // another one, or null, is registered.
    m_warningListener = in_listener;
}

IConnection* DSIEnvironment::CreateConnection(Support::ICredentials* /*in_credentials*/)
{
    ORLEK_THROW(DSIException(MSG_KEY("FuncNotSupported")));
}

Support::ILogger* DSIEnvironment::GetLog()
{
    return m_driver->GetDriverLog();
}

IDriver* DSIEnvironment::GetParentDriver()
{
    return m_driver;
}

Support::AttributeValue DSIEnvironment::GetProperty(DSIEnvPropertyKey in_key)
{
    Support::AttributeValue found = m_properties.Find(in_key);
    if (!found)
    {
        // The numeric key becomes the message parameter. DSI_ENV_API has no default, so reading it
        // before it is set reports 4.
        ORLEK_THROW(DSIException(MSG_KEY("DSIEnvPropNotFound"),
                                 {Support::NumberConverter::ConvertInt32ToWString(in_key)}));
    }
    return found;
}

void DSIEnvironment::SetProperty(DSIEnvPropertyKey in_key, Support::AttributeData* in_value)
{
    // Wrapped before anything else can throw, so the value is released on the refusing and
    // ignoring paths as well.
    Support::AttributeValue value(in_value);
    // The check of the key and the set are one step.
    Support::CriticalSectionLock lock(m_lock);
    // The first value of a key is stored as it is; this is how the default 1 for
    // DSI_ENV_OUTPUT_NTS gets in.
    if (!m_properties.Contains(in_key))
    {
        m_properties.Set(in_key, value);
        return;
    }
    if (DSI_ENV_OUTPUT_NTS == in_key)
    {
        // 0 throws, while 1 or 2 returns below with the stored 1 unchanged.
        if (0 == GetPropertyValueAsUInt64(*value))
        {
            ORLEK_THROW(Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::DSI_ERROR,
                                                MSG_KEY("EnvAttrOutputNtsNotSupported")));
        }
        // Null-terminated output is what the environment does anyway.
        return;
    }
    m_properties.Set(in_key, value);
}

}  // namespace DSI
}  // namespace Orlek
