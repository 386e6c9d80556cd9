// The key sets the Divero connection hands to the setting readers, and the keys its settings log masks.
#include "Divero/Core/AOKeySets.h"

namespace Orlek
{
namespace Divero
{

const DriverSupport::DSEncryptionProperties& AO_ENCRYPTION_PROPERTIES()
{
    static const DriverSupport::DSEncryptionProperties s_properties("", "_", "_", nullptr, nullptr, 1, false);
    return s_properties;
}

const DriverSupport::DSUidPwdProperties& AO_UID_PWD_PROPERTIES()
{
    static const DriverSupport::DSUidPwdProperties s_properties(AO_ENCRYPTION_PROPERTIES(), L"UID", L"PWD",
                                                                L"EncryptedPWD", true, L"", nullptr);
    return s_properties;
}

const DriverSupport::DSHttpProxyProperties& AO_PROXY_PROPS()
{
    static const DriverSupport::DSHttpProxyProperties s_properties(AO_ENCRYPTION_PROPERTIES(), L"UseProxy",
                                                                   L"ProxyHost", L"ProxyPort", L"ProxyUID",
                                                                   L"ProxyPWD", L"ProxyEncryptedPWD", false, false);
    return s_properties;
}

const std::vector<std::string>& AO_SETTINGS_BLUR_IN_LOG()
{
    // The user name names an access key or a person at an identity provider: the connect log never showed it.
    static const std::vector<std::string> s_keys = {"UID",      "PWD",               "PASSWORD",    "EncryptedPWD",
                                                    "ProxyPWD", "ProxyEncryptedPWD", "SessionToken"};
    return s_keys;
}

}  // namespace Divero
}  // namespace Orlek
