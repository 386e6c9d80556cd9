// Every setting of a Divero connection with its built-in default.
#include "Divero/Core/DiveroSettings.h"

#include "Divero/Core/AOConstants.h"
#include "DriverSupport/Core/DSProductHelper.h"

namespace Orlek
{
namespace Divero
{

namespace
{

// The settings keep narrow texts as UTF-8, while the product helper returns wide strings; this
// bridges the two.
std::string Utf8(const Support::orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(Support::ENC_UTF8);
}

}  // namespace

// The product helper must already hold its values, since the directory and version are read once,
// here. No separator is put between the directory and "cacerts.pem", so the directory path has to
// end with one. Members missing from the list, such as the region, the work group and the endpoint
// overrides, start empty until a connect fills them. The poll intervals are milliseconds: 5 at the
// least and 1800000, which is 30 minutes, at the most.
DiveroSettings::DiveroSettings(Support::ILogger* in_log)
    : m_iamSettings(Utf8(DriverSupport::DSProductHelper::GetDirectoryPath()) + "cacerts.pem"),
      m_catalog(DEFAULT_CATALOG_NAME),
      m_schema("default"),
      m_userAgent("OrlekDiveroODBCDriver/" + Utf8(DriverSupport::DSProductHelper::GetVersionNumber()) + "-preview"),
      m_streamingClientPort("444"),
      m_proxyScheme(HTTP_SCHEME_NAME),
      m_encryptionOption(AO_ENC_NOT_SET),
      m_resultSetBuffers(2),
      m_rowsToFetchPerBlock(10000),
      m_streamQueueSize(20000),
      m_stringColumnLength(255),
      m_binaryColumnLength(32767),
      m_complexTypeColumnLength(65535),
      m_maxConnections(25),
      m_connectTimeout(1),
      m_requestTimeout(15),
      m_glueDetectionMaxRetry(5),
      m_glueDetectionScaleFactor(0),
      m_streamRequestAttempts(3),
      m_maxPollInterval(1800000),
      m_minPollInterval(5),
      m_pollIntervalMultiplier(2),
      m_log(in_log),
      m_useSqlUnicodeTypes(false),
      m_isOdbc2Application(false),
      m_parseBadRowsAsTabDelimited(true),
      m_suppressWarningDuringFetch(true),
      m_verifySsl(true),
      m_useMultipleBuffering(true),
      m_isConnected(false),
      m_connectionTest(true),
      m_useResultsetStreaming(true),
      m_useStreamingFallback(false),
      m_metadataRetrievalMethod(AO_METADATA_PROXY_API)
{
}

}  // namespace Divero
}  // namespace Orlek
