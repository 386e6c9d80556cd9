// The connection base of drivers on the shared services: common keys, identifier lengths, ignored transactions.
#include "DriverSupport/Core/DSCommonConnection.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "DriverSupport/Core/DSConnectionUtils.h"
#include "DriverSupport/Core/DSLoggerFactory.h"
#include "DriverSupport/Core/DSReaderSupport.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DriverSupport
{

using Support::orlek_wstring;

namespace
{

const char CLASS_NAME[] = "DSCommonConnection";

// The do/while wrapper makes the two calls one statement, so the macro takes a semicolon and can
// stand in an unbraced if.
#define DS_CONNECTION_ENTRANCE(logger, function)                                         \
    do                                                                                   \
    {                                                                                    \
        ORLEK_TRACE(4, "Entering function");                                             \
        ORLEK_LOG_FUNCTION_ENTRANCE((logger), "Orlek::DriverSupport", CLASS_NAME, (function)); \
    } while (0)

// Gives null while no driver exists, so its callers may pass a null logger on to the entrance
// macro.
Support::ILogger* DriverLog()
{
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetDSIDriver();
    return (nullptr == driver) ? nullptr : driver->GetDriverLog();
}

bool IsGiven(const orlek_wstring& in_length)
{
    // A null string marks a length that was never accepted from the settings; it differs from a
    // length of "0", which is published like any other number.
    return !in_length.IsNull();
}

}  // namespace

DSCommonConnection::DSCommonConnection(DSI::IEnvironment* in_environment)
    : DSI::DSIConnection(in_environment), m_isTransactionIgnored(false)
{
    DS_CONNECTION_ENTRANCE(DriverLog(), "DSCommonConnection");
}

DSCommonConnection::~DSCommonConnection()
{
    DS_CONNECTION_ENTRANCE(DriverLog(), "~DSCommonConnection");
}

void DSCommonConnection::BeginTransaction()
{
    // The flag starts as false, so until Connect has read IgnoreTransactions the call goes to the
    // base class.
    if (!m_isTransactionIgnored)
    {
        DSI::DSIConnection::BeginTransaction();
    }
}

void DSCommonConnection::Commit()
{
    if (!m_isTransactionIgnored)
    {
        DSI::DSIConnection::Commit();
    }
}

void DSCommonConnection::Rollback()
{
    if (!m_isTransactionIgnored)
    {
        DSI::DSIConnection::Rollback();
    }
}

void DSCommonConnection::Connect(const DSI::ConnectionSettingsRequest& in_request)
{
    DS_CONNECTION_ENTRANCE(GetLog(), "Connect");
    const Settings& settings = in_request.GetSettings();
    // The policy comes from a virtual method as a new object. The AutoPtr frees it when Connect
    // ends, also by an exception, so the readers must not keep the reference they are given.
    Support::AutoPtr<DSConnectionSettingProperties> properties(GetConnectionSettingProperties(&settings));
    ReadMaxCatalogNameLen(settings, *properties);
    ReadMaxColumnNameLen(settings, *properties);
    ReadMaxSchemaNameLen(settings, *properties);
    ReadMaxTableNameLen(settings, *properties);
    // Read before HandleConnect, so the data source's hook can already ask IsTransactionIgnored.
    ReadIgnoreTransactions(settings, *properties);
    HandleConnect(settings);
    // Comes after HandleConnect so that a length from the settings replaces one the hook may have
    // set. If the hook throws, no length is published.
    SetIdentiferMaxNameLenProperies();
}

void DSCommonConnection::UpdateConnectionSettings(const DSI::ConnectionSettingsRequest& in_request,
                                                  Requests& out_requests)
{
    // Each Verify step adds to the same response map, and the data source's hook runs last, when
    // the common keys have been handled.
    const Settings& settings = in_request.GetSettings();
    VerifyMaxCatalogNameLen(settings, out_requests);
    VerifyMaxColumnNameLen(settings, out_requests);
    VerifyMaxSchemaNameLen(settings, out_requests);
    VerifyMaxTableNameLen(settings, out_requests);
    VerifyIgnoreTransactions(settings, out_requests);
    HandleUpdateConnectionSettings(settings, out_requests);
}

void DSCommonConnection::DoReset()
{
    DS_CONNECTION_ENTRANCE(DriverLog(), "DoReset");
    // The hook goes first and the lengths are published again after it, from the members and not
    // from the settings, which are not at hand here.
    HandleDoReset();
    SetIdentiferMaxNameLenProperies();
}

bool DSCommonConnection::IsTransactionIgnored()
{
    return m_isTransactionIgnored;
}

DSConnectionSettingProperties* DSCommonConnection::GetConnectionSettingProperties(const Settings*)
{
    // The arguments are, in order: driver-wide section not forced on, not read first, no aliases,
    // conversion errors not passed on. A derived class that overrides this changes how all the
    // common keys are read in Connect.
    return new DSConnectionSettingProperties(false, false, DSSettingAliases(), false);
}

void DSCommonConnection::ReadIgnoreTransactions(const Settings& in_settings,
                                                const DSConnectionSettingProperties& in_properties)
{
    // The setting is optional. If it is missing, the member keeps its value, which is false on a
    // new connection; text other than "1" or "true" sets it to false.
    DSConnectionUtils::ReadBooleanSetting(L"IgnoreTransactions", in_settings, m_isTransactionIgnored, false, GetLog(),
                                          in_properties);
}

void DSCommonConnection::ReadMaxCatalogNameLen(const Settings& in_settings,
                                               const DSConnectionSettingProperties& in_properties)
{
    // The four length readers differ only in key, member and log names; the check and the warning
    // are in ReadMaxNameLen.
    ReadMaxNameLen(in_settings, in_properties, L"MaxCatalogNameLen", m_maxCatalogNameLen, "ReadMaxCatalogNameLen",
                   "catalog");
}

void DSCommonConnection::ReadMaxColumnNameLen(const Settings& in_settings,
                                              const DSConnectionSettingProperties& in_properties)
{
    ReadMaxNameLen(in_settings, in_properties, L"MaxColumnNameLen", m_maxColumnNameLen, "ReadMaxColumnNameLen",
                   "column");
}

void DSCommonConnection::ReadMaxSchemaNameLen(const Settings& in_settings,
                                              const DSConnectionSettingProperties& in_properties)
{
    ReadMaxNameLen(in_settings, in_properties, L"MaxSchemaNameLen", m_maxSchemaNameLen, "ReadMaxSchemaNameLen",
                   "schema");
}

void DSCommonConnection::ReadMaxTableNameLen(const Settings& in_settings,
                                             const DSConnectionSettingProperties& in_properties)
{
    ReadMaxNameLen(in_settings, in_properties, L"MaxTableNameLen", m_maxTableNameLen, "ReadMaxTableNameLen", "table");
}

void DSCommonConnection::ReadMaxNameLen(const Settings& in_settings,
                                        const DSConnectionSettingProperties& in_properties, const wchar_t* in_key,
                                        orlek_wstring& out_length, const char* in_function, const char* in_what)
{
    // The text goes into a local first, so an invalid value never reaches the member.
    orlek_wstring text;
    // The read is optional and has no fallback key. A missing key leaves the member as it was, and
    // SetIdentiferMaxNameLenProperies then skips it if it is still null.
    if (!DSConnectionUtils::ReadSetting(in_key, in_settings, text, GetLog(), false, in_properties))
    {
        return;
    }
    try
    {
        // The number is dropped, as the call serves only as a check: it throws on text that is no
        // unsigned 16-bit number. "128" passes and is stored as text, while "70000" exceeds 65535
        // and ends in the warning below.
        Support::NumberConverter::ConvertWStringToUInt16(text, true);
        out_length = text;
    }
    catch (const Support::ErrorException& e)
    {
        // The error stops here, so a bad length does not make the connection fail.
        LogReaderLine(GetLog(), Support::LOG_WARNING, 2, CLASS_NAME, in_function,
                      "Invalid max %s name length value %s. Error: %s", in_what,
                      text.GetAsAnsiString(Support::ENC_UTF8).c_str(),
                      DSLoggerFactory::GetErrorMessageEnUS(e).GetAsAnsiString(Support::ENC_UTF8).c_str());
    }
}

void DSCommonConnection::SetIdentiferMaxNameLenProperies()
{
    // Pairs each member with its property key. The entries hold references, so the array is built
    // anew on each call and must not outlive it.
    const struct
    {
        const orlek_wstring& m_length;
        DSI::DSIConnPropertyKey m_key;
    } lengths[] = {
        {m_maxCatalogNameLen, DSI::DSI_CONN_MAX_CATALOG_NAME_LEN},
        {m_maxSchemaNameLen, DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN},
        {m_maxTableNameLen, DSI::DSI_CONN_MAX_TABLE_NAME_LEN},
        {m_maxColumnNameLen, DSI::DSI_CONN_MAX_COLUMN_NAME_LEN},
    };
    for (const auto& length : lengths)
    {
        // A length that was not given leaves the property at the value it already has.
        if (IsGiven(length.m_length))
        {
            // Repeats the conversion of ReadMaxNameLen with the same arguments. That method is the
            // only writer of these members, so text that gets here has already passed it.
            SetProperty(length.m_key, Support::AttributeData::MakeNewUInt16AttributeData(
                                          Support::NumberConverter::ConvertWStringToUInt16(length.m_length, true)));
        }
    }
}

void DSCommonConnection::VerifyIgnoreTransactions(const Settings& in_settings, Requests& io_requests)
{
    // The key must be spelled as in ReadIgnoreTransactions, or the connection would check one
    // setting and read another. The same holds for each length key below and its reader.
    VerifyOptionalSetting(L"IgnoreTransactions", in_settings, io_requests, true);
}

void DSCommonConnection::VerifyMaxCatalogNameLen(const Settings& in_settings, Requests& io_requests)
{
    VerifyOptionalSetting(L"MaxCatalogNameLen", in_settings, io_requests, true);
}

void DSCommonConnection::VerifyMaxColumnNameLen(const Settings& in_settings, Requests& io_requests)
{
    VerifyOptionalSetting(L"MaxColumnNameLen", in_settings, io_requests, true);
}

void DSCommonConnection::VerifyMaxSchemaNameLen(const Settings& in_settings, Requests& io_requests)
{
    VerifyOptionalSetting(L"MaxSchemaNameLen", in_settings, io_requests, true);
}

void DSCommonConnection::VerifyMaxTableNameLen(const Settings& in_settings, Requests& io_requests)
{
    VerifyOptionalSetting(L"MaxTableNameLen", in_settings, io_requests, true);
}

}  // namespace DriverSupport
}  // namespace Orlek
