// The service-client wrapper's set-up: the AWS layer's start, the client configuration and the three clients.
#include "Divero/API/AOClient.h"

#include "AwsCore/Aws.h"
#include "Divero/API/AOAwsSdkLogger.h"
#include "Divero/API/AOClientLogging.h"
#include "Divero/API/AODiveroClientExt.h"
#include "Divero/Core/AOConstants.h"
#include "Divero/Core/DiveroSettings.h"
#include "DriverIamSupport/Core/IAMFactory.h"
#include "ServiceClients/Common/RegionalHost.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/OrlekSettingReader.h"

namespace Orlek
{
namespace Divero
{
namespace
{
// The AWS layer runs while at least one wrapper lives; its start and stop are
// serialised with every construction and destruction of a wrapper.
struct SdkState
{
    Support::CriticalSection m_lock{Support::LockRank::CLIENT_SDK};
    std::int32_t m_liveWrappers = 0;
    std::unique_ptr<Aws::SDKOptions> m_options;
};

SdkState& Sdk()
{
    static SdkState s_state;
    return s_state;
}

// Called under the process lock.
void AcquireSdk(Support::ILogger* in_driverLog)
{
    SdkState& sdk = Sdk();
    if (0 == sdk.m_liveWrappers)
    {
        sdk.m_options.reset(new Aws::SDKOptions());
        if ("1" == Support::OrlekSettingReader::ReadSetting("UseAWSLogger"))
        {
            SetAwsSdkDriverLogger(in_driverLog);
            sdk.m_options->loggingOptions.logger_create_fn = CreateAwsSdkLogger;
            sdk.m_options->loggingOptions.logLevel = (nullptr == in_driverLog)
                                                         ? Aws::Utils::Logging::LogLevel::Off
                                                         : MapToAwsLogLevel(in_driverLog->GetLogLevel());
        }
        Aws::InitAPI(*sdk.m_options);
    }
    ++sdk.m_liveWrappers;
}

// Called under the process lock, once the wrapper's clients are gone.
void ReleaseSdk()
{
    SdkState& sdk = Sdk();
    if (0 < --sdk.m_liveWrappers)
    {
        return;
    }
    Aws::ShutdownAPI(*sdk.m_options);
    sdk.m_options.reset();
    SetAwsSdkDriverLogger(nullptr);
}

Aws::Client::ClientConfiguration BaseConfiguration(const DiveroSettings& in_settings)
{
    Aws::Client::ClientConfiguration configuration;
    configuration.region = in_settings.m_region;
    const DriverSupport::DSHttpProxySettings& proxy = in_settings.m_proxySettings;
    if (proxy.m_useProxy)
    {
        configuration.proxyScheme = Support::IsEqualCI(in_settings.m_proxyScheme, HTTPS_SCHEME_NAME)
                                        ? Aws::Http::Scheme::HTTPS
                                        : Aws::Http::Scheme::HTTP;
        configuration.proxyHost = proxy.m_host;
        configuration.proxyPort = proxy.m_port;
        configuration.proxyUserName = proxy.m_credentials.m_user;
        configuration.proxyPassword = proxy.m_credentials.m_password;
    }
    if (!in_settings.m_userAgent.empty())
    {
        configuration.userAgent = in_settings.m_userAgent;
    }
    if (!in_settings.m_endpointOverride.empty())
    {
        configuration.endpointOverride = in_settings.m_endpointOverride;
    }
    configuration.maxConnections = in_settings.m_maxConnections;
    configuration.connectTimeoutMs = static_cast<std::uint32_t>(in_settings.m_connectTimeout) * 1000u;
    configuration.requestTimeoutMs = static_cast<std::uint32_t>(in_settings.m_requestTimeout) * 1000u;
    configuration.verifySSL = in_settings.m_verifySsl;
    configuration.caFile = in_settings.m_iamSettings.m_caFile;
    return configuration;
}

// The streaming endpoint: its own override, else the host of the API override
// (scheme kept, port and path dropped) on the streaming port, else the
// regional host on that port.
std::string StreamingEndpoint(const DiveroSettings& in_settings)
{
    if (!in_settings.m_streamingEndpointOverride.empty())
    {
        return in_settings.m_streamingEndpointOverride;
    }
    const std::string& port = in_settings.m_streamingClientPort;
    const std::string& api = in_settings.m_endpointOverride;
    if (api.empty())
    {
        return Aws::ServiceClients::RegionalHost("divero", in_settings.m_region, false) + ":" + port;
    }
    const std::string::size_type schemeEnd = api.find("://");
    const std::string::size_type hostStart = (std::string::npos == schemeEnd) ? 0 : schemeEnd + 3;
    const std::string::size_type hostEnd = api.find_first_of(":/", hostStart);
    return api.substr(0, hostEnd) + ":" + port;
}
}  // namespace

AOClient::AOClient(DiveroSettings& io_settings, Support::ILogger* in_log)
    : m_settings(io_settings), m_log(in_log)
{
    AO_CLIENT_ENTRANCE("AOClient");
    Support::CriticalSectionLock processLock(Sdk().m_lock);
    AcquireSdk(m_settings.m_log);
    try
    {
        BuildClients();
    }
    catch (...)
    {
        // A failed connect gives its start of the AWS layer back.
        m_streamingClient.reset();
        m_glueClient.reset();
        m_diveroClient.reset();
        ReleaseSdk();
        throw;
    }
}

AOClient::~AOClient()
{
    AO_CLIENT_ENTRANCE("~AOClient");
    Support::CriticalSectionLock processLock(Sdk().m_lock);
    // Every client goes while the AWS layer still runs.
    m_streamingClient.reset();
    m_glueClient.reset();
    m_diveroClient.reset();
    ReleaseSdk();
}

void AOClient::BuildClients()
{
    const Aws::Client::ClientConfiguration base = BaseConfiguration(m_settings);
    const std::shared_ptr<Aws::Auth::AWSCredentialsProvider> provider =
        DriverIamSupport::IAMFactory::CreateCredentialsProvider(m_settings.m_iamSettings, m_log);
    m_diveroClient.reset(new AODiveroClientExt(provider, m_log, base));

    Aws::Client::ClientConfiguration glue = base;
    if (!m_settings.m_glueEndpointOverride.empty())
    {
        glue.endpointOverride = m_settings.m_glueEndpointOverride;
    }
    m_glueClient.reset(new Aws::Glue::GlueClient(provider, glue));

    if (m_settings.m_useResultsetStreaming)
    {
        Aws::Client::ClientConfiguration streaming = base;
        streaming.endpointOverride = StreamingEndpoint(m_settings);
        m_streamingClient.reset(new Aws::DiveroStreaming::DiveroStreamingClient(provider, streaming));
    }
    RunConnectChecks(glue, provider);
}
}  // namespace Divero
}  // namespace Orlek
