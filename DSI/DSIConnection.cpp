/*
 * Base behaviour of a driver's connection: it keeps the connection properties, owns the type and
 * conversion services, and supplies defaults that a concrete connection can replace. Construction
 * fills the properties first, if asked to, then builds the services through the driver's utility
 * factory; Reset repeats only the property part. Operations such as Connect and the transaction
 * calls throw here, while others give a neutral answer. m_lock guards the locale and the creation
 * of the metadata filter factory. The environment and the listeners are borrowed, whereas the
 * services and the filter factory are freed by the destructor.
 */
#include "DSI/DSIConnection.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIDefaultMetadataFilterFactory.h"
#include "DSI/Client/IMetadataFilterFactory.h"
#include "DSI/DSIConnPropertyDefaults.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIException.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/DSIPropertyValue.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "Support/ConnectionSetting.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/OrlekSettingReader.h"
#include "Support/SqlCData.h"
#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlCTypeMetadataFactory.h"
#include "Support/SqlConverterFactory.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/Trace.h"
#include "Support/TypeConversionInfo.h"
#include "Support/UtilityFactory.h"

namespace Orlek
{
namespace DSI
{

namespace
{

// The table keeps each integer as 64 unsigned bits, and the casts take the low ones:
// 0xFFFFFFFFFFFFFFFF becomes -1 for ATTR_INT16 and 65535 for ATTR_UINT16. The caller owns the
// result.
Support::AttributeData* MakeDefaultValue(const DSIConnPropertyDefault& in_default)
{
    switch (in_default.m_type)
    {
        case Support::ATTR_WSTRING:
            return Support::AttributeData::MakeNewWStringAttributeData(
                Support::orlek_wstring(in_default.m_text));
        case Support::ATTR_INT16:
            return Support::AttributeData::MakeNewInt16AttributeData(
                static_cast<std::int16_t>(in_default.m_integer));
        case Support::ATTR_UINT16:
            return Support::AttributeData::MakeNewUInt16AttributeData(
                static_cast<std::uint16_t>(in_default.m_integer));
        case Support::ATTR_INT32:
            return Support::AttributeData::MakeNewInt32AttributeData(
                static_cast<std::int32_t>(in_default.m_integer));
        case Support::ATTR_UINT32:
            return Support::AttributeData::MakeNewUInt32AttributeData(
                static_cast<std::uint32_t>(in_default.m_integer));
        // A type not listed above becomes a native unsigned integer, so a new type in the defaults
        // table needs its own case.
        default:
            return Support::AttributeData::MakeNewUIntNativeAttributeData(in_default.m_integer);
    }
}

// Case is ignored, so "uid" and "Pwd" count as well.
bool IsUserOrPassword(const Support::orlek_wstring& in_settingName)
{
    return in_settingName.IsEqual(Support::orlek_wstring("UID"),
                                  Support::orlek_wstring::CASE_INSENSITIVE_DEFAULT) ||
           in_settingName.IsEqual(Support::orlek_wstring("PWD"),
                                  Support::orlek_wstring::CASE_INSENSITIVE_DEFAULT);
}

// Adds an entry to the response map when the setting is missing, or is empty although
// in_allowEmpty is false; a usable setting adds nothing. An empty PWD, for instance, is reported
// with in_allowEmpty false and accepted with true.
void VerifySetting(const Support::orlek_wstring& in_settingName,
                   const DSIConnSettingRequestMap& in_connectionSettings,
                   DSIConnSettingResponseMap& io_responseMap, bool in_allowEmpty,
                   Support::ConnectionSettingStatus in_status)
{
    DSIConnSettingRequestMap::const_iterator found = in_connectionSettings.find(in_settingName);
    if (in_connectionSettings.end() != found)
    {
        if (in_allowEmpty || !found->second.GetStringValue().empty())
        {
            return;
        }
    }
    Support::AutoPtr<Support::ConnectionSetting> setting(new Support::ConnectionSetting(in_status));
    setting->SetLabel(in_settingName);
    setting->SetAllowEmpty(in_allowEmpty);
    setting->InsertValue(Support::Variant(Support::orlek_wstring("?")));
    io_responseMap.TakeOwnership(in_settingName, setting);
}

}  // namespace

DSIConnection::DSIConnection(IEnvironment* in_environment, bool in_setDefaultProperties)
    : m_environment(in_environment),
      m_transactionStateListener(nullptr),
      m_locale(Support::OrlekSettingReader::GetDriverLocale()),
      m_isDialogAllowed(false),
      m_warningListener(nullptr),
      m_parentWindow(nullptr),
      m_isBeingReset(false),
      m_metadataFilterFactory(nullptr)
{
    ORLEK_ASSERT(m_environment);
    // When a constructor throws, the destructor of its class does not run, so the property values
    // are cleared here.
    try
    {
        if (in_setDefaultProperties)
        {
            // Calls made during construction reach this class's versions, not the overrides of a
            // derived class, so a derived class has to set its own defaults later.
            SetDefaultPropertyValues();
        }
        CreateTypeServices();
    }
    catch (...)
    {
        ClearPropertyValues();
        throw;
    }
}

DSIConnection::~DSIConnection()
{
    ClearPropertyValues();
    delete m_metadataFilterFactory;
    // Users go before what they use: m_typeConversionInfo was built from the converter factory and
    // both utilities, and m_sqlCDataPool from m_sqlCTypeMetadataFactory. In another order they
    // could be left with dangling pointers while they are destroyed.
    m_sqlToCBulkConverterFactory.Attach(nullptr);
    m_typeConversionInfo.Attach(nullptr);
    m_sqlCDataPool.Attach(nullptr);
    m_sqlCTypeMetadataFactory.Attach(nullptr);
    m_sqlCDataTypeUtilities.Attach(nullptr);
    m_sqlTypeMetadataFactory.Attach(nullptr);
    m_sqlDataTypeUtilities.Attach(nullptr);
    m_sqlDataFactory.Attach(nullptr);
    m_sqlConverterFactory.Attach(nullptr);
}

void DSIConnection::CreateTypeServices()
{
    // The utility factory is needed only in this method and is freed at its end; the services it
    // creates stay with the connection.
    Support::AutoPtr<Support::UtilityFactory> factory(
        m_environment->GetParentDriver()->CreateUtilityFactory());
    factory->AssociateConnection(*this);
    m_sqlConverterFactory = factory->CreateSqlConverterFactory();
    m_sqlDataFactory = factory->CreateSqlDataFactory();
    m_sqlDataTypeUtilities = factory->CreateSqlDataTypeUtilities();
    m_sqlTypeMetadataFactory = factory->CreateSqlTypeMetadataFactory();
    m_sqlCDataTypeUtilities = factory->CreateSqlCDataTypeUtilities();
    m_sqlCTypeMetadataFactory = factory->CreateSqlCTypeMetadataFactory();

    m_sqlCTypeMetadataFactory->SetCCharEncoding(Support::orlek_wstring::s_appCharEncoding);
    // A factory that already brought its own utilities keeps them; otherwise it is given the
    // connection's.
    if (nullptr == m_sqlCTypeMetadataFactory->GetSqlCDataTypeUtilities())
    {
        m_sqlCTypeMetadataFactory->SetSqlCDataTypeUtilities(m_sqlCDataTypeUtilities.Get());
    }

    // The two need each other: the conversion info is built from the converter factory, which is
    // then given the finished info. This step therefore follows the creation of the factory and
    // both utilities.
    m_typeConversionInfo.Attach(new Support::TypeConversionInfo(
        m_sqlCDataTypeUtilities.Get(), m_sqlDataTypeUtilities.Get(), m_sqlConverterFactory.Get()));
    m_sqlConverterFactory->AssociateTypeConversionInfo(*m_typeConversionInfo);
    m_sqlCDataPool.Attach(new Support::SqlCDataPool(m_sqlCTypeMetadataFactory.Get()));
}

void DSIConnection::SetDefaultPropertyValues()
{
    DSIPropertyUtilities::SetCatalogSupport(this, true);
    DSIPropertyUtilities::SetReadOnly(this, true);
    DSIPropertyUtilities::SetSchemaSupport(this, true);
    DSIPropertyUtilities::SetStoredProcedureSupport(this, false);

    for (const DSIConnPropertyDefault& entry : GetDSIConnPropertyDefaults())
    {
        SetProperty(entry.m_key, MakeDefaultValue(entry));
    }

    const std::string encodingName =
        Support::orlek_wstring::GetEncodingName(Support::orlek_wstring::s_databaseWCharEncoding);
    // Encoding name and collation name are joined by an underscore, as in X_Y; without an encoding
    // name the result is just Y, with no leading underscore.
    Support::orlek_wstring collationSequence(encodingName);
    if (!encodingName.empty())
    {
        collationSequence += Support::orlek_wstring("_");
    }
    collationSequence += DSIColumnMetadata::GetDefaultCollation()->GetCollationName();
    SetProperty(DSI_CONN_COLLATION_SEQ,
                Support::AttributeData::MakeNewWStringAttributeData(collationSequence));

    IDriver* driver = GetParentEnvironment()->GetParentDriver();
    // SetProperty takes ownership, so it gets clones and the driver keeps its own values.
    SetProperty(DSI_CONN_DRIVER_NAME, driver->GetProperty(DSI_DRIVER_DRIVER_NAME)->Clone());
    SetProperty(DSI_CONN_DRIVER_VER, driver->GetProperty(DSI_DRIVER_DRIVER_VER)->Clone());

    SetProperty(DSI_CONN_APP_CHAR_ENCODING,
                Support::AttributeData::MakeNewInt16AttributeData(
                    static_cast<std::int16_t>(Support::orlek_wstring::s_appCharEncoding)));
}

Support::SharedPtr<Support::IMessageSource> DSIConnection::GetMessageSource()
{
    return GetParentEnvironment()->GetMessageSource();
}

Support::IWarningListener* DSIConnection::GetWarningListener()
{
    return m_warningListener;
}

void DSIConnection::RegisterWarningListener(Support::IWarningListener* in_listener)
{
    // Only the pointer is kept: the destructor does not delete the listener, which must live as
    // long as it is registered.
    m_warningListener = in_listener;
}

const std::map<DefaultConnStrBehaviour, Support::orlek_wstring>& DSIConnection::GetDefaultConnStrBehaviour()
{
    static const std::map<DefaultConnStrBehaviour, Support::orlek_wstring> s_behaviours = {
        {CONN_STR_BEHAVIOUR_LOCALE, Support::orlek_wstring("LOCALE")}};
    return s_behaviours;
}

void DSIConnection::BeginTransaction()
{
    // The base class has no transactions; a connection that supports them must replace this,
    // Commit and Rollback together.
    ORLEK_THROW(DSIException(MSG_KEY("FuncNotSupported")));
}

void DSIConnection::Commit()
{
    ORLEK_THROW(DSIException(MSG_KEY("FuncNotSupported")));
}

void DSIConnection::Rollback()
{
    ORLEK_THROW(DSIException(MSG_KEY("FuncNotSupported")));
}

void DSIConnection::ClonePropertyMap(DSIConnPropertyKeyValueMap& out_properties)
{
    ClonePropertyValues(m_properties.Snapshot(), out_properties);
}

void DSIConnection::Connect(const DSIConnSettingRequestMap& /*in_connectionSettings*/)
{
    // Reached when a concrete connection overrides neither Connect. The overload below forwards
    // here, so a connection that implements only this map form still gets its settings.
    ORLEK_THROW(DSIException(Support::orlek_wstring(
        "Connect(const ConnectionSettingsRequest& in_connSettingsRequest) must be implemented")));
}

void DSIConnection::Connect(const ConnectionSettingsRequest& in_request)
{
    Connect(in_request.GetSettings());
}

Support::AttributeValue DSIConnection::GetCustomProperty(std::int32_t in_key)
{
    // Goes with IsCustomProperty, which answers false: the base class knows no custom properties,
    // so every key is an error.
    ORLEK_THROW(DSIException(MSG_KEY("CustomPropNotFound"), NumberParam(in_key)));
}

Support::AttributeType DSIConnection::GetCustomPropertyType(std::int32_t in_key)
{
    return GetCustomProperty(in_key)->GetType();
}

// Read at every call: the settings are replaced at every connect, and a
// reconnect to another data source must name the one connected now.
Support::orlek_wstring DSIConnection::GetDataSourceName()
{
    DSIConnSettingRequestMap::const_iterator found = m_connectionSettings.find(Support::orlek_wstring("DSN"));
    // Without a DSN entry the result is empty text, not an error.
    return (m_connectionSettings.end() == found) ? Support::orlek_wstring("") : found->second.GetWStringValue();
}

std::string DSIConnection::GetLocale()
{
    // This call takes and releases m_lock itself, before the lock below is taken. The locale is
    // worked out again each time from the current settings.
    SetLocaleIfNeeded(m_connectionSettings);
    // Another statement of this connection may be setting it at the same time.
    Support::CriticalSectionLock lock(m_lock);
    return m_locale;
}

Support::ILogger* DSIConnection::GetLog()
{
    return GetParentEnvironment()->GetParentDriver()->GetDriverLog();
}

IMetadataFilterFactory* DSIConnection::GetMetadataFilterFactory()
{
    // Under the lock, two statements asking at once get the same factory instead of creating two.
    Support::CriticalSectionLock lock(m_lock);
    if (nullptr == m_metadataFilterFactory)
    {
        m_metadataFilterFactory = CreateMetadataFilterFactory();
        // An override of CreateMetadataFilterFactory may return null. The member then stays null,
        // so the next call tries again.
        if (nullptr == m_metadataFilterFactory)
        {
            ORLEK_THROW(
                DSIException(MSG_KEY("GenErr1"),
                             {Support::orlek_wstring(
                                 "Orlek::DSI::DSIConnection::GetMetadataFilterFactory returned NULL")}));
        }
    }
    return m_metadataFilterFactory;
}

IMetadataFilterFactory* DSIConnection::CreateMetadataFilterFactory()
{
    // The caller owns the result: GetMetadataFilterFactory stores it and the destructor deletes
    // it.
    return new DSIDefaultMetadataFilterFactory(this);
}

bool DSIConnection::GetNewSimilarValue(DSIConnPropertyKey /*in_key*/, Support::AttributeData& /*io_value*/)
{
    // False with io_value untouched: the base class offers no substitute for a value.
    return false;
}

IEnvironment* DSIConnection::GetParentEnvironment()
{
    ORLEK_ASSERT(m_environment);
    return m_environment;
}

Support::AttributeValue DSIConnection::GetProperty(DSIConnPropertyKey in_key)
{
    Support::AttributeValue found = m_properties.Find(in_key);
    // A property that was never set is an error, so a connection built with
    // in_setDefaultProperties false throws here until the value has been set.
    if (!found)
    {
        ORLEK_THROW(DSIException(MSG_KEY("DSIConnPropNotFound"), NumberParam(in_key)));
    }
    return found;
}

ISqlToCBulkConverterFactory* DSIConnection::GetSqlToCBulkConverterFactory()
{
    // Built at the first call and kept, so later calls return the same object; the connection
    // stays its owner.
    if (m_sqlToCBulkConverterFactory.IsNull())
    {
        m_sqlToCBulkConverterFactory = CreateSqlToCBulkConverterFactory(*this);
    }
    return m_sqlToCBulkConverterFactory.Get();
}

Support::SqlConverterFactory* DSIConnection::GetSqlConverterFactory()
{
    return m_sqlConverterFactory.Get();
}

Support::SqlDataFactory* DSIConnection::GetSqlDataFactory()
{
    return m_sqlDataFactory.Get();
}

Support::SqlDataTypeUtilities* DSIConnection::GetSqlDataTypeUtilities()
{
    return m_sqlDataTypeUtilities.Get();
}

Support::SqlTypeMetadataFactory* DSIConnection::GetSqlTypeMetadataFactory()
{
    return m_sqlTypeMetadataFactory.Get();
}

Support::SqlCDataTypeUtilities* DSIConnection::GetSqlCDataTypeUtilities()
{
    return m_sqlCDataTypeUtilities.Get();
}

Support::SqlCTypeMetadataFactory* DSIConnection::GetSqlCTypeMetadataFactory()
{
    return m_sqlCTypeMetadataFactory.Get();
}

Support::TypeConversionInfo* DSIConnection::GetTypeConversionInfo()
{
    return m_typeConversionInfo.Get();
}

Support::SqlCDataPool* DSIConnection::GetSqlCDataPool()
{
    return m_sqlCDataPool.Get();
}

bool DSIConnection::IsCustomProperty(std::int32_t /*in_key*/)
{
    return false;
}

bool DSIConnection::IsSensitiveAttribute(const Support::orlek_wstring& in_settingName)
{
    return IsUserOrPassword(in_settingName);
}

bool DSIConnection::IsCredentialAttribute(const Support::orlek_wstring& in_settingName) const
{
    return IsUserOrPassword(in_settingName);
}

bool DSIConnection::IsValueSupported(DSIConnPropertyKey in_key, const Support::AttributeData& in_value)
{
    // These two are on/off switches, so 0 and 1 are accepted and 2, for example, is refused. Other
    // keys pass unchecked here.
    if ((DSI_CONN_ACCESS_MODE == in_key) || (DSI_CONN_AUTOCOMMIT == in_key))
    {
        const std::uint64_t value = GetPropertyValueAsUInt64(in_value);
        return (0 == value) || (1 == value);
    }
    return true;
}

bool DSIConnection::PromptDialog(DSIConnSettingResponseMap& io_responseMap,
                                 DSIConnSettingRequestMap& /*io_connectionSettings*/,
                                 void* /*in_parentWindow*/, PromptType /*in_promptType*/)
{
    // No dialog is shown, so an entry that is still required is an error. The names are collected
    // first so that one message lists them together, as in "UID, PWD". Optional entries do not
    // count.
    std::vector<Support::orlek_wstring> missing;
    for (DSIConnSettingResponseMap::const_iterator it = io_responseMap.begin(); it != io_responseMap.end();
         ++it)
    {
        if (it->second->IsRequired())
        {
            missing.push_back(it->first);
        }
    }
    if (!missing.empty())
    {
        ORLEK_THROW(DSIException(
            Support::DIAG_INVALID_AUTH_SPEC, MSG_KEY("DSIReqSettingNotFound"),
            {Support::orlek_wstring::Join(missing.begin(), missing.end(), Support::orlek_wstring(", "))}));
    }
    return true;
}

bool DSIConnection::PromptDialog(DSIConnSettingResponseMap& io_responseMap,
                                 ConnectionSettingsRequest& io_request, void* in_parentWindow,
                                 PromptType in_promptType)
{
    ORLEK_TRACE(2, "Default Impl.");
    // The map-based overload works on a copy, and its changes reach the request only when it
    // returns true; a false result or an exception leaves the request as it was. An entry removed
    // from the copy stays in the request, since the loop only adds and updates.
    DSIConnSettingRequestMap settings(io_request.GetSettings());
    const bool result = PromptDialog(io_responseMap, settings, in_parentWindow, in_promptType);
    ORLEK_TRACE(2, "Old PromptDialog() returned %s", result ? "True" : "False");
    if (result)
    {
        for (DSIConnSettingRequestMap::const_iterator it = settings.begin(); it != settings.end(); ++it)
        {
            io_request.AddOrUpdateConnectionSetting(it->first, it->second);
        }
    }
    return result;
}

void DSIConnection::RegisterTransactionStateListener(ITransactionStateListener* in_listener)
{
    m_transactionStateListener = in_listener;
}

void DSIConnection::Reset()
{
    // Resets cannot be nested: an inner one would clear the flag while the outer one still relies
    // on it.
    ORLEK_ASSERT(!m_isBeingReset);
    // While this is set, SetProperty skips the check of the current catalog, so a default that the
    // check would refuse can still be restored.
    m_isBeingReset = true;
    try
    {
        SetDefaultPropertyValues();
        // Runs after the defaults are in place, so a derived class can replace them with its own
        // values.
        DoReset();
    }
    catch (...)
    {
        // Must be cleared on failure too, or later catalog changes would go unchecked and the next
        // Reset would hit the assertion.
        m_isBeingReset = false;
        throw;
    }
    m_isBeingReset = false;
}

void DSIConnection::SetCustomProperty(std::int32_t in_key, Support::AttributeData* in_value)
{
    // The value belongs to this method once it is called, so it is freed before the throw.
    delete in_value;
    ORLEK_THROW(DSIException(MSG_KEY("CustomPropNotFound"), NumberParam(in_key)));
}

void DSIConnection::SetProperty(DSIConnPropertyKey in_key, Support::AttributeData* in_value)
{
    ORLEK_ASSERT(in_value);
    // Ownership is taken at once, so the value is freed if IsValidCatalog refuses it or throws.
    Support::AutoPtr<Support::AttributeData> value(in_value);
    if ((DSI_CONN_CURRENT_CATALOG == in_key) && !m_isBeingReset)
    {
        const Support::orlek_wstring* catalog = value->GetWStringValue();
        const Support::orlek_wstring name = (nullptr == catalog) ? Support::orlek_wstring() : *catalog;
        if (!IsValidCatalog(name))
        {
            ORLEK_THROW(
                InvalidCatalogException(Support::DSI_ERROR, MSG_KEY("InvalidCurrentCatalog"), {name}));
        }
    }
    m_properties.Set(in_key, value.Detach());
}

void DSIConnection::ToNativeSQL(const Support::orlek_wstring& in_sqlText,
                                Support::orlek_wstring& out_nativeText)
{
    out_nativeText = in_sqlText;
}

void DSIConnection::UpdateConnectionSettings(const DSIConnSettingRequestMap& /*in_connectionSettings*/,
                                             DSIConnSettingResponseMap& /*out_responseMap*/)
{
    // Works like the Connect pair: the request form forwards to this one, and a concrete
    // connection must override one of them.
    ORLEK_THROW(DSIException(Support::orlek_wstring(
        "UpdateConnectionSettings(const ConnectionSettingsRequest& in_connectionSettingsHelper, "
        "DSIConnSettingResponseMap& out_connectionSettings) must be implemented")));
}

void DSIConnection::UpdateConnectionSettings(const ConnectionSettingsRequest& in_request,
                                             DSIConnSettingResponseMap& out_responseMap)
{
    UpdateConnectionSettings(in_request.GetSettings(), out_responseMap);
}

void DSIConnection::UpdateResultConnectionString(DSIConnSettingRequestMap& /*io_connectionSettings*/) {}

void DSIConnection::OnCancel() {}

void DSIConnection::ClearCancel() {}

DSIConnSettingInfoMap& DSIConnection::GetConnectionSettingInfo()
{
    return m_connectionSettingInfo;
}

void DSIConnection::SetAppDialogInfo(bool in_isDialogAllowed, void* in_parentWindow)
{
    // Before this call the constructor's values hold: no dialog and no parent window.
    m_isDialogAllowed = in_isDialogAllowed;
    m_parentWindow = in_parentWindow;
}

bool DSIConnection::IsValidCatalog(const Support::orlek_wstring& /*in_catalog*/)
{
    // Accepts any name, so the check in SetProperty refuses nothing until a derived class
    // overrides this.
    return true;
}

bool DSIConnection::IsDialogAllowed()
{
    return m_isDialogAllowed;
}

void* DSIConnection::GetParentWindowHandle()
{
    return m_parentWindow;
}

void DSIConnection::VerifyRequiredSetting(const Support::orlek_wstring& in_settingName,
                                          const DSIConnSettingRequestMap& in_connectionSettings,
                                          DSIConnSettingResponseMap& io_responseMap, bool in_allowEmpty)
{
    // An entry with this status makes the default PromptDialog throw, whereas one from
    // VerifyOptionalSetting is passed over there.
    VerifySetting(in_settingName, in_connectionSettings, io_responseMap, in_allowEmpty,
                  Support::SETTING_STATUS_REQUIRED);
}

void DSIConnection::VerifyOptionalSetting(const Support::orlek_wstring& in_settingName,
                                          const DSIConnSettingRequestMap& in_connectionSettings,
                                          DSIConnSettingResponseMap& io_responseMap, bool in_allowEmpty)
{
    VerifySetting(in_settingName, in_connectionSettings, io_responseMap, in_allowEmpty,
                  Support::SETTING_STATUS_OPTIONAL);
}

void DSIConnection::SetLocaleIfNeeded(const DSIConnSettingRequestMap& in_connectionSettings)
{
    Support::CriticalSectionLock lock(m_lock);
    // Starts from the driver's locale at every call, so a locale from earlier settings does not
    // linger when the new ones have none.
    std::string locale = Support::OrlekSettingReader::GetDriverLocale();
    const std::map<DefaultConnStrBehaviour, Support::orlek_wstring>& behaviours =
        GetDefaultConnStrBehaviour();
    std::map<DefaultConnStrBehaviour, Support::orlek_wstring>::const_iterator name =
        behaviours.find(CONN_STR_BEHAVIOUR_LOCALE);
    if (behaviours.end() != name)
    {
        DSIConnSettingRequestMap::const_iterator found = in_connectionSettings.find(name->second);
        // An entry that is present wins even when its value is empty.
        if (in_connectionSettings.end() != found)
        {
            locale = found->second.GetStringValue();
        }
    }
    m_locale = locale;
}

void DSIConnection::ClearPropertyValues()
{
    m_properties.Clear();
}

}  // namespace DSI
}  // namespace Orlek
