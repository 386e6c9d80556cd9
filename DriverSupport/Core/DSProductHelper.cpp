// The process-wide product identity and branding: names, configuration file, log names.
#include "DriverSupport/Core/DSProductHelper.h"

#include "DriverSupport/Core/DSDirectoryUtils.h"
#include "DriverSupport/Core/DSODBCSemantics.h"
#include "DriverSupport/Core/DriverID.h"
#include "Support/CriticalSection.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekSettingReader.h"
#include "Support/Platform.h"
#include "Support/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Orlek
{
namespace DriverSupport
{

using Support::orlek_wstring;

namespace
{

const char DS_ILLEGAL_FILE_NAME_CHARACTERS[] = "#%&{}\\<>*?/$!'\":@+`|=";
const char DS_WHITE_SPACE_CHARACTERS[] = " \v\n\t\r\f";

struct ProductInfo
{
    Support::CriticalSection m_lock{Support::LockRank::PRODUCT_INFO};
    orlek_wstring m_driverIDFileName{L""};
    orlek_wstring m_driverIDFilePath;
    orlek_wstring m_driverName{L""};
    orlek_wstring m_driverVersion{L""};
    std::string m_productName;
    orlek_wstring m_defaultVendorName{L"Orlek"};
    orlek_wstring m_unixConfigEnvVarPostfix{L"ORLEKINI"};
};

ProductInfo& Info()
{
    static ProductInfo s_info;
    return s_info;
}

struct DriverWideSettings
{
    Support::CriticalSection m_lock{Support::LockRank::DRIVER_WIDE_SETTINGS};
    bool m_isLoaded = false;
    Support::ConfigurationMap m_settings{
        orlek_wstring::CaseInsensitiveComparator(orlek_wstring::CASE_INSENSITIVE_DEFAULT)};
    Support::ConfigurationMap m_settingsTurkishI{
        orlek_wstring::CaseInsensitiveComparator(orlek_wstring::CASE_INSENSITIVE_TURKISH)};
};

DriverWideSettings& WideSettings()
{
    static DriverWideSettings s_settings;
    return s_settings;
}

// The identity file's value when it is not empty, else the built-in one.
const orlek_wstring& IdentityOr(const wchar_t* in_key, const orlek_wstring& in_builtIn)
{
    const orlek_wstring& value = DSProductHelper::GetDriverIDValue(orlek_wstring(in_key));
    return value.IsEmpty() ? in_builtIn : value;
}

std::string Utf8(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(Support::ENC_UTF8);
}

std::string Ansi(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(orlek_wstring::s_appCharEncoding);
}

void RemoveCharacters(std::string& io_text, const char* in_characters)
{
    for (const char* c = in_characters; '\0' != *c; ++c)
    {
        io_text.erase(std::remove(io_text.begin(), io_text.end(), *c), io_text.end());
    }
}

// One product line, to the log at DEBUG and to the trace.
void LogProductLine(Support::ILogger& in_logger, const char* in_format, const std::string& in_value)
{
    if (Support::LOG_DEBUG <= in_logger.GetLogLevel())
    {
        in_logger.LogDebug("Orlek::DriverSupport", "DSProductHelper", "LogProductInfo", in_format,
                           in_value.c_str());
    }
    ORLEK_TRACE(3, in_format, in_value.c_str());
}

}  // namespace

void DSProductHelper::SetProductInfo(const orlek_wstring& in_driverIDFileName, const orlek_wstring& in_driverName,
                                     const orlek_wstring& in_driverVersion, const std::string& in_productName,
                                     const wchar_t* in_envVarPostfix, const wchar_t* in_configFileSuffix,
                                     const orlek_wstring& in_defaultVendorName)
{
    ProductInfo& info = Info();
    Support::CriticalSectionLock lock(info.m_lock);
    if (orlek_wstring::CASE_INSENSITIVE_TURKISH == DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver())
    {
        Support::OrlekSettingReader::OverrideKeyComparator(Support::KEY_COMPARATOR_TURKISH);
    }
    info.m_driverIDFileName = in_driverIDFileName;
    info.m_driverName = in_driverName;
    info.m_driverVersion = in_driverVersion;
    {
        Support::CriticalSectionLock productNameLock(info.m_lock);
        info.m_productName = in_productName;
    }
    info.m_defaultVendorName = in_defaultVendorName;
    if ((nullptr == in_envVarPostfix) || (nullptr == in_configFileSuffix))
    {
        return;
    }
    // The first question put to the identity file: its path and values are fixed from here on.
    orlek_wstring vendorName = GetVendorName();
    const orlek_wstring postfix(in_envVarPostfix);
    const orlek_wstring suffix(in_configFileSuffix);
    OverrideIniFileLocation(postfix, suffix);
    orlek_wstring fileName = vendorName + suffix;
    Support::OrlekSettingReader::SetConfigurationIniFile(fileName.ToLower(orlek_wstring::LOCALE_US));
    orlek_wstring variable = vendorName.Replace(orlek_wstring(L" "), orlek_wstring(L"")) + postfix;
    Support::OrlekSettingReader::SetUnixConfigEnvVariable(variable.ToUpper(orlek_wstring::LOCALE_US));
    info.m_unixConfigEnvVarPostfix = postfix;
}

const orlek_wstring& DSProductHelper::GetVendorName()
{
    return IdentityOr(DID_VENDOR_NAME_KEY, Info().m_defaultVendorName);
}

const orlek_wstring& DSProductHelper::GetDriverName()
{
    return IdentityOr(DID_DRIVER_NAME_KEY, Info().m_driverName);
}

const orlek_wstring& DSProductHelper::GetVersionNumber()
{
    return IdentityOr(DID_VERSION_NUMBER_KEY, Info().m_driverVersion);
}

const orlek_wstring& DSProductHelper::GetDriverIDValue(const orlek_wstring& in_key)
{
    return DriverID::GetDriverIDValue(GetDIDFilePath(), in_key);
}

const orlek_wstring& DSProductHelper::GetDirectoryPath()
{
    return DSDirectoryUtils::GetDirectoryPath();
}

const orlek_wstring& DSProductHelper::GetDIDFilePath()
{
    ProductInfo& info = Info();
    Support::CriticalSectionLock lock(info.m_lock);
    if (info.m_driverIDFilePath.IsNull())
    {
        info.m_driverIDFilePath = DSDirectoryUtils::GetDirectoryPath() + info.m_driverIDFileName;
    }
    return info.m_driverIDFilePath;
}

orlek_wstring DSProductHelper::GetConfigBranding(const orlek_wstring& in_suffix)
{
    orlek_wstring branding = GetVendorName() + in_suffix;
    return branding.ToLower(orlek_wstring::LOCALE_US);
}

orlek_wstring DSProductHelper::GetUnixEnvBranding(const orlek_wstring& in_postfix)
{
    orlek_wstring vendorName = GetVendorName();
    orlek_wstring branding = vendorName.Replace(orlek_wstring(L" "), orlek_wstring(L"")) + in_postfix;
    return branding.ToUpper(orlek_wstring::LOCALE_DEFAULT);
}

orlek_wstring DSProductHelper::GetDriverConfigPath()
{
    ProductInfo& info = Info();
    Support::CriticalSectionLock lock(info.m_lock);
    const char* value = std::getenv(Utf8(GetUnixEnvBranding(info.m_unixConfigEnvVarPostfix)).c_str());
    if (nullptr == value)
    {
        return orlek_wstring(L"");
    }
    const std::string path(value);
    const std::size_t slash = path.rfind('/');
    if (std::string::npos == slash)
    {
        return orlek_wstring(L"");
    }
    return orlek_wstring(path.data(), static_cast<std::int32_t>(slash), Support::ENC_UTF8);
}

const Support::ConfigurationMap& DSProductHelper::GetDriverConfigurations(
    orlek_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    DriverWideSettings& wide = WideSettings();
    Support::CriticalSectionLock lock(wide.m_lock);
    if (!wide.m_isLoaded)
    {
        Support::ConfigurationReader reader(true);
        reader.LoadConfiguration(wide.m_settings, GetDriverConfigPath(),
                                 Support::OrlekSettingReader::GetConfigurationIniFile(), orlek_wstring(L"Driver"));
        // Keys that fold together under Turkish rules keep the first in the default order.
        wide.m_settingsTurkishI.insert(wide.m_settings.begin(), wide.m_settings.end());
        wide.m_isLoaded = true;
    }
    return (orlek_wstring::CASE_INSENSITIVE_TURKISH == in_behaviour) ? wide.m_settingsTurkishI : wide.m_settings;
}

orlek_wstring DSProductHelper::GetDriverConfiguration(const orlek_wstring& in_key,
                                                      orlek_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    const Support::ConfigurationMap& settings = GetDriverConfigurations(in_behaviour);
    Support::ConfigurationMap::const_iterator found = settings.find(in_key);
    return (settings.end() == found) ? orlek_wstring(L"") : found->second.GetWStringValue();
}

void DSProductHelper::OverrideIniFileLocation(const orlek_wstring& in_envVarPostfix,
                                              const orlek_wstring& in_configFileSuffix)
{
    ProductInfo& info = Info();
    Support::CriticalSectionLock lock(info.m_lock);
    const std::string variable = Ansi(GetUnixEnvBranding(in_envVarPostfix));
    const char* current = std::getenv(variable.c_str());
    if ((nullptr != current) && ('\0' != *current))
    {
        return;
    }
    // The directory already ends in "/"; the second one is harmless and kept.
    const std::string candidate =
        Ansi(DSDirectoryUtils::GetDirectoryPath()) + "/" + Ansi(GetConfigBranding(in_configFileSuffix));
    std::FILE* file = std::fopen(candidate.c_str(), "r");
    if (nullptr == file)
    {
        return;
    }
    std::fclose(file);
    setenv(variable.c_str(), candidate.c_str(), 1);
}

orlek_wstring DSProductHelper::GetLogFileNamePrefix()
{
    orlek_wstring driverName = GetDriverName();
    std::string prefix = Utf8(driverName.ToLower(orlek_wstring::LOCALE_US));
    RemoveCharacters(prefix, DS_ILLEGAL_FILE_NAME_CHARACTERS);
    RemoveCharacters(prefix, DS_WHITE_SPACE_CHARACTERS);
    return orlek_wstring(prefix.data(), static_cast<std::int32_t>(prefix.size()), Support::ENC_UTF8);
}

orlek_wstring DSProductHelper::GetStandardizedDriverLogFileName()
{
    const orlek_wstring& prefix = GetDriverIDValue(orlek_wstring(L"driver-log-file-name-prefix"));
    return (prefix.IsEmpty() ? GetLogFileNamePrefix() : prefix) + orlek_wstring(L".log");
}

orlek_wstring DSProductHelper::GetStandardizedConnectionLogFileName(std::uint64_t in_connectionNumber)
{
    const orlek_wstring& prefix = GetDriverIDValue(orlek_wstring(L"connection-log-file-name-prefix"));
    const orlek_wstring start =
        prefix.IsEmpty() ? GetLogFileNamePrefix() + orlek_wstring(L"_connection_") : prefix;
    return start + Support::NumberConverter::ConvertUInt64ToWString(in_connectionNumber) + orlek_wstring(L".log");
}

void DSProductHelper::LogProductInfo(Support::ILogger& in_logger)
{
    LogProductLine(in_logger, "Vendor name: %s", Utf8(GetVendorName()));
    LogProductLine(in_logger, "Driver name: %s", Utf8(GetDriverName()));
    LogProductLine(in_logger, "Driver version: %s", Utf8(GetVersionNumber()));
    const std::string accessMode = Ansi(GetDriverIDValue(orlek_wstring(DID_ACCESS_MODE_KEY)));
    LogProductLine(in_logger, "Driver is %s", ("rw" == accessMode) ? "read-write" : "read-only");
    const std::string application =
        (nullptr == Support::Platform::s_platform) ? std::string("Unknown")
                                                   : Utf8(Support::Platform::s_platform->GetApplicationName());
    LogProductLine(in_logger, "%s", application + " loaded this 64-bit driver");
}

}  // namespace DriverSupport
}  // namespace Orlek
