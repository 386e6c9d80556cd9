// Fuzzes the reading of a connection's keys into the Divero settings: one
// "key=value" a line. Any keys are read or refused with a diagnostic; what is
// read keeps the bounds the rest of the driver relies on (rows per block and
// queue size at least 1, polling intervals ordered, enumerations in range,
// table types trimmed and without commas), and reading the same keys again, as
// a reconnect does, changes nothing.
#include "Divero/Core/AOSettingsReader.h"
#include "Divero/Core/DiveroSettings.h"
#include "DriverSupport/Core/DSProductHelper.h"
#include "Support/ErrorException.h"
#include "fuzz/FuzzSupport.h"

#include <sstream>
#include <string>
#include <tuple>

using namespace Orlek::Divero;
using Orlek::DriverSupport::DSConnectionSettingProperties;
using Orlek::DriverSupport::DSSettingAliases;
using Orlek::Fuzz::Shown;
using Orlek::Support::orlek_wstring;

namespace
{
// The product info is set by the initialiser of a function-local static, so it runs once per
// process however often the fuzzer calls the entry point. The entry point calls this before it
// builds any settings.
void StartOnce()
{
    static const bool s_started = []()
    {
        Orlek::DriverSupport::DSProductHelper::SetProductInfo(
            L"DiveroODBC.did", L"Orlek Divero ODBC Driver", L"1.1.0.0001", "Orlek Divero ODBC Driver",
            L"_DIVERO_ODBC_INI", L".diveroodbc.ini", L"Orlek");
        return true;
    }();
    (void)s_started;
}

// The length is passed explicitly, so a NUL inside a key or value reaches the reader instead of
// cutting the text short. Bytes are taken as UTF-8, whether or not they are valid.
orlek_wstring W(const std::string& in_text)
{
    return orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), Orlek::Support::ENC_UTF8);
}

// Every field the reader writes, as one comparable value.
auto Fields(const DiveroSettings& in_s)
{
    const Orlek::DriverIamSupport::DriverIamSettings& iam = in_s.m_iamSettings;
    // Converted to plain strings and compared as a vector, so the order and number of the table
    // types count as well as their text.
    std::vector<std::string> tableTypes;
    for (const orlek_wstring& type : in_s.m_tableTypes)
    {
        tableTypes.push_back(type.GetAsAnsiString(Orlek::Support::ENC_UTF8));
    }
    // std::make_tuple stores copies, not references, so the result stays a snapshot while the same
    // settings object is read into again. A field the reader writes but this list lacks could
    // change on a second read without being noticed, so new fields belong here too.
    return std::make_tuple(
        std::make_tuple(in_s.m_region, in_s.m_catalog, in_s.m_schema, in_s.m_userAgent,
                        in_s.m_endpointOverride, in_s.m_glueEndpointOverride,
                        in_s.m_streamingEndpointOverride, in_s.m_streamingClientPort, in_s.m_proxyScheme,
                        in_s.m_workGroup, in_s.m_outputLocation, in_s.m_kmsKey, tableTypes),
        std::make_tuple(in_s.m_encryptionOption, in_s.m_resultSetBuffers, in_s.m_rowsToFetchPerBlock,
                        in_s.m_streamQueueSize, in_s.m_stringColumnLength, in_s.m_binaryColumnLength,
                        in_s.m_complexTypeColumnLength, in_s.m_maxConnections, in_s.m_connectTimeout,
                        in_s.m_requestTimeout, in_s.m_glueDetectionMaxRetry, in_s.m_glueDetectionScaleFactor,
                        in_s.m_maxPollInterval, in_s.m_minPollInterval, in_s.m_pollIntervalMultiplier,
                        in_s.m_metadataRetrievalMethod),
        std::make_tuple(in_s.m_useSqlUnicodeTypes, in_s.m_parseBadRowsAsTabDelimited,
                        in_s.m_suppressWarningDuringFetch, in_s.m_verifySsl, in_s.m_useMultipleBuffering,
                        in_s.m_connectionTest, in_s.m_useResultsetStreaming),
        std::make_tuple(iam.m_authType, iam.m_pluginName, iam.m_idpUser, iam.m_idpPassword, iam.m_idpHost,
                        iam.m_idpPort, iam.m_appId, iam.m_appName, iam.m_preferredRole, iam.m_isSslInsecure,
                        iam.m_profileName, iam.m_accessKeyId, iam.m_secretAccessKey, iam.m_sessionToken,
                        iam.m_caFile),
        std::make_tuple(iam.m_proxyUser, iam.m_proxyPassword, iam.m_proxyHost, iam.m_proxyPort,
                        iam.m_useProxy, iam.m_isProxyUsingCredentials, iam.m_useProxyForIdp,
                        in_s.m_proxySettings.m_useProxy));
}

void CheckBounds(const DiveroSettings& in_s, bool in_isQueueSizeGiven)
{
    FUZZ_CHECK(1 <= in_s.m_rowsToFetchPerBlock, "rows per block %d", in_s.m_rowsToFetchPerBlock);
    // Only a queue size the reader worked out itself is held to the lower bound. When the key is
    // present its value passes unchecked here.
    FUZZ_CHECK(in_isQueueSizeGiven || 1 <= in_s.m_streamQueueSize, "derived queue size %d",
               in_s.m_streamQueueSize);
    // Equal intervals are allowed, which means polling at a fixed pace; a minimum of 100 with a
    // maximum of 50 fails.
    FUZZ_CHECK(1 <= in_s.m_minPollInterval && in_s.m_minPollInterval <= in_s.m_maxPollInterval,
               "polling between %u and %u ms", in_s.m_minPollInterval, in_s.m_maxPollInterval);
    // Multiplying by 1 would leave an interval where it was and by 0 would erase it, so 2 is the
    // smallest factor that makes it grow.
    FUZZ_CHECK(2 <= in_s.m_pollIntervalMultiplier, "polling multiplier %u", in_s.m_pollIntervalMultiplier);
    // The two named enumerators serve as the ends of the range. One added beyond them has to be
    // reflected here, or its value is reported as a finding.
    FUZZ_CHECK(AO_ENC_NOT_SET <= in_s.m_encryptionOption && in_s.m_encryptionOption <= AO_ENC_CSE_KMS,
               "encryption %d", in_s.m_encryptionOption);
    FUZZ_CHECK(AO_METADATA_AUTO <= in_s.m_metadataRetrievalMethod &&
                   in_s.m_metadataRetrievalMethod <= AO_METADATA_PROXY_API,
               "metadata method %d", in_s.m_metadataRetrievalMethod);
    FUZZ_CHECK(0 <= in_s.m_glueDetectionMaxRetry && 0 <= in_s.m_glueDetectionScaleFactor,
               "glue detection %d, %d", in_s.m_glueDetectionMaxRetry, in_s.m_glueDetectionScaleFactor);
    for (const orlek_wstring& type : in_s.m_tableTypes)
    {
        // Trimming a copy and comparing shows leftover blanks: " VIEW" trims to "VIEW" and
        // differs. A comma inside an entry would mean that a list such as "TABLE,VIEW" was not
        // split.
        orlek_wstring trimmed(type);
        trimmed.Trim();
        const std::string text = type.GetAsAnsiString(Orlek::Support::ENC_UTF8);
        FUZZ_CHECK(!type.IsEmpty() && trimmed == type && std::string::npos == text.find(','),
                   "table type \"%s\"", Shown(text).c_str());
    }
}

// Returns false for a refusal, which must carry a message. Exceptions of other types are not
// caught, so they end the run as a finding.
bool Read(const Orlek::DSI::DSIConnSettingRequestMap& in_keys,
          const DSConnectionSettingProperties& in_properties, DiveroSettings& io_settings)
{
    try
    {
        ReadDiveroSettings(in_keys, in_properties, nullptr, nullptr, io_settings);
        return true;
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        FUZZ_CHECK(!e.GetMessageKeyOrText().IsEmpty(), "a refusal without a message");
        return false;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    StartOnce();
    Orlek::DSI::DSIConnSettingRequestMap keys;
    std::istringstream lines(Orlek::Fuzz::Text(in_data, in_size));
    std::string line;
    while (std::getline(lines, line))
    {
        // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". Lines without '=' or
        // with nothing before it are skipped, while an empty value is kept.
        const std::size_t equals = line.find('=');
        if (std::string::npos != equals && 0 != equals)
        {
            // Assignment through the index lets a later line replace an earlier one with the same
            // key.
            keys[W(line.substr(0, equals))] = W(line.substr(equals + 1));
        }
    }
    const DSConnectionSettingProperties properties(false, false, DSSettingAliases(), false);
    DiveroSettings settings(nullptr);
    if (!Read(keys, properties, settings))
    {
        return 0;
    }
    // Looks the key up with the map's own comparison, so presence is judged by the same rule that
    // stored it.
    const bool isQueueSizeGiven = keys.end() != keys.find(W("StreamingResultQueueSize"));
    CheckBounds(settings, isQueueSizeGiven);
    // Taken before the second read, because that read writes into the same object.
    const auto first = Fields(settings);
    // The settings now hold the results of the first read, as they would on a reconnect. A reader
    // that appended table types instead of replacing them would double the list and fail the
    // comparison below.
    FUZZ_CHECK(Read(keys, properties, settings), "keys read once are refused the second time");
    FUZZ_CHECK(first == Fields(settings), "reading the same keys again changed the settings");
    return 0;
}
