#pragma once

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IDriver.h"
#include "Support/AttributeValueMap.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/ILogger.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{

class DSIMessageSource;

// The base of a data source's driver object: the driver property map with
// its defaults, the driver log (made on first use), the message source and
// the driver's location. The data source adds CreateEnvironment and
// overrides property values after this constructor has run.
class DSIDriver : public IDriver
{
public:
    DSIDriver();
    ~DSIDriver() override;

    DSIDriver(const DSIDriver&) = delete;
    DSIDriver& operator=(const DSIDriver&) = delete;

    Support::ILogger* GetDriverLog() override;
    Support::ThreadEventHandler GetEventHandler() override;
    std::uint64_t GetInstanceID() override;
    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override;
    // A key that was never set throws "DSIDriverPropNotFound".
    Support::AttributeValue GetProperty(DSIDriverPropertyKey in_key) override;
    bool IsDriverUnloading() override;
    void SetDriverUnloadingFlag() override;
    void SetInstanceID(std::uint64_t in_instanceId) override;
    Support::UtilityFactory* CreateUtilityFactory() override;
    Support::ICredentialFactory* CreateCredentialFactory() override;
    Support::orlek_wstring GetDriverLocation() const override;

    void SetDefaultPropertyValues();
    void SetDefaultDriverVersion(std::int32_t in_major, std::int32_t in_minor, std::int32_t in_hotFix,
                                 std::int32_t in_build);
    void SetMemoryManagerPropertyValues();
    // Takes ownership of in_value; a replaced value ends with its last reader. Only while the driver is
    // built: its readers take no lock.
    void SetProperty(DSIDriverPropertyKey in_key, Support::AttributeData* in_value);
    void ClearPropertyValues();

    // "<user>_<process id>_" when "UseLogPrefix" is on, built once per process (a forked child's names
    // its own).
    static Support::orlek_wstring GetDriverLogPrefix();

protected:
    // For registering the data source's message files and vendor name.
    DSIMessageSource& GetDSIMessageSource() { return *m_messageSource; }

private:
    Support::AutoPtr<Support::ILogger> m_driverLog;
    Support::SharedPtr<DSIMessageSource> m_messageSource;
    Support::AttributeValueMap<DSIDriverPropertyKey, Support::SetOnlyWhileBuilt> m_properties;
    Support::CriticalSection m_lock{Support::LockRank::DSI_DRIVER};
    bool m_isUnloading;
    Support::orlek_wstring m_driverLocation;
    std::uint64_t m_instanceId;
};

// Maps the SQLGetInfo codes that the driver answers to driver property keys.
class DSIDriverProperties
{
public:
    static DSIDriverProperties& GetInstance();

    // False, and the key untouched, for a code that is not the driver's.
    bool MapDriverInfoKeyToDSIDriverPropKey(std::uint16_t in_infoType, DSIDriverPropertyKey& out_key) const;

private:
    DSIDriverProperties();

    std::map<std::uint16_t, DSIDriverPropertyKey> m_infoKeys;
};

}  // namespace DSI
}  // namespace Orlek
