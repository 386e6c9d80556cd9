// What the user-and-password and proxy readers produce.
#pragma once

#include <cstdint>
#include <string>

namespace Orlek
{
namespace DriverSupport
{

// UTF-8 texts.
struct DSUidPwdSettings
{
    std::string m_user;
    std::string m_password;
};

struct DSHttpProxySettings
{
    DSUidPwdSettings m_credentials;
    std::string m_host;
    std::uint16_t m_port = 0;
    // 1 once a proxy user name was read; otherwise as the caller set it.
    std::int32_t m_credentialsIndicator = 0;
    bool m_useProxy = false;
};

}  // namespace DriverSupport
}  // namespace Orlek
