/*
 * Holds a driver's properties in a map keyed by DSIDriverPropertyKey, filled with defaults by the
 * constructor and read back through GetProperty, and creates the driver's log when it is first
 * asked for. Some defaults are fixed, while the memory manager, swap file and character encoding
 * ones start from external settings and fall back when those are missing or unusable. The log's
 * file name starts with a prefix kept in state shared by the whole process, under its own lock.
 * SetInstanceID has to run before the driver location is known. A separate read-only table
 * translates ODBC information types into property keys.
 */
#include "DSI/DSIDriver.h"

#include "DSI/DSIException.h"
#include "DSI/DSIFileLogger.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/MemoryManager.h"
#include "Support/DMCharacteristics.h"
#include "Support/FileSystemUtils.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekSecurity.h"
#include "Support/OrlekSettingReader.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"
#include "Support/UtilityFactory.h"

#include <unistd.h>

#include <cstdio>

namespace Orlek
{
namespace DSI
{

using Support::AttributeData;
using Support::orlek_wstring;

namespace
{

// Process-wide state of the log prefix, built on first use.
struct LogPrefixState
{
    // Guards both fields below, because every driver object in the process shares this one state.
    Support::CriticalSection m_lock{Support::LockRank::LOG_PREFIX};
    // Stays null or empty until a prefix has been built, which GetDriverLogPrefix takes as a
    // reason to build one.
    orlek_wstring m_prefix;
    // The process the prefix names: the child of a fork builds its own.
    pid_t m_pid = 0;
};

LogPrefixState& GetLogPrefixState()
{
    // A function-local static is constructed at the first call, even if several threads arrive
    // together, so it does not depend on the initialization order of other globals.
    static LogPrefixState s_state;
    return s_state;
}

// A number setting, or nothing when it is empty or does not parse.
template <typename T, typename Parse>
bool ParseSetting(const std::string& in_text, Parse in_parse, T& out_value)
{
    // On false, out_value keeps what the caller put there, since the assignment is reached only
    // after a successful parse. Exceptions other than ErrorException pass through to the caller.
    if (in_text.empty())
    {
        return false;
    }
    try
    {
        out_value = static_cast<T>(in_parse(in_text));
        return true;
    }
    catch (const Support::ErrorException&)
    {
        return false;
    }
}

// Prefers the encoding from the settings. A StartupInitException while reading them counts the
// same as ENC_INVALID, so a driver can still be constructed without readable settings.
Support::EncodingType DatabaseCharEncoding()
{
    Support::EncodingType encoding = Support::ENC_INVALID;
    try
    {
        encoding = Support::OrlekSettingReader::GetAppCharEncoding();
    }
    catch (const Support::StartupInitException&)
    {
        encoding = Support::ENC_INVALID;
    }
    if (Support::ENC_INVALID == encoding)
    {
        // The static member is read only after this call, which is what initializes it.
        orlek_wstring::InitializeAppCharEncoding();
        encoding = orlek_wstring::s_appCharEncoding;
    }
    return encoding;
}

}  // namespace

// The location stays empty and the instance id 0 until SetInstanceID is called.
DSIDriver::DSIDriver()
    : m_messageSource(new DSIMessageSource(true)),
      m_isUnloading(false),
      m_driverLocation(L""),
      m_instanceId(0)
{
    SetDefaultPropertyValues();
}

DSIDriver::~DSIDriver()
{
    ClearPropertyValues();
    // Listening is stopped before the reference is dropped, because GetMessageSource hands out
    // shared pointers and the driver's own may not be the last one.
    m_messageSource->StopListening();
    m_messageSource = Support::SharedPtr<DSIMessageSource>();
    m_driverLog.Attach(nullptr);
}

// Runs during construction, so a value that a derived driver sets in its own constructor comes
// later and replaces the default given here.
void DSIDriver::SetDefaultPropertyValues()
{
    SetProperty(DSI_DRIVER_ACTIVE_ENVIRONMENTS, AttributeData::MakeNewUInt16AttributeData(0));
    SetProperty(DSI_DRIVER_ALLOW_INCREASED_STMT_CONCURRENCY, AttributeData::MakeNewUInt32AttributeData(1));
    // Stored as "10.01.1129"; the third argument, 0, is not used.
    SetDefaultDriverVersion(10, 1, 0, 1129);
    SetProperty(DSI_DRIVER_DRIVER_NAME, AttributeData::MakeNewWStringAttributeData(orlek_wstring(L"")));
    // HasInstance is tested first so that s_instance is not dereferenced before the singleton
    // exists. Without an instance the driver reports "03.80", the same as for any name other than
    // DDDM_NAME.
    const bool isDataDirect =
        Support::SingletonWrapperT<Support::DMCharacteristics>::HasInstance() &&
        (Support::SingletonWrapperT<Support::DMCharacteristics>::s_instance->GetName() == Support::DDDM_NAME);
    SetProperty(DSI_DRIVER_DRIVER_ODBC_VER, AttributeData::MakeNewWStringAttributeData(
                                                orlek_wstring(isDataDirect ? L"03.52" : L"03.80")));
    SetProperty(DSI_DRIVER_XOPEN_CLI_YEAR,
                AttributeData::MakeNewWStringAttributeData(orlek_wstring(L"1995")));
    SetProperty(DSI_DRIVER_FILE_USAGE, AttributeData::MakeNewUInt16AttributeData(0));
    SetProperty(DSI_DRIVER_MAX_EXTRA_RETRIEVE_DATA_CHUNK_SIZE,
                AttributeData::MakeNewInt32AttributeData(0xFFFC));
    SetProperty(DSI_DRIVER_MAX_RETRIEVE_DATA_CHUNK_SIZE, AttributeData::MakeNewInt32AttributeData(0xFFFC));
    SetProperty(DSI_DRIVER_MAX_PUSH_PARAM_DATA_CHUNK_SIZE, AttributeData::MakeNewInt32AttributeData(0xFFFC));
    SetProperty(DSI_DRIVER_CONVERT_TO_NATIVE_SQL, AttributeData::MakeNewInt32AttributeData(0));
    SetProperty(DSI_DRIVER_ODBC_INTERFACE_CONFORMANCE, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_RETRIEVE_DATA_ORDER, AttributeData::MakeNewInt16AttributeData(1));
    SetProperty(DSI_DRIVER_STANDARD_CLI_CONFORMANCE, AttributeData::MakeNewUInt32AttributeData(2));
    SetProperty(DSI_DRIVER_KEEP_NUMSTRING_LEADING_ZERO, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_NUMSTRING_TRUNCATE_ZERO, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_PAD_INTERVAL_LEADING_FIELD, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_KEEP_ZERO_TIMESTAMP_FRACTION, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_KEEP_ZERO_TIME_FRACTION, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_FILTER_CATALOG_ROWS, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_DESCRIBE_SIZE_FROM_PRECISION, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_REENCODE_BINARY_RETRIEVED_CHARS, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILE, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_UPDATE_SETTINGS_BEFORE_CONNECT, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_AUTOCOMMIT_OFF_BEFORE_CONNECT, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_EXECUTE_STATE_BY_RESULT_TYPE, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_ALLOW_TRANSLATION_ATTRIBUTES, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_KEY_38, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_USE_STDLIB_STRTOD, AttributeData::MakeNewUInt32AttributeData(0));
    // The narrow encoding is worked out at run time, while the wide one below is fixed to UTF-16
    // little endian.
    SetProperty(DSI_DRIVER_DATABASE_CHAR_ENCODING,
                AttributeData::MakeNewInt16AttributeData(static_cast<std::int16_t>(DatabaseCharEncoding())));
    SetProperty(DSI_DRIVER_DATABASE_WCHAR_ENCODING,
                AttributeData::MakeNewInt16AttributeData(static_cast<std::int16_t>(Support::ENC_UTF16_LE)));
    SetProperty(DSI_DRIVER_CREDENTIALS_SUPPORT, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(DSI_DRIVER_KEY_24, AttributeData::MakeNewWStringAttributeData(orlek_wstring(L"")));
    SetProperty(DSI_DRIVER_ASYNC_DBC_FUNCTIONS, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_DRIVER_ASYNC_MODE, AttributeData::MakeNewUInt32AttributeData(2));
    // Overrides the 0 stored above, and only for the exact text "1"; other values such as "true"
    // leave it at 0.
    if ("1" == Support::OrlekSettingReader::GetEncryptSwapFile())
    {
        SetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILE, AttributeData::MakeNewUInt32AttributeData(1));
    }
    SetProperty(DSI_DRIVER_QUERY_LOGGING, AttributeData::MakeNewInt32AttributeData(4));
    SetMemoryManagerPropertyValues();
}

// Builds the two-digit, two-digit, four-digit form that ODBC uses for driver versions,
// zero-padding short parts: 3, 7 and 52 give "03.07.0052". The unnamed third parameter does not
// appear in the result.
void DSIDriver::SetDefaultDriverVersion(std::int32_t in_major, std::int32_t in_minor, std::int32_t,
                                        std::int32_t in_build)
{
    char version[16];
    snprintf(version, sizeof(version), "%02d.%02d.%04d", in_major, in_minor, in_build);
    // Ten characters is the full length of that form, so a longer text is cut at the end.
    const std::string text = std::string(version).substr(0, 10);
    SetProperty(DSI_DRIVER_DRIVER_VER,
                AttributeData::MakeNewWStringAttributeData(
                    orlek_wstring(text.data(), static_cast<std::int32_t>(text.size()), Support::ENC_UTF8)));
}

// Reads four settings as text and replaces an unusable one with a default, so bad configuration
// does not stop the driver from being constructed.
void DSIDriver::SetMemoryManagerPropertyValues()
{
    using Support::NumberConverter;
    using Support::OrlekSettingReader;

    std::uint16_t strategy = 0;
    if (!ParseSetting(
            OrlekSettingReader::GetMemoryStrategy(),
            [](const std::string& in_text) { return NumberConverter::ConvertStringToUInt16(in_text, true); },
            strategy))
    {
        strategy = 0;
    }
    // A missing or unparsable strategy arrives here as 0 and goes through the same check as a
    // configured number; whatever MemoryManager rejects becomes 2.
    if (!MemoryManager::IsValidMemoryStrategy(strategy))
    {
        strategy = 2;
    }
    SetProperty(DSI_DRIVER_MEMORY_MANAGER_STRATEGY, AttributeData::MakeNewUInt16AttributeData(strategy));

    std::uint64_t memoryLimit = 0;
    // Zero is treated like a missing limit, so 0, an empty text and an unparsable one all give
    // 2048.
    if (!ParseSetting(
            OrlekSettingReader::GetMemoryLimit(),
            [](const std::string& in_text)
            { return NumberConverter::ConvertStringToUIntNative(in_text, true); },
            memoryLimit) ||
        (0 == memoryLimit))
    {
        memoryLimit = 2048;
    }
    SetProperty(DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT,
                AttributeData::MakeNewUIntNativeAttributeData(memoryLimit));

    std::uint16_t thresholdPercent = 0;
    // A percentage from 0 to 100 is kept: 100 stays 100, while 101 becomes 80.
    if (!ParseSetting(
            OrlekSettingReader::GetMemoryThresholdPercent(),
            [](const std::string& in_text) { return NumberConverter::ConvertStringToUInt16(in_text, true); },
            thresholdPercent) ||
        (thresholdPercent > 100))
    {
        thresholdPercent = 80;
    }
    SetProperty(DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT,
                AttributeData::MakeNewUInt16AttributeData(thresholdPercent));

    std::uint64_t swapDiskLimit = 0;
    // Unlike the memory limit, a configured 0 is kept here, and it is also the fallback.
    if (!ParseSetting(
            OrlekSettingReader::GetSwapDiskLimit(),
            [](const std::string& in_text)
            { return NumberConverter::ConvertStringToUIntNative(in_text, true); },
            swapDiskLimit))
    {
        swapDiskLimit = 0;
    }
    SetProperty(DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT,
                AttributeData::MakeNewUIntNativeAttributeData(swapDiskLimit));
}

// The pointer goes straight to the map and is not freed here, so callers pass a newly made value.
// Setting a key again replaces its value.
void DSIDriver::SetProperty(DSIDriverPropertyKey in_key, AttributeData* in_value)
{
    m_properties.Set(in_key, in_value);
}

void DSIDriver::ClearPropertyValues()
{
    m_properties.Clear();
}

// The log is created once, under the lock, so concurrent first callers get the same object. The
// driver keeps ownership, and the pointer must not be used after the driver is destroyed.
Support::ILogger* DSIDriver::GetDriverLog()
{
    Support::CriticalSectionLock lock(m_lock);
    if (m_driverLog.IsNull())
    {
        // Takes the prefix lock while m_lock is held. Code holding the prefix lock must therefore
        // not call GetDriverLog, or the two locks would be taken in opposite orders.
        const std::string name = GetDriverLogPrefix().GetAsAnsiString(Support::ENC_UTF8) + "driver.log";
        m_driverLog.Attach(new DSIFileLogger(name));
    }
    return m_driverLog.Get();
}

Support::ThreadEventHandler DSIDriver::GetEventHandler()
{
    return nullptr;
}

std::uint64_t DSIDriver::GetInstanceID()
{
    return m_instanceId;
}

Support::SharedPtr<Support::IMessageSource> DSIDriver::GetMessageSource()
{
    return Support::SharedPtr<Support::IMessageSource>(m_messageSource.Get());
}

// A key that was never set raises "DSIDriverPropNotFound" with the key's number as the message
// parameter, so callers need not test for an empty value.
Support::AttributeValue DSIDriver::GetProperty(DSIDriverPropertyKey in_key)
{
    Support::AttributeValue found = m_properties.Find(in_key);
    if (!found)
    {
        ORLEK_THROW(DSIException(
            MSG_KEY("DSIDriverPropNotFound"),
            {Support::NumberConverter::ConvertInt32ToWString(static_cast<std::int32_t>(in_key))}));
    }
    return found;
}

bool DSIDriver::IsDriverUnloading()
{
    return m_isUnloading;
}

// Nothing here sets the flag back to false.
void DSIDriver::SetDriverUnloadingFlag()
{
    m_isUnloading = true;
}

// Also looks up the driver's directory. A null path is stored as an empty string, so
// GetDriverLocation does not return null.
void DSIDriver::SetInstanceID(std::uint64_t in_instanceId)
{
    m_instanceId = in_instanceId;
    const orlek_wstring& location = Support::DirectoryUtil::GetDirectoryPath();
    m_driverLocation = location.IsNull() ? orlek_wstring(L"") : location;
}

// The new object is not kept here; the caller receives it.
Support::UtilityFactory* DSIDriver::CreateUtilityFactory()
{
    return new Support::UtilityFactory();
}

// Asking for the driver log creates it if this is its first use.
Support::ICredentialFactory* DSIDriver::CreateCredentialFactory()
{
    return Support::SingletonWrapperT<Support::OrlekSecurity>::GetInstance()->CreateCredentialFactory(
        GetDriverLog());
}

orlek_wstring DSIDriver::GetDriverLocation() const
{
    return m_driverLocation;
}

// With user "ann" and process id "4242" the prefix is "ann_4242_", and the log becomes
// "ann_4242_driver.log". When the setting is off, nothing is built and an earlier prefix, if there
// is one, is returned unchanged.
orlek_wstring DSIDriver::GetDriverLogPrefix()
{
    LogPrefixState& state = GetLogPrefixState();
    Support::CriticalSectionLock lock(state.m_lock);
    // A forked child inherits the parent's prefix in its copied memory, so a filled prefix alone
    // is not enough: if process 500 built it and child 501 asks, the ids differ and it is rebuilt.
    // Without a platform object nothing is recorded, and a later call tries again.
    if (Support::OrlekSettingReader::GetUseLogPrefix() &&
        (state.m_prefix.IsNull() || state.m_prefix.IsEmpty() || (getpid() != state.m_pid)) &&
        (nullptr != Support::Platform::s_platform))
    {
        state.m_pid = getpid();
        const std::string user =
            Support::Platform::s_platform->GetCurrentUserName().GetAsAnsiString(Support::ENC_UTF8);
        const std::string processId =
            Support::Platform::s_platform->GetDriverProcessId().GetAsAnsiString(Support::ENC_UTF8);
        const std::string prefix = user + "_" + processId + "_";
        state.m_prefix =
            orlek_wstring(prefix.data(), static_cast<std::int32_t>(prefix.size()), Support::ENC_UTF8);
    }
    // The copy is made while the lock is still held, so another thread cannot change the prefix
    // during it.
    return state.m_prefix.IsNull() ? orlek_wstring(L"") : state.m_prefix;
}

// The numbers are information types as an application passes them to SQLGetInfo. The table is
// filled only here and just read afterwards, so lookups take no lock.
DSIDriverProperties::DSIDriverProperties()
{
    m_infoKeys[116] = DSI_DRIVER_ACTIVE_ENVIRONMENTS;
    m_infoKeys[10023] = DSI_DRIVER_ASYNC_DBC_FUNCTIONS;
    m_infoKeys[10021] = DSI_DRIVER_ASYNC_MODE;
    m_infoKeys[77] = DSI_DRIVER_DRIVER_ODBC_VER;
    m_infoKeys[84] = DSI_DRIVER_FILE_USAGE;
    m_infoKeys[152] = DSI_DRIVER_ODBC_INTERFACE_CONFORMANCE;
    m_infoKeys[166] = DSI_DRIVER_STANDARD_CLI_CONFORMANCE;
    m_infoKeys[10000] = DSI_DRIVER_XOPEN_CLI_YEAR;
}

DSIDriverProperties& DSIDriverProperties::GetInstance()
{
    static DSIDriverProperties s_instance;
    return s_instance;
}

// Type 77, for example, yields DSI_DRIVER_DRIVER_ODBC_VER and true. For a type that is not in the
// table the answer is false and out_key is left untouched, so the result must be checked before
// the key is used.
bool DSIDriverProperties::MapDriverInfoKeyToDSIDriverPropKey(std::uint16_t in_infoType,
                                                             DSIDriverPropertyKey& out_key) const
{
    std::map<std::uint16_t, DSIDriverPropertyKey>::const_iterator found = m_infoKeys.find(in_infoType);
    if (m_infoKeys.end() == found)
    {
        return false;
    }
    out_key = found->second;
    return true;
}

}  // namespace DSI
}  // namespace Orlek
