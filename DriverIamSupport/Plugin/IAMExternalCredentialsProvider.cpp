// The external plug-in: an identity provider reached through a program, which this platform does not run.
#include "DriverIamSupport/Plugin/IAMExternalCredentialsProvider.h"

#include "DriverIamSupport/Core/IAMLogging.h"

namespace Orlek
{
namespace DriverIamSupport
{
namespace
{
// Fits the external plug-in into the SAML base while starting no program. GetSamlAssertion hands
// on the empty string from RunExecutable, and the argument map is still filled as for the other
// plug-ins, so the database user and groups are taken over.
const char* const LOG_CLASS = "IAMExternalCredentialsProvider";
}  // namespace

IAMExternalCredentialsProvider::IAMExternalCredentialsProvider(Support::ILogger* in_log,
                                                               const IAMConfiguration& in_configuration,
                                                               const IAMArgumentsMap& in_argsMap)
    : IAMSamlPluginCredentialsProvider(in_log, in_configuration, in_argsMap)
{
    InitArgumentsMap();
}

void IAMExternalCredentialsProvider::InitArgumentsMap()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "InitArgumentsMap");
    IAMPluginCredentialsProvider::InitArgumentsMap();
}

// Replaces the SAML base's checks without calling them, so a configuration that lacks the host is
// not turned away at this step.
void IAMExternalCredentialsProvider::ValidateArgumentsMap()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "ValidateArgumentsMap");
}

std::string IAMExternalCredentialsProvider::GetSamlAssertion()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "GetSamlAssertion");
    return RunExecutable();
}

std::string IAMExternalCredentialsProvider::RunExecutable()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "RunExecutable");
    return std::string();
}

}  // namespace DriverIamSupport
}  // namespace Orlek
