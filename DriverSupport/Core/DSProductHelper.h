// The process-wide product identity and branding: names, configuration file, log names.
#pragma once

#include "Support/IniFileConfigurationReader.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <string>

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace DriverSupport
{

// Built-in product values given once at driver entry; wherever the product
// identity file holds a non-empty value, that value wins.
class DSProductHelper
{
public:
    // The postfix and the suffix may be null; only with both is the driver-wide
    // configuration file's name and variable set.
    static void SetProductInfo(const Support::orlek_wstring& in_driverIDFileName,
                               const Support::orlek_wstring& in_driverName,
                               const Support::orlek_wstring& in_driverVersion, const std::string& in_productName,
                               const wchar_t* in_envVarPostfix, const wchar_t* in_configFileSuffix,
                               const Support::orlek_wstring& in_defaultVendorName);

    static const Support::orlek_wstring& GetVendorName();
    static const Support::orlek_wstring& GetDriverName();
    static const Support::orlek_wstring& GetVersionNumber();

    // An identity file value; empty when absent.
    static const Support::orlek_wstring& GetDriverIDValue(const Support::orlek_wstring& in_key);

    static const Support::orlek_wstring& GetDirectoryPath();

    // The driver directory followed by the identity file's name, fixed at the first call.
    static const Support::orlek_wstring& GetDIDFilePath();

    // Vendor name + suffix, lower case (US rules).
    static Support::orlek_wstring GetConfigBranding(const Support::orlek_wstring& in_suffix);

    // Vendor name without blanks + postfix, upper case (default locale rules).
    static Support::orlek_wstring GetUnixEnvBranding(const Support::orlek_wstring& in_postfix);

    // The directory part of the configuration-file variable's value; empty without a "/".
    static Support::orlek_wstring GetDriverConfigPath();

    // The "Driver" section, loaded once per process.
    static const Support::ConfigurationMap& GetDriverConfigurations(
        Support::orlek_wstring::CaseInsensitiveBehaviour in_behaviour);

    // Empty when the section does not hold the key.
    static Support::orlek_wstring GetDriverConfiguration(
        const Support::orlek_wstring& in_key, Support::orlek_wstring::CaseInsensitiveBehaviour in_behaviour);

    // Points the configuration-file variable at the file beside the library
    // when the variable is unset or empty and that file opens.
    static void OverrideIniFileLocation(const Support::orlek_wstring& in_envVarPostfix,
                                        const Support::orlek_wstring& in_configFileSuffix);

    static Support::orlek_wstring GetStandardizedDriverLogFileName();
    static Support::orlek_wstring GetStandardizedConnectionLogFileName(std::uint64_t in_connectionNumber);

    // Vendor, driver, version, access mode and host application, at DEBUG.
    static void LogProductInfo(Support::ILogger& in_logger);

private:
    static Support::orlek_wstring GetLogFileNamePrefix();
};

}  // namespace DriverSupport
}  // namespace Orlek
