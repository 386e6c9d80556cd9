#pragma once

#include "DSI/DSITypes.h"
#include "DSI/IWarningSource.h"

namespace Orlek
{
namespace Support
{
class ICredentials;
class ILogger;
}  // namespace Support

namespace DSI
{

class IConnection;
class IDriver;

class IEnvironment : public IWarningSource
{
public:
    virtual ~IEnvironment() {}

    virtual IConnection* CreateConnection() = 0;

    // Used only when the driver announces credential support.
    virtual IConnection* CreateConnection(Support::ICredentials* in_credentials) = 0;

    virtual Support::ILogger* GetLog() = 0;

    virtual IDriver* GetParentDriver() = 0;

    // Shared with the environment: a set on another thread replaces it there, and this one lives on.
    virtual Support::AttributeValue GetProperty(DSIEnvPropertyKey in_key) = 0;

    // Takes ownership of in_value.
    virtual void SetProperty(DSIEnvPropertyKey in_key, Support::AttributeData* in_value) = 0;
};

}  // namespace DSI
}  // namespace Orlek
