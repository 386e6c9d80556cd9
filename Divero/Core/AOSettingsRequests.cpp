// The Divero keys requested from the application when they are missing.
#include "Divero/Core/AOSettingsReader.h"

#include "DSI/DSIConnection.h"
#include "Divero/Core/AOConstants.h"
#include "Divero/Core/AOKeySets.h"
#include "DriverSupport/Core/DSConnectionUtils.h"

namespace Orlek
{
namespace Divero
{

using DriverSupport::DSConnectionUtils;
using Support::orlek_wstring;

namespace
{

// Reports which connection keys are still missing, so that the application can be asked for them
// before connecting. UpdateDiveroSettingsRequests goes through the keys in groups, and Required
// and Optional check each one against the given settings and record the outcome in io_requests.
// The authentication group depends on a value already given, so it reads AuthenticationType first
// and asks only for the keys of that kind. User, password and proxy keys go through the shared
// helpers with the key sets also used for reading.
void Optional(std::initializer_list<const wchar_t*> in_keys, const DSI::DSIConnSettingRequestMap& in_settings,
              DSI::DSIConnSettingResponseMap& io_requests)
{
    for (const wchar_t* key : in_keys)
    {
        DSI::DSIConnection::VerifyOptionalSetting(key, in_settings, io_requests, true);
    }
}

void Required(const wchar_t* in_key, const DSI::DSIConnSettingRequestMap& in_settings,
              DSI::DSIConnSettingResponseMap& io_requests)
{
    DSI::DSIConnection::VerifyRequiredSetting(in_key, in_settings, io_requests, true);
}

// Ignores letter case in the same way as the settings reader's lookup, so a spelling matched there
// is matched here too.
bool Is(const std::string& in_text, const char* in_name)
{
    const orlek_wstring text(in_text.data(), static_cast<std::int32_t>(in_text.size()), Support::ENC_UTF8);
    return text.IsEqual(orlek_wstring(in_name), orlek_wstring::CASE_INSENSITIVE_DEFAULT);
}

void RequestAuthenticationKeys(const DSI::DSIConnSettingRequestMap& in_settings,
                               DSI::DSIConnSettingResponseMap& io_requests, Support::ILogger* in_log,
                               const DriverSupport::DSConnectionSettingProperties& in_properties)
{
    std::string kind;
    const bool isGiven = DSConnectionUtils::ReadUTF8StringSetting(L"AuthenticationType", in_settings, kind, false,
                                                                  in_log, in_properties);
    const bool isOkta = isGiven && Is(kind, OKTA_AUTH_NAME);
    // An absent type asks for user and password, in line with the reader, which then takes static
    // keys. A kind that matches none of the branches, such as the instance profile, adds no
    // requests.
    if (!isGiven || Is(kind, IAM_CREDENTIALS_AUTH_NAME))
    {
        DSConnectionUtils::UpdateUidPwdConnectionSettings(in_settings, io_requests, AO_UID_PWD_PROPERTIES(), in_log,
                                                          in_properties);
        Optional({L"SessionToken"}, in_settings, io_requests);
    }
    else if (Is(kind, IAM_PROFILE_AUTH_NAME))
    {
        Optional({L"AwsProfile"}, in_settings, io_requests);
    }
    else if (isOkta || Is(kind, ADFS_AUTH_NAME))
    {
        DSConnectionUtils::UpdateUidPwdConnectionSettings(in_settings, io_requests, AO_UID_PWD_PROPERTIES(), in_log,
                                                          in_properties);
        // The application keys belong to Okta alone; ADFS shares the login and the host keys
        // around them.
        if (isOkta)
        {
            Required(L"app_id", in_settings, io_requests);
            Optional({L"app_name"}, in_settings, io_requests);
        }
        Required(L"idp_host", in_settings, io_requests);
        Optional({L"idp_port", L"preferred_role", L"ssl_insecure"}, in_settings, io_requests);
    }
}

}  // namespace

void UpdateDiveroSettingsRequests(const DSI::DSIConnSettingRequestMap& in_settings,
                                  DSI::DSIConnSettingResponseMap& io_requests, Support::ILogger* in_log,
                                  const DriverSupport::DSConnectionSettingProperties& in_properties)
{
    // Region and, further down, the host and application id are requested as required because the
    // reader demands them too. A key made mandatory in one place must be made so in the other.
    Required(L"AwsRegion", in_settings, io_requests);
    Optional({L"S3OutputLocation", L"S3OutputEncOption", L"S3OutputEncKMSKey", L"AuthenticationType"}, in_settings,
             io_requests);
    // The choice rests on what in_settings holds now, not on the requests just added. With
    // AuthenticationType still missing, the keys for static credentials are requested.
    RequestAuthenticationKeys(in_settings, io_requests, in_log, in_properties);
    Optional({L"TrustedCerts", L"Schema", L"Workgroup", L"RowsToFetchPerBlock", L"StringColumnLength",
              L"BinaryColumnLength", L"ComplexTypeColumnLength", L"UseSQLUnicodeTypes", L"UseResultsetStreaming",
              L"ConnectionTest"},
             in_settings, io_requests);
    DSConnectionUtils::UpdateHttpProxyConnectionSettings(in_settings, io_requests, in_log, AO_PROXY_PROPS(),
                                                         in_properties);
    Optional({L"ProxyScheme", L"UseProxyForIdP", L"EndpointOverride", L"StreamingEndpointOverride"}, in_settings,
             io_requests);
}

}  // namespace Divero
}  // namespace Orlek
