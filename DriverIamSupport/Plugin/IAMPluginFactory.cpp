// Creates the identity-provider plug-in that a plug-in name selects.
#include "DriverIamSupport/Plugin/IAMPluginFactory.h"

#include "DriverIamSupport/Core/IAMLogging.h"
#include "DriverIamSupport/Plugin/IAMAdfsCredentialsProvider.h"
#include "DriverIamSupport/Plugin/IAMExternalCredentialsProvider.h"
#include "DriverIamSupport/Plugin/IAMOktaCredentialsProvider.h"
#include "DriverIamSupport/Plugin/IAMPingCredentialsProvider.h"

namespace Orlek
{
namespace DriverIamSupport
{
namespace
{
// Turns a plug-in name into a provider object by way of a small table of names and maker
// functions. CreatePlugin walks the table and calls the maker of the entry that matches, or the
// external maker when none does. Each maker constructs one concrete provider from the log,
// configuration and arguments it was given and hands it over through the base type. Nothing is
// kept between calls, so two calls with the same name give two separate providers.
const char* const LOG_CLASS = "IAMPluginFactory";

// A plain function pointer is enough because the makers are static members. A new maker needs
// exactly this signature to go into the table.
typedef std::unique_ptr<IAMPluginCredentialsProvider> (*PluginMaker)(Support::ILogger*, const IAMConfiguration&,
                                                                     const IAMArgumentsMap&);

// The name points at a wide literal, so an entry owns nothing and the table needs no clean-up.
struct NamedPlugin
{
    const wchar_t* m_name;
    PluginMaker m_make;
};

// Compared in this order, without regard to case.
const NamedPlugin NAMED_PLUGINS[] = {
    {L"ADFS", &IAMPluginFactory::CreateAdfsPlugin},
    {L"Ping", &IAMPluginFactory::CreatePingPlugin},
    {L"Okta", &IAMPluginFactory::CreateOktaPlugin},
};
}  // namespace

std::unique_ptr<IAMPluginCredentialsProvider> IAMPluginFactory::CreatePlugin(const Support::orlek_wstring& in_pluginName,
                                                                             Support::ILogger* in_log,
                                                                             const IAMConfiguration& in_configuration,
                                                                             const IAMArgumentsMap& in_argsMap)
{
    IAM_LOG_ENTRANCE(in_log, LOG_CLASS, "CreatePlugin");
    for (const NamedPlugin& plugin : NAMED_PLUGINS)
    {
        // The null test comes first, so IsEqual is not called on a null name; such a name matches
        // no entry and falls through to the external plug-in. With "okta" the entries for ADFS and
        // Ping fail and the third one matches.
        if (!in_pluginName.IsNull() && in_pluginName.IsEqual(Support::orlek_wstring(plugin.m_name), false))
        {
            return plugin.m_make(in_log, in_configuration, in_argsMap);
        }
    }
    // An unknown name is not reported as an error here; it selects the external plug-in just as an
    // empty one does.
    return CreateExternalPlugin(in_log, in_configuration, in_argsMap);
}

std::unique_ptr<IAMPluginCredentialsProvider> IAMPluginFactory::CreateAdfsPlugin(Support::ILogger* in_log,
                                                                                 const IAMConfiguration& in_configuration,
                                                                                 const IAMArgumentsMap& in_argsMap)
{
    IAM_LOG_ENTRANCE(in_log, LOG_CLASS, "CreateAdfsPlugin");
    // The pointer to the concrete type converts to the base pointer on return, so callers depend
    // on the base interface alone.
    return std::make_unique<IAMAdfsCredentialsProvider>(in_log, in_configuration, in_argsMap);
}

std::unique_ptr<IAMPluginCredentialsProvider> IAMPluginFactory::CreatePingPlugin(Support::ILogger* in_log,
                                                                                 const IAMConfiguration& in_configuration,
                                                                                 const IAMArgumentsMap& in_argsMap)
{
    IAM_LOG_ENTRANCE(in_log, LOG_CLASS, "CreatePingPlugin");
    return std::make_unique<IAMPingCredentialsProvider>(in_log, in_configuration, in_argsMap);
}

std::unique_ptr<IAMPluginCredentialsProvider> IAMPluginFactory::CreateOktaPlugin(Support::ILogger* in_log,
                                                                                 const IAMConfiguration& in_configuration,
                                                                                 const IAMArgumentsMap& in_argsMap)
{
    IAM_LOG_ENTRANCE(in_log, LOG_CLASS, "CreateOktaPlugin");
    return std::make_unique<IAMOktaCredentialsProvider>(in_log, in_configuration, in_argsMap);
}

std::unique_ptr<IAMPluginCredentialsProvider> IAMPluginFactory::CreateExternalPlugin(
    Support::ILogger* in_log, const IAMConfiguration& in_configuration, const IAMArgumentsMap& in_argsMap)
{
    IAM_LOG_ENTRANCE(in_log, LOG_CLASS, "CreateExternalPlugin");
    // Reached both as the fallback of CreatePlugin and by a direct call, since the table has no
    // name for this plug-in.
    return std::make_unique<IAMExternalCredentialsProvider>(in_log, in_configuration, in_argsMap);
}

}  // namespace DriverIamSupport
}  // namespace Orlek
