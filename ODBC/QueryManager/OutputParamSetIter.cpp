// The output side of an execution: what a data source writes for each set, back into the application's
// buffers.
#include "ODBC/QueryManager/OutputParamSetIter.h"

#include "DSI/IConnection.h"
#include "ODBC/DataProcessing/OutputDataConverter.h"
#include "ODBC/DataProcessing/OutputDataMultipartConverter.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/DataParamSource.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlCData.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"
#include "Support/TypeConversionInfo.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

// Walks the parameter sets of an execution and copies the data source's output for each into the
// application's buffers. The constructor makes a source for each output or input/output parameter,
// and UpdateAPD pairs these with the application's descriptor records. Next first pushes the
// values of the set it stands on and only then moves, so a set's values arrive with the following
// call, and those of the last set with the call that answers false. Converters are made at a
// parameter's first push and reused for later sets.
OutputParamSetIter::OutputParamSetIter(DiagManager& io_diagManager, DSI::IConnection& in_connection,
                                       AppDescriptor* in_apd, ImplParamDescriptor& in_ipd,
                                       ParameterSetStatusSet& in_statuses, std::uint16_t in_numParams)
    : ParamSetIter(in_statuses, in_numParams),
      m_diagManager(io_diagManager),
      m_connection(in_connection),
      m_apd(nullptr),
      m_isPositioned(false)
{
    ORLEK_ASSERT(nullptr != in_apd);
    for (std::uint16_t parameter = 1; parameter <= in_numParams; ++parameter)
    {
        ImplParamDescriptorRecord& record = RecordOf(in_ipd, parameter);
        const std::int16_t direction = record.GetParameterType();
        if ((SQL_PARAM_INPUT_OUTPUT == direction) || (SQL_PARAM_OUTPUT == direction))
        {
            ExecuteParamSource* source = new ExecuteParamSource(&record, false, true);
            m_parameterSet.Add(source);
            m_outputs.push_back(source);
        }
    }
    UpdateAPD(in_apd);
}

OutputParamSetIter::~OutputParamSetIter() {}

// Drops the converters and bindings made for the previous descriptor; converters are made again at
// the next push. Null is accepted and leaves no bindings, but Next aborts until a descriptor is
// given.
void OutputParamSetIter::UpdateAPD(AppDescriptor* in_apd)
{
    const std::uint16_t numParams = m_parameterSet.GetTotalNumParams();
    m_outputConverters.clear();
    m_outputConverters.resize(numParams);
    m_isMultipartConverter.assign(numParams, 0);
    m_apd = in_apd;
    m_outputBindings.clear();
    if (nullptr == m_apd)
    {
        return;
    }
    for (ExecuteParamSource* source : m_outputs)
    {
        AppDescriptorRecord* record = m_apd->FindRecord(source->GetParameterNumber());
        // A parameter without a record in the descriptor gets no binding, so its output is never
        // pushed, only cleared.
        if (nullptr != record)
        {
            m_outputBindings.push_back(OutputBinding{source, record});
        }
    }
}

bool OutputParamSetIter::Next()
{
    if (nullptr == m_apd)
    {
        ::orlek_abort(__func__, "QueryManager/OutputParamSetIter", __LINE__, "Assertion Failed: %s",
                      "APD not set!");
    }
    // False on the first call, which has no set behind it and only moves to the first one.
    if (m_isPositioned)
    {
        // Read before any step, because StepToNextSet moves the index on and the error status must
        // go to the set that failed.
        const std::uint64_t dsiSet = m_parameterSet.GetParameterSetIndex();
        try
        {
            SetOffsetOnAPD(m_setIter.GetCurrentRow());
            PushOutput();
        }
        catch (...)
        {
            m_statuses.SetStatus(dsiSet, DSI::DSI_PARAM_SET_ERROR);
            // Steps past the failed set before rethrowing, so a caller that calls Next again goes
            // on with the following set and does not push the same one twice.
            StepToNextSet();
            throw;
        }
    }
    return StepToNextSet();
}

bool OutputParamSetIter::StepToNextSet()
{
    // Cleared only here, after the push, since PushValue still reads the sources.
    for (ExecuteParamSource* source : m_outputs)
    {
        source->ClearOutput();
    }
    // The two positions must move together: m_parameterSet gives the data source's set number for
    // statuses and diagnostics, m_setIter the row used to address the application's buffers.
    m_parameterSet.Next();
    m_isPositioned = m_setIter.Next();
    return m_isPositioned;
}

// Has to run before PushOutput for each set: PushValue takes the buffer, indicator and length
// addresses from these records, which otherwise still point at the previous set's row.
void OutputParamSetIter::SetOffsetOnAPD(std::uint64_t in_row)
{
    const std::uint64_t bindType = m_apd->GetHeader().GetBindType();
    for (const OutputBinding& binding : m_outputBindings)
    {
        binding.m_record->SetOffset(in_row, bindType, m_apd->GetBindOffsetInEffect());
    }
}

void OutputParamSetIter::PushOutput()
{
    const std::uint64_t dsiSet = m_parameterSet.GetParameterSetIndex();
    // Bindings stand in ascending parameter order. A throw from one leaves the later parameters of
    // this set unwritten, while the earlier ones already hold their output.
    for (const OutputBinding& binding : m_outputBindings)
    {
        PushValue(binding, dsiSet);
    }
}

void OutputParamSetIter::PushValue(const OutputBinding& in_binding, std::uint64_t in_dsiSet)
{
    ExecuteParamSource& source = *in_binding.m_source;
    AppDescriptorRecord& record = *in_binding.m_record;
    const std::uint16_t parameter = source.GetParameterNumber();
    Support::SqlCData& target = *record.GetData();
    std::int64_t* indicator = record.GetRowIndicator();
    std::int64_t* length = record.GetRowOctetLength();
    if (nullptr == target.GetBuffer())
    {
        // The indicator still holds what the application put there. Only SQL_NULL_DATA excuses a
        // missing buffer; any other value, or no indicator at all, is an error for this set and
        // parameter.
        if ((nullptr != indicator) && (SQL_NULL_DATA == *indicator))
        {
            return;
        }
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidStrOrBuffLen"),
                                            static_cast<std::int64_t>(in_dsiSet), parameter));
    }
    // Without an indicator an input/output parameter the data source did not
    // answer keeps the application's input value.
    if ((SQL_PARAM_INPUT_OUTPUT == source.GetIpdRecord()->GetParameterType()) && (nullptr == indicator) &&
        !source.WasSqlDataForOutputRequested())
    {
        return;
    }
    const std::int16_t cType = ResolveCType(source, record);
    // Parameter numbers start at 1, so parameter 3 uses slot 2.
    std::unique_ptr<OutputDataConverter>& slot = m_outputConverters[parameter - 1];
    if (!slot)
    {
        const bool isMultipart = OutputDataMultipartConverter::RequiresMultipartConverter(
            m_connection, source.GetSqlType(), cType);
        if (isMultipart)
        {
            slot.reset(OutputDataMultipartConverter::MakeNewOutputParameterMultipartConverter(
                           m_connection, &m_diagManager, parameter, source.GetSqlData())
                           .Detach());
        }
        else
        {
            slot.reset(OutputDataFixedWidthConverter::MakeNewOutputParameterFixedWidthConverter(
                           m_connection, &m_diagManager, parameter, source.GetSqlData())
                           .Detach());
        }
        // Remembered because the casts below rely on it: the slot knows only the base class. The
        // kind is chosen once and stands until UpdateAPD empties the slots.
        m_isMultipartConverter[parameter - 1] = isMultipart ? 1 : 0;
    }
    else
    {
        // A converter from an earlier set is kept and only given this set's data.
        slot->ResetSqlData(source.GetSqlData());
    }
    if (0 == m_isMultipartConverter[parameter - 1])
    {
        OutputDataFixedWidthConverter& converter = static_cast<OutputDataFixedWidthConverter&>(*slot);
        // The target is handed over for each set, before converting, since a new converter has not
        // been given one either.
        converter.UpdateTargetData(&target);
        converter.ConvertFixedWidthType(length, indicator, static_cast<std::int64_t>(in_dsiSet));
        return;
    }
    OutputDataMultipartConverter& converter = static_cast<OutputDataMultipartConverter&>(*slot);
    // Each set brings a new value, not the next part of the one converted before.
    converter.StartNewValue();
    // A strategy serves one C type, so it is made at the first value and again only if the type
    // differs from the last one.
    if ((nullptr == converter.GetStrategy()) || (converter.GetStrategy()->GetTargetType() != cType))
    {
        converter.InitializeStrategy(cType);
    }
    converter.GetStrategy()->SetTarget(&target);
    converter.SetRowNumber(static_cast<std::int64_t>(in_dsiSet));
    // True means the value did not fit whole; the warning names the set as its row and the
    // parameter as its column.
    if (converter.GetStrategy()->Convert(length, indicator))
    {
        const DiagManager::CellCoordinate cell = {static_cast<std::int64_t>(in_dsiSet), parameter};
        m_diagManager.PostTruncationWarnings(&cell, 1);
    }
}

// SQL_C_DEFAULT stands for the default C type of the parameter's SQL type.
std::int16_t OutputParamSetIter::ResolveCType(ExecuteParamSource& in_source,
                                              const AppDescriptorRecord& in_record) const
{
    const std::int16_t cType = in_record.GetData()->GetMetadata()->GetCType();
    if (SQL_C_DEFAULT != cType)
    {
        return cType;
    }
    // GetCDefaultType answers in the same type numbering as the metadata, so the result is
    // translated back into the ODBC number that the converters compare.
    return Support::TypeConversionInfo::GetSqlTypeForTDWType(
        m_connection.GetTypeConversionInfo()->GetCDefaultType(in_source.GetMetadata()->GetTDWType()));
}

}  // namespace ODBC
}  // namespace Orlek
