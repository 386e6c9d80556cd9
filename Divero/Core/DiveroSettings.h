// Every setting of a Divero connection with its built-in default.
#pragma once

#include "DriverIamSupport/Core/DriverIamSettings.h"
#include "DriverSupport/Core/DSHttpProxySettings.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace Divero
{

// S3OutputEncOption.
enum AOEncryptionOption : std::int32_t
{
    AO_ENC_NOT_SET = 0,
    AO_ENC_SSE_S3 = 1,
    AO_ENC_SSE_KMS = 2,
    AO_ENC_CSE_KMS = 3
};

// MetadataRetrievalMethod.
enum AOMetadataRetrievalMethod : std::int32_t
{
    AO_METADATA_AUTO = 0,
    AO_METADATA_GLUE = 1,
    AO_METADATA_QUERY = 2,
    AO_METADATA_PROXY_API = 3
};

// Owned by the connection, filled at every connect on top of the previous
// values, read by reference everywhere else; no lock (written only while connecting).
// Narrow texts are UTF-8.
struct DiveroSettings
{
    // The log is not owned: the driver log of the parent environment.
    explicit DiveroSettings(Support::ILogger* in_log);

    DriverIamSupport::DriverIamSettings m_iamSettings;
    DriverSupport::DSHttpProxySettings m_proxySettings;
    // Empty: the metadata code uses its own default list.
    std::vector<Support::orlek_wstring> m_tableTypes;
    std::string m_region;
    std::string m_catalog;
    std::string m_schema;
    std::string m_userAgent;
    std::string m_endpointOverride;
    std::string m_glueEndpointOverride;
    std::string m_streamingEndpointOverride;
    // Decimal text.
    std::string m_streamingClientPort;
    std::string m_proxyScheme;
    std::string m_workGroup;
    std::string m_outputLocation;
    std::int32_t m_encryptionOption;
    std::string m_kmsKey;
    std::uint32_t m_resultSetBuffers;
    std::int32_t m_rowsToFetchPerBlock;
    std::int32_t m_streamQueueSize;
    std::int32_t m_stringColumnLength;
    std::int32_t m_binaryColumnLength;
    std::int32_t m_complexTypeColumnLength;
    std::uint32_t m_maxConnections;
    // Seconds.
    std::int32_t m_connectTimeout;
    std::int32_t m_requestTimeout;
    std::int32_t m_glueDetectionMaxRetry;
    std::int32_t m_glueDetectionScaleFactor;
    std::int32_t m_streamRequestAttempts;
    // Milliseconds.
    std::uint32_t m_maxPollInterval;
    std::uint32_t m_minPollInterval;
    std::uint32_t m_pollIntervalMultiplier;
    Support::ILogger* m_log;
    bool m_useSqlUnicodeTypes;
    bool m_isOdbc2Application;
    bool m_parseBadRowsAsTabDelimited;
    bool m_suppressWarningDuringFetch;
    bool m_verifySsl;
    bool m_useMultipleBuffering;
    bool m_isConnected;
    bool m_connectionTest;
    bool m_useResultsetStreaming;
    bool m_useStreamingFallback;
    std::int32_t m_metadataRetrievalMethod;
};

}  // namespace Divero
}  // namespace Orlek
