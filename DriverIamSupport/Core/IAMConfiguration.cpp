// The credentials and named plug-in and proxy settings that every provider and plug-in reads.
#include "DriverIamSupport/Core/IAMConfiguration.h"

#include "Support/ErrorException.h"

namespace Orlek
{
namespace DriverIamSupport
{

// Holds the sign-in settings in one map keyed by name, with typed getters and setters layered over
// it. Text goes through SetText and GetText, ports are read through GetPort, and flags are stored
// and read as Variants directly. A setter replaces whatever its key held, and a getter converts
// the stored value on each call, so the key string must match exactly in both halves of a pair.
// The credentials and the proxy-in-use flag are separate members outside the map. Nothing here
// locks, so threads sharing one object must coordinate themselves.
IAMConfiguration::IAMConfiguration(const IAMCredentials& in_credentials)
    : m_credentials(in_credentials), m_isUsingHTTPSProxy(false)
{
}

Support::Variant IAMConfiguration::GetSetting(const std::string& in_name) const
{
    // Uses find because operator[] would add an entry for an unknown name, which a const method
    // cannot do.
    std::map<std::string, Support::Variant>::const_iterator found = m_settings.find(in_name);
    return (m_settings.end() == found) ? Support::Variant() : found->second;
}

std::string IAMConfiguration::GetText(const char* in_name) const
{
    // An absent name passes through as a null Variant and comes out as empty text, so a caller
    // that must tell absent from stored empty needs GetSetting.
    return GetSetting(in_name).GetWStringValue().GetAsAnsiString(Support::ENC_UTF8);
}

void IAMConfiguration::SetText(const char* in_name, const std::string& in_value)
{
    // The length is passed in bytes, not characters, since UTF-8 may use several bytes for one
    // character.
    m_settings[in_name] = Support::Variant(
        Support::orlek_wstring(in_value.data(), static_cast<std::int32_t>(in_value.size()), Support::ENC_UTF8));
}

std::uint16_t IAMConfiguration::GetPort(const char* in_name) const
{
    std::map<std::string, Support::Variant>::const_iterator found = m_settings.find(in_name);
    // Answered before any conversion, so a port that was not set reads the same as a stored 0.
    if (m_settings.end() == found)
    {
        return 0;
    }
    // A stored value that cannot be converted to 16 bits also reads as 0; exceptions of other
    // types still reach the caller.
    try
    {
        return found->second.GetUInt16Value();
    }
    catch (const Support::ErrorException&)
    {
        return 0;
    }
}

std::string IAMConfiguration::GetPluginName() const
{
    const std::string name = GetText("plugin_name");
    // The default is applied on reading and is not stored: with no name set,
    // GetSetting("plugin_name") still gives a null Variant while this gives "ADFS".
    return name.empty() ? std::string("ADFS") : name;
}

void IAMConfiguration::SetPluginName(std::string in_value)
{
    SetText("plugin_name", in_value);
}

std::string IAMConfiguration::GetProfileName() const
{
    return GetText("profile_name");
}

void IAMConfiguration::SetProfileName(const std::string& in_value)
{
    SetText("profile_name", in_value);
}

std::string IAMConfiguration::GetUser() const
{
    return GetText("user");
}

void IAMConfiguration::SetUser(const std::string& in_value)
{
    SetText("user", in_value);
}

std::string IAMConfiguration::GetPassword() const
{
    return GetText("password");
}

void IAMConfiguration::SetPassword(const std::string& in_value)
{
    SetText("password", in_value);
}

std::string IAMConfiguration::GetIdpHost() const
{
    return GetText("idp_host");
}

void IAMConfiguration::SetIdpHost(const std::string& in_value)
{
    SetText("idp_host", in_value);
}

std::string IAMConfiguration::GetPreferredRole() const
{
    return GetText("preferred_role");
}

void IAMConfiguration::SetPreferredRole(const std::string& in_value)
{
    SetText("preferred_role", in_value);
}

std::string IAMConfiguration::GetAppId() const
{
    return GetText("app_id");
}

void IAMConfiguration::SetAppId(const std::string& in_value)
{
    SetText("app_id", in_value);
}

std::string IAMConfiguration::GetAppName() const
{
    return GetText("app_name");
}

void IAMConfiguration::SetAppName(const std::string& in_value)
{
    SetText("app_name", in_value);
}

std::string IAMConfiguration::GetPartnerSpId() const
{
    return GetText("partner_spid");
}

void IAMConfiguration::SetPartnerSpId(const std::string& in_value)
{
    SetText("partner_spid", in_value);
}

std::string IAMConfiguration::GetCaFile() const
{
    // This key has capitals unlike the other names, and the map compares case, so a lookup of
    // "cafile" finds nothing.
    return GetText("CaFile");
}

void IAMConfiguration::SetCaFile(const std::string& in_value)
{
    SetText("CaFile", in_value);
}

std::string IAMConfiguration::GetHTTPSProxyHost() const
{
    return GetText("https_proxy_host");
}

void IAMConfiguration::SetHTTPSProxyHost(const std::string& in_value)
{
    SetText("https_proxy_host", in_value);
}

std::string IAMConfiguration::GetHTTPSProxyUser() const
{
    return GetText("https_proxy_username");
}

void IAMConfiguration::SetHTTPSProxyUser(const std::string& in_value)
{
    SetText("https_proxy_username", in_value);
}

std::string IAMConfiguration::GetHTTPSProxyPassword() const
{
    return GetText("https_proxy_password");
}

void IAMConfiguration::SetHTTPSProxyPassword(const std::string& in_value)
{
    SetText("https_proxy_password", in_value);
}

std::uint16_t IAMConfiguration::GetIdpPort() const
{
    // Gives 0 when unset, not the 443 that DriverIamSettings starts with; that default arrives
    // here once a caller passes it to SetIdpPort.
    return GetPort("idp_port");
}

void IAMConfiguration::SetIdpPort(std::uint16_t in_value)
{
    // Kept as a number, not as text, so GetPort reads it back without parsing.
    m_settings["idp_port"] = Support::Variant(in_value);
}

std::uint16_t IAMConfiguration::GetHTTPSProxyPort() const
{
    return GetPort("https_proxy_port");
}

void IAMConfiguration::SetHTTPSProxyPort(std::uint16_t in_value)
{
    m_settings["https_proxy_port"] = Support::Variant(in_value);
}

bool IAMConfiguration::GetSslInsecure() const
{
    // Relies on a null Variant reading as false, so an unset flag does not ask for insecure SSL.
    return GetSetting("ssl_insecure").GetBoolValue();
}

void IAMConfiguration::SetSslInsecure(bool in_value)
{
    m_settings["ssl_insecure"] = Support::Variant(in_value);
}

bool IAMConfiguration::GetUseProxyIdpAuth() const
{
    return GetSetting("idp_use_https_proxy").GetBoolValue();
}

void IAMConfiguration::SetUseProxyIdpAuth(bool in_value)
{
    m_settings["idp_use_https_proxy"] = Support::Variant(in_value);
}

}  // namespace DriverIamSupport
}  // namespace Orlek
