// The Divero driver object: its log, its message files and its driver properties.
#pragma once

#include "DriverSupport/Core/DSCommonDriver.h"
#include "Support/AutoPtr.h"
#include "Support/ILogger.h"

#include <cstdint>

namespace Orlek
{
namespace Divero
{
class AODriver : public DriverSupport::DSCommonDriver
{
public:
    // The product information must be set first (AOUtilities::SetProductInfo).
    AODriver();
    ~AODriver() override;

    DSI::IEnvironment* CreateEnvironment() override;
    Support::ILogger* GetDriverLog() override;

private:
    void SetDriverPropertyValues();

    // Named after the product's standardised driver log name.
    Support::AutoPtr<Support::ILogger> m_log;
};

// What the data store interface's start-up asks for: the process id as the
// instance id, the product information set, and a new driver the caller owns.
DSI::IDriver* CreateDiveroDriver(std::uint64_t& out_instanceId);
}  // namespace Divero
}  // namespace Orlek
