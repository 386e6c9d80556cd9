#pragma once

#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/IEnvironment.h"
#include "Support/AttributeValueMap.h"
#include "Support/CriticalSection.h"

namespace Orlek
{
namespace DSI
{

// The base of a data source's environment: the environment properties with
// their defaults, kept under a lock, and the driver's log and messages.
class DSIEnvironment : public IEnvironment
{
public:
    // Not owned; must outlive the environment.
    explicit DSIEnvironment(IDriver* in_driver);

    ~DSIEnvironment() override;

    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override;
    Support::IWarningListener* GetWarningListener() override;
    void RegisterWarningListener(Support::IWarningListener* in_listener) override;

    // Refused with "FuncNotSupported" unless a data source with credential
    // support overrides it.
    IConnection* CreateConnection(Support::ICredentials* in_credentials) override;
    using IEnvironment::CreateConnection;

    Support::ILogger* GetLog() override;
    IDriver* GetParentDriver() override;

    // Throws "DSIEnvPropNotFound" for a key that was never set.
    Support::AttributeValue GetProperty(DSIEnvPropertyKey in_key) override;

    // Takes ownership of in_value in every case. Output without a null
    // terminator is refused with HYC00; other values of that key are accepted
    // without changing anything.
    void SetProperty(DSIEnvPropertyKey in_key, Support::AttributeData* in_value) override;

private:
    DSIEnvironment(const DSIEnvironment&) = delete;
    DSIEnvironment& operator=(const DSIEnvironment&) = delete;

    void SetDefaultPropertyValues();

    Support::CriticalSection m_lock{Support::LockRank::DSI_ENVIRONMENT};
    Support::AttributeValueMap<DSIEnvPropertyKey> m_properties;
    Support::IWarningListener* m_warningListener;
    IDriver* m_driver;
};

}  // namespace DSI
}  // namespace Orlek
