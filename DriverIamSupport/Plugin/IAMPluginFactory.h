// Creates the identity-provider plug-in that a plug-in name selects.
#pragma once

#include "DriverIamSupport/Plugin/IAMPluginCredentialsProvider.h"
#include "Support/orlek_wstring.h"

#include <memory>

namespace Orlek
{
namespace DriverIamSupport
{

// No state; every operation is static and returns a plug-in the caller owns.
class IAMPluginFactory
{
public:
    // "ADFS", "Ping" or "Okta" in any case; any other name, the empty one
    // included, the external plug-in.
    static std::unique_ptr<IAMPluginCredentialsProvider> CreatePlugin(const Support::orlek_wstring& in_pluginName,
                                                                      Support::ILogger* in_log,
                                                                      const IAMConfiguration& in_configuration,
                                                                      const IAMArgumentsMap& in_argsMap);

    static std::unique_ptr<IAMPluginCredentialsProvider> CreateAdfsPlugin(Support::ILogger* in_log,
                                                                          const IAMConfiguration& in_configuration,
                                                                          const IAMArgumentsMap& in_argsMap);
    static std::unique_ptr<IAMPluginCredentialsProvider> CreatePingPlugin(Support::ILogger* in_log,
                                                                          const IAMConfiguration& in_configuration,
                                                                          const IAMArgumentsMap& in_argsMap);
    static std::unique_ptr<IAMPluginCredentialsProvider> CreateOktaPlugin(Support::ILogger* in_log,
                                                                          const IAMConfiguration& in_configuration,
                                                                          const IAMArgumentsMap& in_argsMap);
    static std::unique_ptr<IAMPluginCredentialsProvider> CreateExternalPlugin(
        Support::ILogger* in_log, const IAMConfiguration& in_configuration, const IAMArgumentsMap& in_argsMap);
};

}  // namespace DriverIamSupport
}  // namespace Orlek
