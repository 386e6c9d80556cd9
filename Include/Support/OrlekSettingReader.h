#pragma once

#include "Support/EncodingType.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
// How the keys of the process-wide settings are compared; all ignore case.
enum KeyComparatorType : std::int32_t
{
    KEY_COMPARATOR_ASCII = 0,    // strcasecmp of the bytes
    KEY_COMPARATOR_DEFAULT = 1,  // UTF-8 decoded, ordinary case folding
    KEY_COMPARATOR_TURKISH = 2   // UTF-8 decoded, Turkish I folding
};

// The process-wide settings of the driver, read once from one section of the
// driver-wide ini file on the first request. Every operation holds one
// recursive lock, also while listeners run.
class OrlekSettingReader
{
public:
    class Listener
    {
    public:
        virtual ~Listener() {}

        virtual void OnSettingChanged(const std::string& in_key, const std::string& in_oldValue,
                                      const std::string& in_newValue) = 0;
    };

    // Switches the code-unit transcoders of the stream converters off while
    // "DisableOptimizedEncodingConverter" is true.
    class OrlekOptimizedEncoderListener : public Listener
    {
    public:
        void OnSettingChanged(const std::string& in_key, const std::string& in_oldValue,
                              const std::string& in_newValue) override;
    };

    static void InitializeInstance(const orlek_wstring& in_fileName, const orlek_wstring& in_envVariable,
                                   const orlek_wstring& in_section);

    static void SetConfigurationIniFile(const orlek_wstring& in_fileName);
    static void SetConfigurationBranding(const orlek_wstring& in_fileName);
    static orlek_wstring GetConfigurationIniFile();
    static void SetUnixConfigEnvVariable(const orlek_wstring& in_envVariable);

    // Throws a runtime error when two stored keys would become one.
    static void OverrideKeyComparator(KeyComparatorType in_type);

    // The value of any key as narrow text; "" when absent.
    static std::string ReadSetting(const std::string& in_key);

    static void RegisterListener(Listener* in_listener, const std::string& in_key);
    static void UnregisterListener(Listener* in_listener, const std::string& in_key);

    // Back to the constructed state; listeners of others are dropped.
    static void Finalize();

    // ENC_INVALID when unset; an unknown name throws StartupInitException.
    static EncodingType GetAppCharEncoding();
    // The detected driver manager's encoding when unset.
    static EncodingType GetDriverManagerEncoding();
    static std::string GetErrorMessagesPath(const std::string& in_defaultDirectory);
    static std::string GetDriverLocale();
    static std::string GetLogPath();
    static bool GetUseLogPrefix();
    static bool GetTraceToStdErr();
    static std::vector<std::string> GetODBCInstLibs();
    static std::string GetLogFileCount();
    static std::string GetLogFileSize();
    static std::string GetLogLevel();
    static std::string GetLogNamespace();
    static std::string GetEncryptSwapFile();
    static std::string GetMemoryStrategy();
    static std::string GetMemoryLimit();
    static std::string GetMemoryThresholdPercent();
    static std::string GetSwapDiskLimit();
};
}  // namespace Support
}  // namespace Orlek
