#pragma once

#include "DSI/DSITypes.h"
#include "Support/IMessageSource.h"
#include "Support/SharedPtr.h"
#include "Support/ThreadPool.h"
#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class ICredentialFactory;
class ILogger;
class UtilityFactory;
}  // namespace Support

namespace DSI
{

class IEnvironment;
class ODBCSemantics;
class ServerSemantics;

// The process's driver object: the root of the handle tree of a data source.
// Every Create operation hands ownership of the new object to the caller.
class IDriver
{
public:
    virtual ~IDriver() {}

    virtual IEnvironment* CreateEnvironment() = 0;

    // Borrowed: the driver keeps owning it.
    virtual Support::ILogger* GetDriverLog() = 0;

    // Null when the data source wants no thread-event callbacks.
    virtual Support::ThreadEventHandler GetEventHandler() = 0;

    virtual std::uint64_t GetInstanceID() = 0;

    virtual Support::SharedPtr<Support::IMessageSource> GetMessageSource() = 0;

    // Shared with the driver, whose values are set while it is built.
    virtual Support::AttributeValue GetProperty(DSIDriverPropertyKey in_key) = 0;

    virtual bool IsDriverUnloading() = 0;

    virtual void SetDriverUnloadingFlag() = 0;

    virtual void SetInstanceID(std::uint64_t in_instanceId) = 0;

    virtual Support::UtilityFactory* CreateUtilityFactory() = 0;

    virtual Support::ICredentialFactory* CreateCredentialFactory() = 0;

    // The directory of the driver library, ending with "/".
    virtual Support::orlek_wstring GetDriverLocation() const = 0;

    // Caller-owned hooks; the defaults change no behaviour.
    virtual ODBCSemantics* CreateODBCSemantics();
    virtual ServerSemantics* CreateServerSemantics();
};

}  // namespace DSI
}  // namespace Orlek
