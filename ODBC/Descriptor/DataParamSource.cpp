// Parameter sources that carry a value: the ones an execution reads and writes, and one pushed chunk.
#include "ODBC/Descriptor/DataParamSource.h"

#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "Support/ComponentId.h"
#include "Support/MessageKey.h"
#include "Support/SqlDataFactory.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Holds a parameter's value in a cell built from the parameter record's metadata, and hands that
// cell out for reading or writing as the parameter's direction allows. The description is frozen
// meanwhile, so its setters throw through the helper below, while custom fields can still be read
// from the record. During an execution, flags for direction and pushed value decide whether input
// can be read, and a request for the output cell is remembered for the caller to check. A pushed
// chunk can be read but not written, and refuses reading while marked as a default.
[[noreturn]] void ThrowDuringPushOrExecution()
{
    ORLEK_THROW(DSI::BadStateException(Support::ODBC_ERROR, MSG_KEY("CannotSetParmSrcAttrDuringPushData")));
}

[[noreturn]] void ThrowCannotReadDefault()
{
    ORLEK_THROW(DSI::NoDataInputParamException(Support::ODBC_ERROR, MSG_KEY("CannotReadFromDefaultParam")));
}

}  // namespace

// The cell's type comes from m_ipdRecord, which the base class sets, so the base has to be
// constructed before m_sqlData.
DataParamSource::DataParamSource(ImplParamDescriptorRecord* in_record, bool in_isCopy)
    : ImplParamSource(in_record, in_isCopy),
      m_sqlData(in_record->GetConnection().GetSqlDataFactory()->CreateNewSqlData(m_ipdRecord->GetMetadata())),
      m_isInputDefaultValue(false)
{
}

void DataParamSource::SetCaseSensitive(bool)
{
    ThrowDuringPushOrExecution();
}

void DataParamSource::SetIntervalPrecision(std::int32_t)
{
    ThrowDuringPushOrExecution();
}

void DataParamSource::SetLength(std::uint32_t)
{
    ThrowDuringPushOrExecution();
}

void DataParamSource::SetName(const Support::orlek_wstring&)
{
    ThrowDuringPushOrExecution();
}

void DataParamSource::SetParameterType(DSI::DSIParameterType)
{
    ThrowDuringPushOrExecution();
}

void DataParamSource::SetPrecision(std::int16_t)
{
    ThrowDuringPushOrExecution();
}

void DataParamSource::SetScale(std::int16_t)
{
    ThrowDuringPushOrExecution();
}

void DataParamSource::SetEncoding(Support::EncodingType)
{
    ThrowDuringPushOrExecution();
}

void DataParamSource::SetNullable(DSI::DSINullable)
{
    ThrowDuringPushOrExecution();
}

void DataParamSource::SetSQLType(std::int16_t)
{
    ThrowDuringPushOrExecution();
}

void DataParamSource::SetUnnamed(bool)
{
    ThrowDuringPushOrExecution();
}

void DataParamSource::SetUnsigned(bool)
{
    ThrowDuringPushOrExecution();
}

const Support::AttributeData* DataParamSource::GetCustomField(std::int16_t in_fieldId) const
{
    return m_ipdRecord->GetCustomField(in_fieldId);
}

void DataParamSource::SetCustomField(std::int16_t, Support::AttributeData* in_value) const
{
    // Takes hold of the value before throwing, so that a refused value is released as the
    // exception unwinds.
    Support::AutoPtr<Support::AttributeData> value(in_value);
    throw DSI::BadStateException(Support::ODBC_ERROR, MSG_KEY("CannotSetParmSrcAttrDuringExecution"));
}

ExecuteParamSource::ExecuteParamSource(ImplParamDescriptorRecord* in_record, bool in_isInput, bool in_isCopy)
    : DataParamSource(in_record, in_isCopy),
      m_isInput(in_isInput),
      m_isPushedValue(false),
      m_sqlDataForOutputRequested(false)
{
    m_sqlData->SetNull(true);
    // An input/output parameter keeps its flag for the output side of the same execution.
    if (!((SQL_PARAM_INPUT_OUTPUT == in_record->GetParameterType()) && in_isInput))
    {
        // Reached at once for a plain input or output parameter; for an input/output one, the
        // source made with in_isInput false gets here.
        in_record->SetBindingChanged(false);
    }
}

// Direction is tested first, so an output source reports that reason even if it is also marked as
// pushed.
void ExecuteParamSource::CheckReadable()
{
    if (!m_isInput)
    {
        ORLEK_THROW(DSI::ReadFromOutputParamException(Support::ODBC_ERROR,
                                                      MSG_KEY("CannotReadFromOutputParam"), -1, -1));
    }
    if (m_isPushedValue)
    {
        ORLEK_THROW(
            DSI::NoDataInputParamException(Support::ODBC_ERROR, MSG_KEY("CannotReadFromPushedParam")));
    }
}

const void* ExecuteParamSource::GetInputData(std::uint32_t& out_length)
{
    CheckReadable();
    // NULL gives a null pointer and leaves out_length as it was, so callers must test the pointer
    // before using the length.
    if (m_sqlData->IsNull())
    {
        return nullptr;
    }
    out_length = m_sqlData->GetLength();
    return m_sqlData->GetBuffer();
}

Support::SqlData* ExecuteParamSource::GetInputSqlData()
{
    CheckReadable();
    return m_sqlData.Get();
}

Support::SqlData* ExecuteParamSource::GetSqlDataForOutput()
{
    if (!m_isInput)
    {
        // Lasts until ClearOutput resets it, so that one set's request does not count for the
        // next.
        m_sqlDataForOutputRequested = true;
        return m_sqlData.Get();
    }
    // Both cases refuse the write; the default is tested first to give the more exact reason.
    if (m_isInputDefaultValue)
    {
        ORLEK_THROW(
            DSI::WriteToDefaultParamException(Support::ODBC_ERROR, MSG_KEY("WriteToDefaultParam"), -1, -1));
    }
    ORLEK_THROW(DSI::WriteToInputParamException(Support::ODBC_ERROR, MSG_KEY("WriteToInputParam"), -1, -1));
}

PushParamSource::PushParamSource(ImplParamDescriptorRecord* in_record) : DataParamSource(in_record, false)
{
    // Unlike ExecuteParamSource, this clears the flag whatever the parameter's type.
    in_record->SetBindingChanged(false);
}

Support::SqlData* PushParamSource::GetSqlDataForOutput()
{
    ThrowDuringPushOrExecution();
}

bool PushParamSource::IsPushedValue()
{
    ORLEK_THROW(DSI::BadStateException(Support::ODBC_ERROR, MSG_KEY("PushValueStatusUnknown")));
}

const void* PushParamSource::GetInputData(std::uint32_t& out_length)
{
    if (m_isInputDefaultValue)
    {
        ThrowCannotReadDefault();
    }
    // As in ExecuteParamSource, NULL leaves out_length unset.
    if (m_sqlData->IsNull())
    {
        return nullptr;
    }
    out_length = m_sqlData->GetLength();
    return m_sqlData->GetBuffer();
}

Support::SqlData* PushParamSource::GetInputSqlData()
{
    if (m_isInputDefaultValue)
    {
        ThrowCannotReadDefault();
    }
    return m_sqlData.Get();
}

}  // namespace ODBC
}  // namespace Orlek
