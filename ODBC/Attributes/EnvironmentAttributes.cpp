// The attribute store of an environment handle.
#include "ODBC/Attributes/EnvironmentAttributes.h"

#include "DSI/DSIEnvProperties.h"
#include "DSI/IEnvironment.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "Support/ComponentId.h"
#include "Support/EncodingType.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/Trace.h"
#include "Support/orlek_wstring.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

using Support::AttributeData;

namespace
{

// Keeps an environment's settings and holds back every other attribute until the ODBC version is
// declared. Reads and sets both take the store's lock and ask MapToDSIKey whether the data
// source's environment owns the id; if not, m_attributeValues is used. Setting the version also
// informs the diagnostics manager and raises m_isODBCVersionSet, which opens the remaining
// attributes. Sets additionally need an entry in m_attributeTypes, which Initialize fills at
// construction, while reads do not. Listeners are told at the end of a successful set.
const char* const CLASS_NAME = "EnvironmentAttributes";

// What attribute 1065 answers for the driver manager's SQLWCHAR encoding.
std::uint32_t DriverUnicodeType(Support::EncodingType in_encoding)
{
    switch (in_encoding)
    {
        case Support::ENC_UTF8:
            return 2;
        // Byte order does not affect the answer: both UTF-16 forms give 1 and both UTF-32 forms
        // give 3.
        case Support::ENC_UTF16_LE:
        case Support::ENC_UTF16_BE:
            return 1;
        case Support::ENC_UTF32_LE:
        case Support::ENC_UTF32_BE:
            return 3;
        default:
            return 0;
    }
}

bool IsKnownODBCVersion(std::uint32_t in_version)
{
    return (SQL_OV_ODBC2 == in_version) || (SQL_OV_ODBC3 == in_version) || (SQL_OV_ODBC3_80 == in_version);
}

// True when the data source's environment owns the attribute; callers use out_key only in that
// case.
bool MapToDSIKey(SQLINTEGER in_attribute, DSI::DSIEnvPropertyKey& out_key)
{
    return DSI::DSIEnvProperties::GetInstance().MapEnvAttrKeyToDSIEnvPropKey(in_attribute, out_key);
}

}  // namespace

EnvironmentAttributes::EnvironmentAttributes(Environment* in_environment)
    : Attributes(&in_environment->GetDiagManager(), Support::LockRank::ENVIRONMENT_ATTRIBUTES), m_environment(in_environment), m_isODBCVersionSet(false)
{
    Initialize();
}

// Values and types are filled separately on purpose of access: an id with a value but no type,
// such as DRIVER_UNICODE_TYPE_ATTR, can be read, but a set fails in GetSetType. The version and
// SQL_ATTR_OUTPUT_NTS get a type but no starting value in this map.
void EnvironmentAttributes::Initialize()
{
    m_attributeValues.Set(SQL_ATTR_CONNECTION_POOLING, AttributeData::MakeNewUInt32AttributeData(0));
    m_attributeValues.Set(SQL_ATTR_CP_MATCH, AttributeData::MakeNewUInt32AttributeData(0));
    m_attributeValues.Set(DRIVER_UNICODE_TYPE_ATTR,
                          AttributeData::MakeNewUInt32AttributeData(
                              DriverUnicodeType(Support::orlek_wstring::s_driverManagerEncoding)));
    m_attributeTypes[SQL_ATTR_CONNECTION_POOLING] = Support::ATTR_UINT32;
    m_attributeTypes[SQL_ATTR_CP_MATCH] = Support::ATTR_UINT32;
    m_attributeTypes[SQL_ATTR_ODBC_VERSION] = Support::ATTR_INT32;
    m_attributeTypes[SQL_ATTR_OUTPUT_NTS] = Support::ATTR_INT32;
}

// Nothing in this class lowers the flag again, so once a version has been accepted this check
// passes for the life of the store.
void EnvironmentAttributes::CheckFunctionSequenceError() const
{
    if (!m_isODBCVersionSet)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR,
                                            MSG_KEY("FuncSeqErr")));
    }
}

Support::AttributeValue EnvironmentAttributes::GetAttributeData(SQLINTEGER in_attribute)
{
    // The version itself is exempt, so it can be asked for before it has been declared.
    if (SQL_ATTR_ODBC_VERSION != in_attribute)
    {
        CheckFunctionSequenceError();
    }
    DSI::DSIEnvPropertyKey key;
    if (MapToDSIKey(in_attribute, key))
    {
        return m_environment->GetDSIEnvironment().GetProperty(key);
    }
    Support::AttributeValue found = m_attributeValues.Find(in_attribute);
    // A missing value is reported as no data, also for an id that this store does not know at all.
    if (!found)
    {
        ORLEK_THROW(NoDataException(MSG_KEY("AttrValNotFound")));
    }
    return found;
}

void EnvironmentAttributes::GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                         SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    ExtractAttrData(&m_environment->GetDiagManager(), *GetAttributeData(in_attribute), in_bufferLength,
                    out_value, out_stringLength);
}

Support::AttributeValue EnvironmentAttributes::GetAttribute(SQLINTEGER in_attribute)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    return GetAttributeData(in_attribute);
}

// Decides which ids can be set: one without an entry is refused here, before in_value is
// converted.
Support::AttributeType EnvironmentAttributes::GetSetType(SQLINTEGER in_attribute) const
{
    std::map<SQLINTEGER, Support::AttributeType>::const_iterator found = m_attributeTypes.find(in_attribute);
    if (m_attributeTypes.end() == found)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("CannotFindAttrType")));
    }
    // Initialize enters only integer types, so this stops a text type that might be added to the
    // table later.
    if (Support::ATTR_WSTRING == found->second)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("AttrTypeNotSupported")));
    }
    return found->second;
}

void EnvironmentAttributes::SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                         SQLINTEGER in_stringLength)
{
    LogEntrance(m_environment->GetLog(), CLASS_NAME, "SetAttribute");
    Support::CriticalSectionLock lock(m_criticalSection);
    const bool isODBCVersion = (SQL_ATTR_ODBC_VERSION == in_attribute);
    // The version must skip the sequence check, or it could never be declared in the first place.
    if (!isODBCVersion)
    {
        CheckFunctionSequenceError();
    }
    const Support::AttributeType type = GetSetType(in_attribute);
    // An unknown version is refused before the data source or the diagnostics see it.
    if (isODBCVersion && !IsKnownODBCVersion(Support::VoidPtrConverter::GetUInt32FromVoidPtr(in_value)))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_VAL, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidAttrVal")));
    }
    Support::AutoPtr<AttributeData> value(MakeNewAttrData(in_value, type, in_stringLength));
    DSI::DSIEnvPropertyKey key;
    if (MapToDSIKey(in_attribute, key))
    {
        // If the data source throws here, DeclareODBCVersion is not reached, so a refused first
        // version leaves the other attributes closed.
        m_environment->GetDSIEnvironment().SetProperty(key, value.Detach());
    }
    else
    {
        m_attributeValues.Set(in_attribute, value.Detach());
    }
    if (isODBCVersion)
    {
        DeclareODBCVersion(in_value);
    }
    // Runs after the value is stored and the version declared, so a listener that reads back finds
    // the new state.
    NotifyAttributeChanged(in_attribute, in_value, in_stringLength);
}

void EnvironmentAttributes::DeclareODBCVersion(SQLPOINTER in_value)
{
    // The version travels in the pointer argument itself; SetAttribute has already checked that it
    // is one of the three known values.
    const std::uint32_t version = Support::VoidPtrConverter::GetUInt32FromVoidPtr(in_value);
    ORLEK_TRACE(3, "Setting ODBC version to: %u", version);
    Support::ILogger* log = m_environment->GetLog();
    if ((nullptr != log) && (Support::LOG_WARNING < log->GetLogLevel()))
    {
        log->LogInfo(ODBC_LOG_NAMESPACE, CLASS_NAME, "SetAttribute", "Setting ODBC version to: %u", version);
    }
    m_environment->GetDiagManager().SetODBCVersion(version);
    // Raised last, after the diagnostics manager has taken the version, so a failure there does
    // not open the other attributes.
    m_isODBCVersionSet = true;
}

// A forwarded change gets no shortcut: the sequence check, the type lookup and this store's own
// listeners all apply.
void EnvironmentAttributes::AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                             SQLINTEGER in_stringLength)
{
    SetAttribute(in_attribute, in_value, in_stringLength);
}

}  // namespace ODBC
}  // namespace Orlek
