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
    // The proxy's user name is hidden as the user part of ProxyHost is.
    static const std::vector<std::string> s_keys = {"UID",      "PWD",      "PASSWORD",          "EncryptedPWD",
                                                    "ProxyUID", "ProxyPWD", "ProxyEncryptedPWD", "SessionToken"};
    return s_keys;
}

const std::vector<std::string>& AO_SETTINGS_SHOWN_IN_LOG()
{
    // clang-format off
    static const std::vector<std::string> s_keys = {
        "DRIVER", "DSN", "Description",
        "ActivityId", "AwsRegion", "AuthenticationType", "AwsProfile",
        "app_id", "app_name", "idp_host", "idp_port", "preferred_role", "ssl_insecure",
        "S3OutputLocation", "S3OutputEncOption", "S3OutputEncKMSKey", "Workgroup", "Catalog", "Schema",
        "MetadataRetrievalMethod", "TableTypesList", "GlueDetectionMaxRetry", "GlueDetectionScaleFactor",
        "TrustedCerts", "VerifySSL", "UserAgent",
        "EndpointOverride", "GlueEndpointOverride", "StreamingEndpointOverride", "StreamingClientPort",
        "UseResultsetStreaming", "RowsToFetchPerBlock", "StreamingResultQueueSize",
        "UseMultipleBuffering", "NumResultSetBuffers", "ParseBadResultRowsAsTabDelimited",
        "SuppressWarningDuringFetch", "UseSQLUnicodeTypes",
        "StringColumnLength", "ComplexTypeColumnLength", "BinaryColumnLength",
        "MaxCatalogNameLen", "MaxSchemaNameLen", "MaxTableNameLen", "MaxColumnNameLen", "IgnoreTransactions",
        "MaxConnections", "ConnectTimeout", "RequestTimeout", "ConnectionTest", "ThrowIfInvalidPort",
        "UseProxy", "ProxyHost", "ProxyPort", "ProxyScheme", "UseProxyForIdP",
        "MinQueryExecutionPollingInterval", "MaxQueryExecutionPollingInterval",
        "QueryExecutionPollingIntervalMultiplier",
    };
    // clang-format on
    return s_keys;
}

}  // namespace Divero
}  // namespace Orlek
