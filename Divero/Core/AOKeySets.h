// The key sets the Divero connection hands to the setting readers, and the keys its settings log masks.
#pragma once

#include "DriverSupport/Core/DSEncryptionProperties.h"
#include "DriverSupport/Core/DSUidPwdProperties.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace Divero
{

// Prefix "_", not demanded; the built-in key data and salt.
const DriverSupport::DSEncryptionProperties& AO_ENCRYPTION_PROPERTIES();

// "UID", "PWD", "EncryptedPWD", both required.
const DriverSupport::DSUidPwdProperties& AO_UID_PWD_PROPERTIES();

// "UseProxy", "ProxyHost", "ProxyPort", "ProxyUID", "ProxyPWD", "ProxyEncryptedPWD"; user and password optional.
const DriverSupport::DSHttpProxyProperties& AO_PROXY_PROPS();

// Every key whose value is a secret, so that none reaches a log in clear. With the list below, the one
// answer of the connection's IsSensitiveAttribute and of its settings log.
const std::vector<std::string>& AO_SETTINGS_BLUR_IN_LOG();

// Every key whose value a log may show: the keys this driver reads that hold no secret, and the DSN's
// own. Any other key's value is masked too, for it may be a secret's tail: text after a ';' in a password
// written without braces becomes a key of its own ("PWD=Abc;tail=Val" gives TAIL), or glues itself to
// the next key ("Stray;PWD=Secret" gives "STRAY;PWD"). A key missing here only hides its value.
const std::vector<std::string>& AO_SETTINGS_SHOWN_IN_LOG();

}  // namespace Divero
}  // namespace Orlek
