// The attribute store of a connection handle: checks, and where each value is kept.
#include "ODBC/Attributes/ConnectionAttributes.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/Attributes/ConnectionAttributesInfo.h"
#include "ODBC/Attributes/InfoValue.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Attributes/StatementAttributesInfo.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/IODBCStringConverter.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/Platform.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <string>

namespace Orlek
{
namespace ODBC
{

using Support::AttributeData;
using Support::AutoPtr;

namespace
{

// Routes each connection attribute to the place that keeps it. A set runs under the store's lock:
// the raw arguments are checked, a type is looked up, the pointer is turned into a typed
// AttributeData, and the value goes into m_attributeValues, to the data source as a property, or
// to it as a custom property; listeners are told last. Reads follow the same division through
// GetAttributeLocked and GetAttributeData. Statement attributes set at this level stay in
// m_attributeValues, where new statements pick them up as defaults. Refusals leave as exceptions,
// which skip the steps that follow.
const char* const CLASS_NAME = "ConnectionAttributes";

// The ids of the two application descriptors and of automatic IPD population
// as statement attributes: ODBC 3 applications must not set them here.
const SQLINTEGER STMT_ATTR_APP_ROW_DESC = 10010;
const SQLINTEGER STMT_ATTR_APP_PARAM_DESC = 10011;
const SQLINTEGER STMT_ATTR_ENABLE_AUTO_IPD = 15;

// The text becomes the message parameter, so a caller can report an attribute by name, as the read
// of the reset attribute does, or by number through the overload below.
[[noreturn]] void ThrowInvalidIdent(const Support::orlek_wstring& in_parameter)
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_OPT_IDENT, Support::ODBC_ERROR,
                                        MSG_KEY("InvalidAttrIdent"), {in_parameter}));
}

// Being noreturn lets GetAttributeData and GetSetType end on this call without returning a value.
[[noreturn]] void ThrowInvalidIdent(SQLINTEGER in_attribute)
{
    ThrowInvalidIdent(Support::orlek_wstring(std::to_string(in_attribute)));
}

[[noreturn]] void ThrowInvalidValue()
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_VAL, Support::ODBC_ERROR,
                                        MSG_KEY("InvalidAttrVal")));
}

[[noreturn]] void ThrowAsyncNotSupported()
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR,
                                        MSG_KEY("SetAsyncEnabNotSupported")));
}

// Integer attributes travel in the pointer argument itself, so its bits are compared and nothing
// is dereferenced. Exactly 1 counts as switching on; a 0 or a 2 gets past the asynchronous checks
// and is left to the later steps.
bool IsOne(SQLPOINTER in_value)
{
    return 1 == reinterpret_cast<std::uintptr_t>(in_value);
}

// A translate library named by an empty text is no library.
bool IsEmptyText(SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    // Length 0 settles the matter without touching the pointer.
    if (0 == in_stringLength)
    {
        return true;
    }
    // An explicit length other than 0 counts as text without being read; only a null-terminated
    // argument has to be converted to learn whether it holds anything.
    if (SQL_NTS != in_stringLength)
    {
        return false;
    }
    Support::orlek_wstring text;
    Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(in_value, SQL_NTS,
                                                                                           true, text);
    return text.IsEmpty();
}

}  // namespace

// The address of the connection's diagnostics manager goes to the base class at once, so the
// connection must have that manager ready before it builds this store. The connection is held as a
// plain pointer and must outlive the store.
ConnectionAttributes::ConnectionAttributes(Connection* in_connection)
    : Attributes(&in_connection->GetDiagManager(), Support::LockRank::CONNECTION_ATTRIBUTES), m_connection(in_connection)
{
    SetDefaults();
}

void ConnectionAttributes::SetDefaults()
{
    // ResetConnection arrives here while SetAttribute already holds this lock, so the critical
    // section has to allow the same thread to enter again.
    Support::CriticalSectionLock lock(m_criticalSection);
    // The widths agree with the type table in ConnectionAttributesInfo: native for this id, 32
    // bits for the other two. Other entries in the map are left as they are.
    m_attributeValues.Set(SQL_ATTR_ASYNC_ENABLE, AttributeData::MakeNewUIntNativeAttributeData(0));
    m_attributeValues.Set(SQL_ATTR_METADATA_ID, AttributeData::MakeNewUInt32AttributeData(0));
    m_attributeValues.Set(SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, AttributeData::MakeNewUInt32AttributeData(0));
}

void ConnectionAttributes::GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                        SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    // The temporary share returned by GetAttributeLocked lives until the end of this full
    // expression, so the value stays alive while it is copied into the caller's buffer.
    ExtractAttrData(&m_connection->GetDiagManager(), *GetAttributeLocked(in_attribute), in_bufferLength,
                    out_value, out_stringLength);
}

Support::AttributeValue ConnectionAttributes::GetAttribute(SQLINTEGER in_attribute)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    return GetAttributeLocked(in_attribute);
}

Support::AttributeValue ConnectionAttributes::GetAttributeLocked(SQLINTEGER in_attribute)
{
    // The reset is an action, not a value.
    if (SQL_ATTR_RESET_CONNECTION == in_attribute)
    {
        ThrowInvalidIdent(Support::orlek_wstring("SQL_ATTR_RESET_CONNECTION"));
    }
    // A statement attribute that was not set on this connection is no error yet: it falls through
    // to GetAttributeData, which throws if the data source does not know the id either.
    if (IsStatementAttributeHere(in_attribute))
    {
        Support::AttributeValue found = m_attributeValues.Find(in_attribute);
        if (found)
        {
            return found;
        }
    }
    return GetAttributeData(in_attribute);
}

// Ids 4 and 10014 are both, and count as connection attributes here.
bool ConnectionAttributes::IsStatementAttributeHere(SQLINTEGER in_attribute) const
{
    // Without the second test, a set of id 4 would go to SetStatementAttribute and miss the range
    // check in SetNonDSIAttribute.
    return StatementAttributesInfo::GetInstance().IsStatementAttribute(in_attribute) &&
           !ConnectionAttributesInfo::GetInstance().IsConnectionAttribute(in_attribute);
}

Support::AttributeValue ConnectionAttributes::GetStatementAttribute(SQLINTEGER in_attribute)
{
    return m_attributeValues.Find(in_attribute);
}

Support::AttributeValue ConnectionAttributes::GetODBCAttribute(SQLINTEGER in_attribute)
{
    const ConnectionAttributesInfo& info = ConnectionAttributesInfo::GetInstance();
    // The statement table is asked first, so an id in both tables is judged by it. Null means
    // either that the data source keeps the attribute or that the layer keeps it but holds no
    // value; an id in neither table throws.
    if (StatementAttributesInfo::GetInstance().IsStatementAttribute(in_attribute))
    {
        if (!StatementAttributesInfo::GetInstance().IsNonDSIAttribute(in_attribute))
        {
            return Support::AttributeValue();
        }
        return GetStatementAttribute(in_attribute);
    }
    if (!info.IsConnectionAttribute(in_attribute))
    {
        ThrowInvalidIdent(in_attribute);
    }
    if (!info.IsNonDSIAttribute(in_attribute))
    {
        return Support::AttributeValue();
    }
    return GetStatementAttribute(in_attribute);
}

// GetODBCAttribute answers null for a statement attribute the data source keeps, even when one was
// set on this connection. Such ids are therefore looked up directly in the map, or the
// connection-level value would be lost to new statements.
Support::AttributeValue ConnectionAttributes::CopyStatementDefault(SQLINTEGER in_attribute)
{
    return StatementAttributesInfo::GetInstance().IsNonDSIAttribute(in_attribute)
               ? GetODBCAttribute(in_attribute)
               : GetStatementAttribute(in_attribute);
}

Support::AttributeValue ConnectionAttributes::GetAttributeData(SQLINTEGER in_attribute)
{
    // This id has an entry in the type table, but reading it is refused before any lookup.
    if (SQL_ATTR_ANSI_APP == in_attribute)
    {
        ThrowInvalidIdent(in_attribute);
    }
    if (ConnectionAttributesInfo::GetInstance().IsNonDSIAttribute(in_attribute))
    {
        Support::AttributeValue found = m_attributeValues.Find(in_attribute);
        if (!found)
        {
            ORLEK_THROW(NoDataException(MSG_KEY("AttrValNotFound")));
        }
        return found;
    }
    DSI::DSIConnPropertyKey key;
    // The standard mapping takes precedence; the data source is asked for a custom property only
    // when the id has no property key.
    if (DSI::DSIConnProperties::GetInstance().MapConnAttrKeyToDSIConnPropKey(in_attribute, key))
    {
        return m_connection->GetDSIConnection().GetProperty(key);
    }
    if (m_connection->GetDSIConnection().IsCustomProperty(in_attribute))
    {
        return m_connection->GetDSIConnection().GetCustomProperty(in_attribute);
    }
    ThrowInvalidIdent(in_attribute);
}

bool ConnectionAttributes::IsConnectionAttributeSet(SQLINTEGER in_attribute)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    const ConnectionAttributesInfo& info = ConnectionAttributesInfo::GetInstance();
    if (!info.IsConnectionAttribute(in_attribute))
    {
        return false;
    }
    if (info.IsNonDSIAttribute(in_attribute))
    {
        // Defaults count as set here: SetDefaults puts its three ids into the map at construction,
        // so they answer true before the application has touched them.
        return m_attributeValues.Contains(in_attribute);
    }
    return m_connection->GetDSIConnection().IsCustomProperty(in_attribute);
}

bool ConnectionAttributes::IsCustomAttribute(SQLINTEGER in_attribute)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    return m_connection->GetDSIConnection().IsCustomProperty(in_attribute);
}

Support::AttributeType ConnectionAttributes::GetCustomAttributeType(SQLINTEGER in_attribute)
{
    {
        Support::CriticalSectionLock lock(m_criticalSection);
        if (!m_connection->GetDSIConnection().IsCustomProperty(in_attribute))
        {
            ThrowInvalidIdent(in_attribute);
        }
    }
    return m_connection->GetDSIConnection().GetCustomPropertyType(in_attribute);
}

void ConnectionAttributes::SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                        SQLINTEGER in_stringLength)
{
    LogEntrance(m_connection->GetLog(), CLASS_NAME, "SetAttribute");
    // Held to the end, so listeners are called with the store still locked.
    Support::CriticalSectionLock lock(m_criticalSection);
    // The checks and the type lookup must precede the conversion, because the type decides whether
    // in_value is read as a number or as a pointer to text.
    CheckSettable(in_attribute, in_value, in_stringLength);
    const Support::AttributeType type = GetSetType(in_attribute);
    // The AutoPtr owns the new value until Detach hands it over, so an exception on the way does
    // not leak it.
    AutoPtr<AttributeData> value(MakeNewAttrData(in_value, type, in_stringLength));
    const ConnectionAttributesInfo& info = ConnectionAttributesInfo::GetInstance();
    if (IsStatementAttributeHere(in_attribute))
    {
        if (!SetStatementAttribute(in_attribute, value))
        {
            // The value was replaced by a warning, so listeners must not hear of a change that did
            // not happen.
            return;
        }
    }
    else if (info.IsNonDSIAttribute(in_attribute))
    {
        SetNonDSIAttribute(in_attribute, value);
    }
    else if (info.IsConnectionAttribute(in_attribute))
    {
        SetDSIAttribute(in_attribute, value);
    }
    else
    {
        // GetSetType has already thrown for unknown ids, so whatever gets here is an id the data
        // source claimed as its own.
        m_connection->GetDSIConnection().SetCustomProperty(in_attribute, value.Detach());
    }
    // Listeners get the application's original arguments, even where SetDSIAttribute settled on a
    // similar value. They are told after the store or data source has accepted the set, so an
    // exception above keeps them from hearing of it.
    NotifyAttributeChanged(in_attribute, in_value, in_stringLength);
}

// The refusals that come before the value is read.
void ConnectionAttributes::CheckSettable(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                         SQLINTEGER in_stringLength)
{
    // Switching on needs the information value to be exactly 1. Switching off is allowed whatever
    // the data source supports.
    if ((SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE == in_attribute) && IsOne(in_value) &&
        (1 != InfoValue::AsUInt64(m_connection->GetInfo(SQL_ASYNC_DBC_FUNCTIONS))))
    {
        ThrowAsyncNotSupported();
    }
    // An ODBC 2 application gets past this test, and its ids go on to the remaining checks.
    if (m_connection->GetDiagManager().IsAtLeastODBCVersion(SQL_OV_ODBC3) &&
        ((STMT_ATTR_APP_ROW_DESC == in_attribute) || (STMT_ATTR_APP_PARAM_DESC == in_attribute) ||
         (STMT_ATTR_ENABLE_AUTO_IPD == in_attribute)))
    {
        ThrowInvalidIdent(in_attribute);
    }
    // Here any mode other than 0 is enough, unlike the connection-function switch above, which
    // demands 1.
    if ((SQL_ATTR_ASYNC_ENABLE == in_attribute) && IsOne(in_value) &&
        (0 == InfoValue::AsUInt64(m_connection->GetInfo(SQL_ASYNC_MODE))))
    {
        ThrowAsyncNotSupported();
    }
    if ((SQL_ATTR_TRANSLATE_LIB == in_attribute) || (SQL_ATTR_TRANSLATE_OPTION == in_attribute))
    {
        DSI::IDriver* driver = m_connection->GetDSIConnection().GetParentEnvironment()->GetParentDriver();
        // AsUInt64 gives 0 for a null property, so a driver that supplies no value has both
        // translation attributes refused.
        if (1 != InfoValue::AsUInt64(driver->GetProperty(DSI::DSI_DRIVER_ALLOW_TRANSLATION_ATTRIBUTES)))
        {
            ThrowInvalidIdent(in_attribute);
        }
        // A null pointer is not tested for emptiness, which also keeps IsEmptyText from converting
        // through it.
        if ((SQL_ATTR_TRANSLATE_LIB == in_attribute) && (nullptr != in_value) &&
            IsEmptyText(in_value, in_stringLength))
        {
            ThrowInvalidValue();
        }
    }
    // An id in both tables is judged by the connection table alone.
    if (ConnectionAttributesInfo::GetInstance().IsReadOnlyAttribute(in_attribute) ||
        (IsStatementAttributeHere(in_attribute) &&
         StatementAttributesInfo::GetInstance().IsReadOnlyAttribute(in_attribute)))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_OPT_IDENT, Support::ODBC_ERROR,
                                            MSG_KEY("CannotSetReadOnlyAttr")));
    }
}

// The connection table comes first, so an id in both tables gets its connection type. Custom
// properties come last and cannot redefine a standard id.
Support::AttributeType ConnectionAttributes::GetSetType(SQLINTEGER in_attribute)
{
    const ConnectionAttributesInfo& info = ConnectionAttributesInfo::GetInstance();
    if (info.IsConnectionAttribute(in_attribute))
    {
        return info.GetAttributeType(in_attribute);
    }
    if (StatementAttributesInfo::GetInstance().IsStatementAttribute(in_attribute))
    {
        return StatementAttributesInfo::GetInstance().GetAttributeType(in_attribute);
    }
    if (m_connection->GetDSIConnection().IsCustomProperty(in_attribute))
    {
        return m_connection->GetDSIConnection().GetCustomPropertyType(in_attribute);
    }
    Support::ILogger* log = m_connection->GetLog();
    if ((nullptr != log) && (Support::LOG_INFO <= log->GetLogLevel()))
    {
        log->LogInfo(ODBC_LOG_NAMESPACE, CLASS_NAME, "SetAttribute", "Invalid attribute: %d",
                     static_cast<int>(in_attribute));
    }
    ThrowInvalidIdent(in_attribute);
}

void ConnectionAttributes::SetNonDSIAttribute(SQLINTEGER in_attribute, AutoPtr<AttributeData> in_value)
{
    if ((SQL_ATTR_ASYNC_ENABLE == in_attribute) || (SQL_ATTR_METADATA_ID == in_attribute))
    {
        // Both are on/off switches: 0 and 1 pass, while 2 gives 1 < 2 and is refused.
        if (1 < in_value->GetUIntNativeValue())
        {
            ThrowInvalidValue();
        }
    }
    if (SQL_ATTR_RESET_CONNECTION == in_attribute)
    {
        if (SQL_RESET_CONNECTION_YES != in_value->GetUInt32Value())
        {
            ThrowInvalidValue();
        }
        // The return below keeps the reset out of the map: it is carried out once and leaves no
        // value to read back.
        ResetConnection();
        return;
    }
    m_attributeValues.Set(in_attribute, in_value.Detach());
}

bool ConnectionAttributes::SetStatementAttribute(SQLINTEGER in_attribute, AutoPtr<AttributeData> in_value)
{
    if (!StatementAttributes::IsValueSupported(in_attribute, *in_value))
    {
        // An unsupported cursor type is the one case that does not fail. The application gets a
        // warning, the map keeps what it had, and false tells SetAttribute to skip the listeners.
        if (SQL_ATTR_CURSOR_TYPE != in_attribute)
        {
            ThrowInvalidValue();
        }
        m_connection->GetDiagManager().PostWarning(Support::DIAG_OPT_VAL_CHANGED, Support::ODBC_ERROR,
                                                   MSG_KEY("OptAttrValChangedWarn"), -1, -1);
        return false;
    }
    m_attributeValues.Set(in_attribute, in_value.Detach());
    return true;
}

void ConnectionAttributes::ResetConnection()
{
    // Must come before anything is reset, so that a refusal leaves both the data source and the
    // store unchanged.
    if (m_connection->HasStatements())
    {
        ORLEK_THROW(ODBCInternalException(
            MSG_KEY("GenErr1"),
            {Support::orlek_wstring(
                "SQL_ATTR_RESET_CONNECTION set when the connection has active statements.")}));
    }
    // The data source goes first: if its reset throws, the store's own values have not been
    // touched.
    m_connection->GetDSIConnection().Reset();
    SetDefaults();
}

void ConnectionAttributes::SetDSIAttribute(SQLINTEGER in_attribute, AutoPtr<AttributeData> in_value)
{
    DSI::DSIConnPropertyKey key;
    if (!DSI::DSIConnProperties::GetInstance().MapConnAttrKeyToDSIConnPropKey(in_attribute, key))
    {
        ThrowInvalidIdent(in_attribute);
    }
    DSI::IConnection& connection = m_connection->GetDSIConnection();
    if (!connection.IsValueSupported(key, *in_value))
    {
        // The data source may offer a similar value instead of failing. If it has none, the set is
        // refused; otherwise a warning is posted and the object passed to this call is the one
        // forwarded below.
        if (!connection.GetNewSimilarValue(key, *in_value))
        {
            ThrowInvalidValue();
        }
        m_connection->GetDiagManager().PostWarning(Support::DIAG_OPT_VAL_CHANGED, Support::ODBC_ERROR,
                                                   MSG_KEY("OptAttrValChangedWarn"), -1, -1);
    }
    connection.SetProperty(key, in_value.Detach());
}

// A change reported by another store goes through the full set, so the same checks apply, it can
// throw, and this store's own listeners are told in turn.
void ConnectionAttributes::AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                            SQLINTEGER in_stringLength)
{
    SetAttribute(in_attribute, in_value, in_stringLength);
}

}  // namespace ODBC
}  // namespace Orlek
