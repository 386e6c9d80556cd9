// The attribute store of a statement: the layer's own values, DSI properties and descriptor fields.
#include "ODBC/Attributes/StatementAttributes.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIStmtProperties.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/Attributes/InfoValue.h"
#include "ODBC/Attributes/StatementAttributesInfo.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <cstring>
#include <string>

namespace Orlek
{
namespace ODBC
{

using Support::AttributeData;
using Support::AutoPtr;

namespace
{

// Routes each read or write of a statement attribute to the place that keeps it: m_attributeValues
// for the ODBC-only ones, a DSI statement property, a custom property of the data source, or a
// descriptor. The StatementAttributesInfo lists pick the route, and the descriptor routes split
// off first because they run without the store's lock. A new store is filled with defaults, then
// registers as a listener, so later changes on the connection come in through AttributeChanged and
// SetAttribute. When the data source takes only a similar value, the old one goes to
// m_savedSettings until RevertToSavedSettings puts it back.
const char* const CLASS_NAME = "StatementAttributes";

// For an identifier the application got wrong; ThrowInternalInvalidIdent is for one that the
// routing in this file should have kept away. Both are noreturn, so a function that returns a
// value may end with the call.
[[noreturn]] void ThrowInvalidIdent(SQLINTEGER in_attribute)
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_OPT_IDENT, Support::ODBC_ERROR,
                                        MSG_KEY("InvalidAttrIdent"),
                                        {Support::orlek_wstring(std::to_string(in_attribute))}));
}

[[noreturn]] void ThrowInternalInvalidIdent(SQLINTEGER in_attribute)
{
    ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidAttrIdent"),
                                      {Support::orlek_wstring(std::to_string(in_attribute))}));
}

[[noreturn]] void ThrowInvalidValue(const char* in_key = MSG_KEY("InvalidAttrVal"))
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_VAL, Support::ODBC_ERROR,
                                        Support::orlek_wstring(in_key)));
}

bool MapToDSIKey(SQLINTEGER in_attribute, DSI::DSIStmtPropertyKey& out_key)
{
    return DSI::DSIStmtProperties::GetInstance().MapStmtAttrKeyToDSIStmtPropKey(in_attribute, out_key);
}

// A warning and not an error: the caller carries on, either with the value it kept or with the
// similar one it stores next.
void PostValueChanged(Statement& io_statement)
{
    io_statement.GetDiagManager().PostWarning(Support::DIAG_OPT_VAL_CHANGED, Support::ODBC_ERROR,
                                              MSG_KEY("OptAttrValChangedWarn"), -1, -1);
}

}  // namespace

// The statement must already know its parent connection and its DSI statement, because the default
// steps called here ask for both.
StatementAttributes::StatementAttributes(Statement& io_statement, Connection& io_connection)
    : Attributes(&io_statement.GetDiagManager(), Support::LockRank::STATEMENT_ATTRIBUTES),
      m_statement(io_statement),
      m_connectionAttributes(io_connection.GetAttributes())
{
    SetODBCAttrDefaults();
    SetDSIStmtPropDefaults();
    m_connectionAttributes->RegisterListener(this);
    try
    {
        const std::uint64_t timeout = io_connection.GetDefaultQueryTimeout();
        if (0 != timeout)
        {
            // Comes after the copied defaults and so wins over a timeout among them. The number
            // travels as the pointer's own value, the form in which SetAttribute takes integers,
            // and gets the same checks and substitution as one from the application.
            SetAttribute(SQL_ATTR_QUERY_TIMEOUT,
                         reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(timeout)), 0);
        }
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the listener
        // registered above has to be taken off here; otherwise the connection would keep a pointer
        // to a store that is gone.
        m_connectionAttributes->UnregisterListener(this);
        throw;
    }
}

StatementAttributes::~StatementAttributes()
{
    LeaveConnection();
}

void StatementAttributes::LeaveConnection()
{
    m_connectionAttributes->UnregisterListener(this);
}

void StatementAttributes::SetODBCAttrDefaults()
{
    DSI::IConnection& dsiConnection = m_statement.GetParentConnection()->GetDSIConnection();
    DSI::DSIConnPropertyKey autoIpdKey;
    const bool hasAutoIpdKey =
        DSI::DSIConnProperties::GetInstance().MapConnAttrKeyToDSIConnPropKey(SQL_ATTR_AUTO_IPD, autoIpdKey);
    const Support::AttributeValue autoIpd =
        hasAutoIpdKey ? dsiConnection.GetProperty(autoIpdKey) : Support::AttributeValue();
    DSI::ODBCSemantics* semantics = Driver::GetDriver()->GetSemantics();
    // Starts as on only if all of these agree: the property reads 1, the driver has a semantics
    // object, and that object wants it by default. The order matters, since the null test guards
    // the call after it.
    const bool isAutoIpd = autoIpd && (1 == InfoValue::AsUInt64(autoIpd.get())) && (nullptr != semantics) &&
                           semantics->EnableAutoIPDByDefault(&dsiConnection);
    m_attributeValues.Set(SQL_ATTR_ENABLE_AUTO_IPD,
                          AttributeData::MakeNewUIntNativeAttributeData(isAutoIpd ? 1 : 0));
    for (SQLINTEGER attribute : StatementAttributesInfo::GetInstance().GetODBCOnlyAttributes())
    {
        // Already stored above from the connection's property; going on would replace it with a
        // copied default or 0.
        if (SQL_ATTR_ENABLE_AUTO_IPD == attribute)
        {
            continue;
        }
        const Support::AttributeValue connectionValue =
            m_connectionAttributes->CopyStatementDefault(attribute);
        // A connection value this layer cannot honour is dropped without a warning. A cursor type
        // of 3 (SQL_CURSOR_STATIC) fails the test, so the statement starts with 0, forward-only,
        // from GetNewODBCSpecDefaultValue.
        if (connectionValue && IsValueSupported(attribute, *connectionValue))
        {
            m_attributeValues.Set(attribute, AttributeData::MakeNewUIntNativeAttributeData(
                                                 InfoValue::AsUInt64(connectionValue.get())));
            continue;
        }
        // An ODBC-only attribute added to the table needs a case in GetNewODBCSpecDefaultValue
        // too; without one, building a statement throws here unless the connection supplies a
        // usable value.
        m_attributeValues.Set(attribute, GetNewODBCSpecDefaultValue(attribute));
    }
}

void StatementAttributes::SetDSIStmtPropDefaults()
{
    DSI::IStatement& dsiStatement = m_statement.GetDSIStatement();
    for (SQLINTEGER attribute : StatementAttributesInfo::GetInstance().GetDSIOnlyAttributes())
    {
        const Support::AttributeValue connectionValue =
            m_connectionAttributes->CopyStatementDefault(attribute);
        DSI::DSIStmtPropertyKey key;
        if (!connectionValue || !MapToDSIKey(attribute, key))
        {
            continue;
        }
        // The statement's data source keeps a value of its own.
        AutoPtr<AttributeData> copy(connectionValue->Clone());
        // An unsupported default is left out silently: no similar value is asked for and no
        // warning posted, unlike in SetDSIOnlyAttribute. The copy is then freed by its AutoPtr.
        if (dsiStatement.IsValueSupported(key, copy.Get()))
        {
            dsiStatement.SetProperty(key, copy.Detach());
        }
    }
}

bool StatementAttributes::IsValueSupported(SQLINTEGER in_attribute, const AttributeData& in_value)
{
    // AsUInt64 gives 0 for a string or a pointer, so such a value is judged as 0: it passes where
    // 0 is allowed and fails for SQL_ROWSET_SIZE.
    const std::uint64_t value = InfoValue::AsUInt64(&in_value);
    switch (in_attribute)
    {
        case SQL_ATTR_CURSOR_SENSITIVITY:
            return SQL_INSENSITIVE == value;
        case SQL_ATTR_CURSOR_SCROLLABLE:
            return SQL_NONSCROLLABLE == value;
        case SQL_ATTR_CURSOR_TYPE:
            return SQL_CURSOR_FORWARD_ONLY == value;
        case SQL_ROWSET_SIZE:
            return 0 != value;
        case SQL_ATTR_CONCURRENCY:
            return SQL_CONCUR_READ_ONLY == value;
        case SQL_ATTR_USE_BOOKMARKS:
            return SQL_UB_OFF == value;
        case SQL_ATTR_NOSCAN:
        case SQL_ATTR_ASYNC_ENABLE:
        case SQL_ATTR_RETRIEVE_DATA:
        case SQL_ATTR_ENABLE_AUTO_IPD:
        case SQL_ATTR_METADATA_ID:
            return value <= 1;
        // No rule here means acceptance, so an attribute with limits needs a case of its own.
        default:
            return true;
    }
}

AttributeData* StatementAttributes::GetNewODBCSpecDefaultValue(SQLINTEGER in_attribute)
{
    switch (in_attribute)
    {
        // For these three 0 is no usable default: read-only concurrency is 1, a rowset needs at
        // least one row, and SQL_RD_ON is 1.
        case SQL_ATTR_CONCURRENCY:
        case SQL_ROWSET_SIZE:
        case SQL_ATTR_RETRIEVE_DATA:
            return AttributeData::MakeNewUIntNativeAttributeData(1);
        case SQL_ATTR_CURSOR_SENSITIVITY:
        case SQL_ATTR_CURSOR_SCROLLABLE:
        case SQL_ATTR_QUERY_TIMEOUT:
        case SQL_ATTR_MAX_ROWS:
        case SQL_ATTR_NOSCAN:
        case SQL_ATTR_MAX_LENGTH:
        case SQL_ATTR_ASYNC_ENABLE:
        case SQL_ATTR_CURSOR_TYPE:
        case SQL_ATTR_USE_BOOKMARKS:
        case SQL_ATTR_ROW_NUMBER:
        case SQL_ATTR_ENABLE_AUTO_IPD:
        case SQL_ATTR_METADATA_ID:
            return AttributeData::MakeNewUIntNativeAttributeData(0);
        default:
            ORLEK_THROW(ODBCInternalException(MSG_KEY("ObtainDefaultStmtAttrValueFailed")));
    }
}

// The layer's own attributes are looked up first, then those with a DSI key, and custom properties
// last. The result can be null when the data source returns no value; GetAttribute reports that as
// an invalid identifier, while GetUIntNative reads it as 0.
Support::AttributeValue StatementAttributes::GetAttributeData(SQLINTEGER in_attribute)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    if (StatementAttributesInfo::GetInstance().IsNonDSIAttribute(in_attribute))
    {
        Support::AttributeValue found = m_attributeValues.Find(in_attribute);
        if (!found)
        {
            ORLEK_THROW(NoDataException(MSG_KEY("AttrValNotFound")));
        }
        return found;
    }
    DSI::IStatement& dsiStatement = m_statement.GetDSIStatement();
    DSI::DSIStmtPropertyKey key;
    if (MapToDSIKey(in_attribute, key))
    {
        return dsiStatement.GetProperty(key);
    }
    if (dsiStatement.IsCustomProperty(in_attribute))
    {
        return dsiStatement.GetCustomProperty(in_attribute);
    }
    ThrowInvalidIdent(in_attribute);
}

std::uint64_t StatementAttributes::GetUIntNative(SQLINTEGER in_attribute)
{
    return InfoValue::AsUInt64(GetAttributeData(in_attribute).get());
}

// The descriptors' own attributes are read and written without the store's lock: they live in the
// descriptors, whose locks come after it in the lock order only for a call that holds no descriptor, and
// an execution reads the store while it holds its parameter descriptors.
void StatementAttributes::GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                       SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    const StatementAttributesInfo& info = StatementAttributesInfo::GetInstance();
    if (info.IsDescHeaderAttribute(in_attribute))
    {
        GetDescHeaderAttr(in_attribute, out_value, out_stringLength);
        return;
    }
    if (info.IsDescHandleAttribute(in_attribute))
    {
        GetDescHandleAttr(in_attribute, out_value);
        return;
    }
    const Support::AttributeValue value = GetAttributeData(in_attribute);
    if (!value)
    {
        ThrowInvalidIdent(in_attribute);
    }
    ExtractAttrData(&m_statement.GetDiagManager(), *value, in_bufferLength, out_value, out_stringLength);
}

void StatementAttributes::CheckSettable(SQLINTEGER in_attribute, SQLPOINTER in_value)
{
    // Only switching on is refused; switching off passes even if the driver has no asynchronous
    // mode. A missing info value reads as 0 and so counts as none.
    if ((SQL_ATTR_ASYNC_ENABLE == in_attribute) &&
        (SQL_ASYNC_ENABLE_ON == reinterpret_cast<std::uintptr_t>(in_value)) &&
        (0 == static_cast<std::uint32_t>(
                  InfoValue::AsUInt64(m_statement.GetParentConnection()->GetInfo(SQL_ASYNC_MODE)))))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR,
                                            MSG_KEY("SetAsyncEnabNotSupported")));
    }
    if ((SQL_ATTR_IMP_ROW_DESC == in_attribute) || (SQL_ATTR_IMP_PARAM_DESC == in_attribute))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_USE_OF_AUTO_DSCPTR, Support::ODBC_ERROR,
                                            MSG_KEY("CannotSetImpDescHandle")));
    }
    if (SQL_ATTR_ROW_NUMBER == in_attribute)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_OPT_IDENT, Support::ODBC_ERROR,
                                            MSG_KEY("CannotSetReadOnlyAttr")));
    }
}

// The type tells MakeNewAttrData how to read in_value, so it must be known first. The table is
// asked before the data source, so a custom property cannot redefine a standard attribute's type.
Support::AttributeType StatementAttributes::GetSetType(SQLINTEGER in_attribute)
{
    const StatementAttributesInfo& info = StatementAttributesInfo::GetInstance();
    if (info.IsStatementAttribute(in_attribute))
    {
        return info.GetAttributeType(in_attribute);
    }
    DSI::IStatement& dsiStatement = m_statement.GetDSIStatement();
    if (dsiStatement.IsCustomProperty(in_attribute))
    {
        return dsiStatement.GetCustomPropertyType(in_attribute);
    }
    Support::ILogger* log = m_statement.GetLog();
    if ((nullptr != log) && (Support::LOG_INFO <= log->GetLogLevel()))
    {
        log->LogInfo(ODBC_LOG_NAMESPACE, CLASS_NAME, "SetAttribute", "Invalid attribute: %d",
                     static_cast<int>(in_attribute));
    }
    ThrowInvalidIdent(in_attribute);
}

// Serves the application, the constructor and AttributeChanged alike. Except for descriptor
// attributes, the steps after CheckSettable run under the store's lock: find the type, build the
// value, check it, store it where it belongs, tell the listeners. An exception before the last
// step leaves the listeners untold.
void StatementAttributes::SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                       SQLINTEGER in_stringLength)
{
    LogEntrance(m_statement.GetLog(), CLASS_NAME, "SetAttribute");
    CheckSettable(in_attribute, in_value);
    const StatementAttributesInfo& info = StatementAttributesInfo::GetInstance();
    if (info.IsDescHeaderAttribute(in_attribute))
    {
        SetDescHeaderAttr(in_attribute, in_value);
        return;
    }
    if (info.IsDescHandleAttribute(in_attribute))
    {
        SetDescHandleAttr(in_attribute, in_value);
        return;
    }
    Support::CriticalSectionLock lock(m_criticalSection);
    if (SQL_ATTR_ENABLE_AUTO_IPD == in_attribute)
    {
        DSI::DSIConnPropertyKey key = DSI::DSI_CONN_AUTO_IPD;
        DSI::DSIConnProperties::GetInstance().MapConnAttrKeyToDSIConnPropKey(SQL_ATTR_AUTO_IPD, key);
        const Support::AttributeValue autoIpd =
            m_statement.GetParentConnection()->GetDSIConnection().GetProperty(key);
        if (!autoIpd)
        {
            ORLEK_THROW(ODBCInternalException(MSG_KEY("ObtainCheckingConnAttrFailed")));
        }
        // Only the value 1 is refused here, when the connection's property reads 0. A 0 passes,
        // and a 2 gets past this test but is then turned down by IsValueSupported.
        if ((0 == InfoValue::AsUInt64(autoIpd.get())) && (1 == reinterpret_cast<std::uintptr_t>(in_value)))
        {
            ORLEK_THROW(Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR,
                                                MSG_KEY("AutoPopIpdNotSupported")));
        }
    }
    const Support::AttributeType type = GetSetType(in_attribute);
    AutoPtr<AttributeData> value(MakeNewAttrData(in_value, type, in_stringLength));
    if (info.IsNonDSIAttribute(in_attribute))
    {
        // SQL_CONCUR_LOCK (2) for SQL_ATTR_CONCURRENCY is an error, while SQL_CURSOR_STATIC (3)
        // for SQL_ATTR_CURSOR_TYPE ends with just a warning. In the second case nothing has
        // changed, so the early return also skips the listeners.
        if (!IsValueSupported(in_attribute, *value))
        {
            if (SQL_ATTR_CURSOR_TYPE != in_attribute)
            {
                ThrowInvalidValue();
            }
            // Only forward-only cursors exist: the type stays, the application is told.
            PostValueChanged(m_statement);
            return;
        }
        SetODBCOnlyAttribute(in_attribute, value);
    }
    else if (info.IsDSIOnlyAttribute(in_attribute))
    {
        SetDSIOnlyAttribute(in_attribute, value);
    }
    else
    {
        // Only custom properties get this far: GetSetType has thrown for unknown ids, and each
        // standard attribute is either in one of the two lists above or has left through a
        // descriptor branch.
        m_statement.GetDSIStatement().SetCustomProperty(in_attribute, value.Detach());
    }
    // The listeners get the arguments as they came in, not the stored value, and they run while
    // the store's lock is held. A similar value chosen by the data source is therefore not passed
    // on.
    NotifyAttributeChanged(in_attribute, in_value, in_stringLength);
}

void StatementAttributes::SetODBCOnlyAttribute(SQLINTEGER in_attribute, AutoPtr<AttributeData> in_value)
{
    // The switch is looked at with the task lock held: a run posted after the caller's own look for one
    // (as it entered) still refuses it.
    if ((SQL_ATTR_ASYNC_ENABLE == in_attribute) &&
        !m_statement.SetAsyncEnabledUnlessTaskPending(SQL_ASYNC_ENABLE_ON == in_value->GetUIntNativeValue()))
    {
        // Thrown before the store is touched, so the stored attribute keeps its old value.
        ORLEK_THROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR,
                                            MSG_KEY("FuncSeqErr")));
    }
    m_attributeValues.Set(in_attribute, in_value.Detach());
}

// A supported value goes straight to the data source. Otherwise the data source may offer a
// similar one: if it holds 0, is asked for 500 and offers 100, then 0 is saved for
// RevertToSavedSettings, a warning is posted and 100 is set.
void StatementAttributes::SetDSIOnlyAttribute(SQLINTEGER in_attribute, AutoPtr<AttributeData> in_value)
{
    DSI::DSIStmtPropertyKey key;
    if (!MapToDSIKey(in_attribute, key))
    {
        ThrowInvalidIdent(in_attribute);
    }
    DSI::IStatement& dsiStatement = m_statement.GetDSIStatement();
    if (!dsiStatement.IsValueSupported(key, in_value.Get()))
    {
        if (!StatementAttributesInfo::GetInstance().IsModifiableAttribute(in_attribute))
        {
            ThrowInvalidValue();
        }
        AutoPtr<AttributeData> similar(dsiStatement.GetNewSimilarValue(key, in_value.Get()));
        if (similar.IsNull())
        {
            ThrowInvalidValue();
        }
        in_value.Attach(similar.Detach());
        // Has to be read before SetProperty at the end replaces it. The saved copy is a clone
        // because m_savedSettings deletes what it holds, while the current value is shared with
        // the data source.
        const Support::AttributeValue current = dsiStatement.GetProperty(key);
        if (current)
        {
            m_savedSettings.TakeOwnership(in_attribute, current->Clone());
        }
        PostValueChanged(m_statement);
    }
    dsiStatement.SetProperty(key, in_value.Detach());
}

void StatementAttributes::AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                           SQLINTEGER in_stringLength)
{
    const StatementAttributesInfo& info = StatementAttributesInfo::GetInstance();
    // A later switch of asynchronous mode on the connection leaves this statement alone. Ids in
    // neither list are dropped here, where SetAttribute might throw for them.
    if ((SQL_ATTR_ASYNC_ENABLE == in_attribute) ||
        (!info.IsNonDSIAttribute(in_attribute) && !info.IsDSIOnlyAttribute(in_attribute)))
    {
        return;
    }
    // Nothing is caught, so a value this statement refuses sends the exception back to the
    // notifying caller.
    SetAttribute(in_attribute, in_value, in_stringLength);
}

void StatementAttributes::RevertToSavedSettings()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    DSI::IStatement& dsiStatement = m_statement.GetDSIStatement();
    for (Support::AutoValueMap<std::int32_t, AttributeData>::iterator entry = m_savedSettings.begin();
         entry != m_savedSettings.end(); ++entry)
    {
        // Ownership leaves the map first: with the entry set to null, DeleteClear cannot delete a
        // value that SetProperty or Set has already taken over.
        AutoPtr<AttributeData> value(entry->second);
        entry->second = nullptr;
        DSI::DSIStmtPropertyKey key;
        if (MapToDSIKey(entry->first, key))
        {
            dsiStatement.SetProperty(key, value.Detach());
            continue;
        }
        if (StatementAttributesInfo::GetInstance().IsNonDSIAttribute(entry->first) &&
            m_attributeValues.Contains(entry->first))
        {
            m_attributeValues.Set(entry->first, value.Detach());
            continue;
        }
        // The map is emptied before the throw, so entries not yet visited are dropped without
        // being put back, while those already put back stay so.
        m_savedSettings.DeleteClear();
        ORLEK_THROW(ODBCInternalException(MSG_KEY("RevertAttrValueToOrigFailed")));
    }
    m_savedSettings.DeleteClear();
}

bool StatementAttributes::IsCustomAttribute(SQLINTEGER in_attribute)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    return m_statement.GetDSIStatement().IsCustomProperty(in_attribute);
}

// Asks the data source alone: a standard attribute that is no custom property gives the invalid
// identifier error, even though the table knows its type.
Support::AttributeType StatementAttributes::GetCustomAttributeType(SQLINTEGER in_attribute)
{
    {
        Support::CriticalSectionLock lock(m_criticalSection);
        if (!m_statement.GetDSIStatement().IsCustomProperty(in_attribute))
        {
            ThrowInvalidIdent(in_attribute);
        }
    }
    return m_statement.GetDSIStatement().GetCustomPropertyType(in_attribute);
}

// The same field id serves several attributes and only the descriptor tells them apart:
// SQL_DESC_ARRAY_STATUS_PTR is the operation array on the ARD and APD but the status array on the
// IRD and IPD. The cases must match the descriptor header list of StatementAttributesInfo; an id
// listed there without a case here ends in the internal error.
Descriptor& StatementAttributes::GetHeaderDescriptor(SQLINTEGER in_attribute, std::int16_t& out_fieldId)
{
    switch (in_attribute)
    {
        case SQL_ATTR_ROW_BIND_TYPE:
            out_fieldId = SQL_DESC_BIND_TYPE;
            return *m_statement.GetARD();
        case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
            out_fieldId = SQL_DESC_BIND_OFFSET_PTR;
            return *m_statement.GetAPD();
        case SQL_ATTR_PARAM_BIND_TYPE:
            out_fieldId = SQL_DESC_BIND_TYPE;
            return *m_statement.GetAPD();
        case SQL_ATTR_PARAM_OPERATION_PTR:
            out_fieldId = SQL_DESC_ARRAY_STATUS_PTR;
            return *m_statement.GetAPD();
        case SQL_ATTR_PARAM_STATUS_PTR:
            out_fieldId = SQL_DESC_ARRAY_STATUS_PTR;
            return *m_statement.GetIPD();
        case SQL_ATTR_PARAMS_PROCESSED_PTR:
            out_fieldId = SQL_DESC_ROWS_PROCESSED_PTR;
            return *m_statement.GetIPD();
        case SQL_ATTR_PARAMSET_SIZE:
            out_fieldId = SQL_DESC_ARRAY_SIZE;
            return *m_statement.GetAPD();
        case SQL_ATTR_ROW_BIND_OFFSET_PTR:
            out_fieldId = SQL_DESC_BIND_OFFSET_PTR;
            return *m_statement.GetARD();
        case SQL_ATTR_ROW_OPERATION_PTR:
            out_fieldId = SQL_DESC_ARRAY_STATUS_PTR;
            return *m_statement.GetARD();
        case SQL_ATTR_ROW_STATUS_PTR:
            out_fieldId = SQL_DESC_ARRAY_STATUS_PTR;
            return *m_statement.GetIRD();
        case SQL_ATTR_ROWS_FETCHED_PTR:
            out_fieldId = SQL_DESC_ROWS_PROCESSED_PTR;
            return *m_statement.GetIRD();
        case SQL_ATTR_ROW_ARRAY_SIZE:
            out_fieldId = SQL_DESC_ARRAY_SIZE;
            return *m_statement.GetARD();
        default:
            ThrowInternalInvalidIdent(in_attribute);
    }
}

void StatementAttributes::GetDescHeaderAttr(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                            SQLINTEGER* out_length)
{
    std::int16_t fieldId = 0;
    Descriptor& descriptor = GetHeaderDescriptor(in_attribute, fieldId);
    descriptor.GetHeaderField(fieldId, out_value, out_length);
}

void StatementAttributes::SetDescHeaderAttr(SQLINTEGER in_attribute, SQLPOINTER in_value)
{
    std::int16_t fieldId = 0;
    Descriptor& descriptor = GetHeaderDescriptor(in_attribute, fieldId);
    // For sizes and bind types in_value is the number itself, while SetHeaderField is given the
    // address of a 64-bit value. A SQL_ATTR_PARAMSET_SIZE of 100 arrives as the pointer value 100,
    // becomes value = 100 and is passed as &value. The other header fields hold pointers, so
    // in_value goes through unchanged.
    if ((SQL_DESC_ARRAY_SIZE == fieldId) || (SQL_DESC_BIND_TYPE == fieldId))
    {
        std::uint64_t value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(in_value));
        descriptor.SetHeaderField(fieldId, &value);
        return;
    }
    descriptor.SetHeaderField(fieldId, in_value);
}

void StatementAttributes::GetDescHandleAttr(SQLINTEGER in_attribute, SQLPOINTER out_value)
{
    void* handle = nullptr;
    switch (in_attribute)
    {
        case SQL_ATTR_APP_ROW_DESC:
            handle = m_statement.GetARD()->GetHandle();
            break;
        case SQL_ATTR_APP_PARAM_DESC:
            handle = m_statement.GetAPD()->GetHandle();
            break;
        case SQL_ATTR_IMP_ROW_DESC:
            handle = m_statement.GetIRD()->GetHandle();
            break;
        case SQL_ATTR_IMP_PARAM_DESC:
            handle = m_statement.GetIPD()->GetHandle();
            break;
        default:
            ThrowInternalInvalidIdent(in_attribute);
    }
    if (nullptr != out_value)
    {
        // Copied as bytes, so out_value needs no particular alignment, but it must have room for a
        // whole pointer: no buffer length reaches this method.
        std::memcpy(out_value, &handle, sizeof(handle));
    }
}

void StatementAttributes::SetDescHandleAttr(SQLINTEGER in_attribute, SQLPOINTER in_value)
{
    // CheckSettable has already refused the implementation descriptors, so arriving here with one
    // is an internal error and not the application's.
    if ((SQL_ATTR_APP_ROW_DESC != in_attribute) && (SQL_ATTR_APP_PARAM_DESC != in_attribute))
    {
        ThrowInternalInvalidIdent(in_attribute);
    }
    const bool isRow = SQL_ATTR_APP_ROW_DESC == in_attribute;
    // Held while it is checked and installed; the free of an explicit
    // descriptor takes it off the statements that use it afterwards.
    const HandleHold<AppDescriptor> held = (nullptr == in_value)
                                               ? HandleHold<AppDescriptor>()
                                               : Driver::GetAppDescriptor(in_value, HoldKind::SHORT_CALL);
    // Null here can mean that no handle was given or that the handle names nothing usable. That is
    // why in_value is tested first below; the other way round, going back to the implicit
    // descriptor would fail as an invalid value.
    AppDescriptor* descriptor = held.Get();
    if (held.IsRefused())
    {
        // The descriptor's free has marked it: a statement that took it now would join the free after
        // its plan was settled.
        ORLEK_THROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR,
                                            MSG_KEY("FuncSeqErr")));
    }
    if (nullptr == in_value)
    {
        descriptor = isRow ? m_statement.GetImplicitARD() : m_statement.GetImplicitAPD();
    }
    else if (nullptr == descriptor)
    {
        // A handle that names no application descriptor of this driver changes nothing.
        ThrowInvalidValue();
    }
    else if (descriptor->IsExplicit())
    {
        // An explicit descriptor can serve several statements, but only within one connection.
        if (descriptor->GetParentConnection() != m_statement.GetParentConnection())
        {
            ThrowInvalidValue(MSG_KEY("ExplAppDescHandleNotFromSameConn"));
        }
    }
    else if (!(isRow ? m_statement.IsOriginalImplicitARD(descriptor)
                     : m_statement.IsOriginalImplicitAPD(descriptor)))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_USE_OF_AUTO_DSCPTR, Support::ODBC_ERROR,
                                            MSG_KEY("ImplicitAppDescHandleNotOrig")));
    }
    // Despite their names, these setters also receive an implicit descriptor, after a null handle
    // or the statement's own implicit one. The hold lasts to the end of the method, so an explicit
    // descriptor stays held until it is installed.
    if (isRow)
    {
        m_statement.SetARDExplicitDescriptor(descriptor);
    }
    else
    {
        m_statement.SetAPDExplicitDescriptor(descriptor);
    }
}

}  // namespace ODBC
}  // namespace Orlek
