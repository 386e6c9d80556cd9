// The parameter-set iterators an execution hands the data source: input values in, output values out.
#include "ODBC/QueryManager/ParamSetIters.h"

#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/DataParamSource.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/QueryManager/ParamValueConverter.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/ISqlConverter.h"
#include "Support/IWStreamConverterFactory.h"
#include "Support/MessageKey.h"
#include "Support/Platform.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"
#include "Support/TypeConversionInfo.h"

#include <sqlext.h>

#include <algorithm>

namespace Orlek
{
namespace ODBC
{

// Walks the parameter sets of one execution and fills each set's input sources before the data
// source reads them. The constructor builds a source for each parameter that carries input; every
// Next then finds a row to send, advances the set index and pulls that row's values. A value is
// marked as pushed, NULL or default, or it is converted: text for a character column goes through
// a stream converter here, other values through ParamValueConverter. The set owns the sources and
// the iterator borrows them; sources and converters are reused from row to row.
ParameterSet::ParameterSet(std::uint16_t in_totalNumParams) : m_totalNumParams(in_totalNumParams), m_index(0)
{
}

ParameterSet::~ParameterSet() {}

void ParameterSet::GetParamSources(std::vector<DSI::IParameterSource*>& out_sources)
{
    // The caller gets borrowed pointers in the order of Add; they are valid only as long as this
    // set, which owns the sources.
    out_sources.clear();
    for (std::unique_ptr<DataParamSource>& source : m_sources)
    {
        out_sources.push_back(source.get());
    }
}

void ParameterSet::Add(DataParamSource* in_source)
{
    m_sources.emplace_back(in_source);
}

ParamSetIter::ParamSetIter(ParameterSetStatusSet& in_statuses, std::uint16_t in_numParams)
    : m_statuses(in_statuses), m_setIter(in_statuses), m_parameterSet(in_numParams)
{
}

ImplParamDescriptorRecord& ParamSetIter::RecordOf(ImplParamDescriptor& in_ipd, std::uint16_t in_parameter)
{
    ImplParamDescriptorRecord* record = in_ipd.FindRecord(in_parameter);
    if (nullptr == record)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("DescRecNotFound")));
    }
    return *record;
}

bool ParamSetIter::Next()
{
    // The set index moves only when a row is found, so it counts the sets handed out, from 1, and
    // not the rows. If the second of three rows is ignored, the third row is set 2.
    if (!m_setIter.Next())
    {
        return false;
    }
    m_parameterSet.Next();
    return true;
}

InputParamSetIter::InputParamSetIter(Statement& io_statement, std::uint16_t in_numParams,
                                     ParameterSetStatusSet& in_statuses,
                                     const std::set<std::pair<std::uint64_t, std::uint16_t>>& in_pushed)
    : ParamSetIter(in_statuses, in_numParams), m_statement(io_statement), m_pushed(in_pushed)
{
    ImplParamDescriptor& ipd = *io_statement.GetIPD();
    // Output-only parameters get no source here, so a position in m_inputs is not a parameter
    // number: with parameter 1 output and parameter 2 input, m_inputs[0] is parameter 2.
    for (std::uint16_t parameter = 1; parameter <= in_numParams; ++parameter)
    {
        const std::int16_t direction = RecordOf(ipd, parameter).GetParameterType();
        if ((SQL_PARAM_INPUT == direction) || (SQL_PARAM_INPUT_OUTPUT == direction))
        {
            ExecuteParamSource* source = ipd.MakeNewExecuteParamSource(parameter, true);
            m_parameterSet.Add(source);
            m_inputs.push_back(source);
        }
    }
    // The converter slots run parallel to m_inputs, so they are sized once it is complete. Each
    // slot stays empty until a row needs it.
    m_wStreamConverters.resize(m_inputs.size());
    m_converters.resize(m_inputs.size());
}

InputParamSetIter::~InputParamSetIter() {}

bool InputParamSetIter::Next()
{
    if (!ParamSetIter::Next())
    {
        return false;
    }
    PullInput(m_setIter.GetCurrentRow());
    return true;
}

void InputParamSetIter::PullInput(std::uint64_t in_row)
{
    AppDescriptor& apd = *m_statement.GetAPD();
    const std::uint64_t dsiSet = m_parameterSet.GetParameterSetIndex();
    for (std::size_t index = 0; index < m_inputs.size(); ++index)
    {
        ExecuteParamSource& source = *m_inputs[index];
        const std::uint16_t parameter = source.GetParameterNumber();
        // The sources still carry the marks of the previous row. Without this reset, a NULL in one
        // row would leave the next row's text marked as NULL.
        source.GetSqlData()->SetNull(false);
        source.SetInputDefaultValue(false);
        source.SetPushedValue(false);
        AppDescriptorRecord& record = *apd.FindRecord(parameter);
        // The record must be moved to this row first, because the data, indicator and length calls
        // below take no row.
        record.SetOffset(in_row, apd.GetHeader().GetBindType(), apd.GetBindOffsetInEffect());
        // Pushed values are keyed by set index, which differs from the row once a row has been
        // ignored. The test precedes the buffer checks, so a pushed value needs no bound buffer.
        if (m_pushed.end() != m_pushed.find(std::make_pair(dsiSet, parameter)))
        {
            source.SetPushedValue(true);
            continue;
        }
        Support::SqlCData& cell = *record.GetData();
        const std::int64_t* indicator = record.GetRowIndicator();
        const std::int64_t* length = record.GetRowOctetLength();
        const std::uint8_t* data =
            (nullptr == cell.GetBuffer()) ? nullptr : cell.GetBuffer() + cell.GetOffset();
        // A missing buffer passes only with SQL_NULL_DATA in the indicator, so data is not null
        // once the NULL branch below is behind.
        if ((nullptr == data) && ((nullptr == indicator) || (SQL_NULL_DATA != *indicator)))
        {
            ORLEK_THROW(Support::ErrorException(Support::DIAG_COUNT_FIELD_INCORRECT, Support::ODBC_ERROR,
                                                MSG_KEY("DescRecNotSeq")));
        }
        if ((nullptr != indicator) && (SQL_NULL_DATA == *indicator))
        {
            source.GetSqlData()->SetNull(true);
            continue;
        }
        if ((nullptr != indicator) && (SQL_DEFAULT_PARAM == *indicator))
        {
            source.SetInputDefaultValue(true);
            continue;
        }
        std::int16_t cType = cell.GetMetadata()->GetCType();
        const Support::SqlTypeMetadata& sqlMetadata = *source.GetMetadata();
        DSI::IConnection& connection = m_statement.GetParentConnection()->GetDSIConnection();
        if (SQL_C_DEFAULT == cType)
        {
            cType = Support::TypeConversionInfo::GetSqlTypeForTDWType(
                connection.GetTypeConversionInfo()->GetCDefaultType(sqlMetadata.GetTDWType()));
        }
        const bool isTextC = (SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType);
        // The text path needs character types at both ends. A string for an integer column, or an
        // integer for a character column, takes the general C-to-SQL conversion.
        if (!isTextC || !sqlMetadata.IsAnyCharacterType())
        {
            ParamValueConverter::ConvertInputParamValue(
                length, indicator, &cell, static_cast<std::int64_t>(in_row), parameter, &source,
                &m_statement.GetDiagManager(), *connection.GetSqlConverterFactory(), m_converters[index],
                *connection.GetTypeConversionInfo(), m_statement.GetParentConnection()->GetAppCharEncoding());
            continue;
        }
        PullText(source, m_wStreamConverters[index], data, length, cType, in_row);
    }
}

void InputParamSetIter::PullText(ExecuteParamSource& io_source,
                                 std::unique_ptr<Support::IWStreamConverter>& io_converter,
                                 const std::uint8_t* in_data, const std::int64_t* in_length,
                                 std::int16_t in_cType, std::uint64_t in_row)
{
    const std::uint16_t parameter = io_source.GetParameterNumber();
    const Support::EncodingType source = (SQL_C_CHAR == in_cType)
                                             ? m_statement.GetParentConnection()->GetAppCharEncoding()
                                             : Support::orlek_wstring::s_driverManagerEncoding;
    const Support::EncodingType target = io_source.GetEncoding();
    std::int64_t bytes =
        ParamValueConverter::GetLengthOfSourceData(in_data, in_length, static_cast<std::int64_t>(in_row), parameter);
    if (SQL_NTS == bytes)
    {
        bytes = Support::EncodingInfo::GetNullTerminatedStringLength(in_data, source);
    }
    std::uint64_t limit = io_source.GetLength();
    // A declared length of 0 sets no limit, so the number of source code units stands in: a string
    // never has more characters than code units.
    if (0 == limit)
    {
        limit = static_cast<std::uint64_t>(bytes) / Support::EncodingInfo::GetNumBytesInCodeUnit(source);
    }
    // The smaller bound wins. With a limit of 10 and 4 bytes per target code point the cap is 40
    // bytes, however long the source is; a short source is bounded by its own converted size.
    const std::uint64_t size =
        std::min<std::uint64_t>(Support::EncodingInfo::GetMaxBytesAfterConversion(bytes, source, target),
                                limit * Support::EncodingInfo::GetMaxBytesInCodePoint(target));
    Support::SqlData& value = *io_source.GetSqlData();
    value.SetLength(static_cast<std::uint32_t>(size));
    std::unique_ptr<Support::IWStreamConverter>& converter = io_converter;
    if (!converter)
    {
        converter.reset(Support::Platform::s_platform->GetWStreamConverterFactory()->MakeNewWStreamConverter(
            source, target, false));
    }
    else
    {
        // A reused converter is reset before it gets the new row's buffers, so that no state
        // carries over from the previous value.
        converter->ReInitialize();
    }
    converter->SetSource(in_data, bytes);
    converter->SetTarget(value.GetBuffer(), static_cast<std::int64_t>(size));
    const std::int64_t converted = converter->Convert(true);
    if (converted < 0)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidConvResult")));
    }
    value.SetLength(static_cast<std::uint32_t>(converted));
    // Output that did not fit raises a truncation error, so a shortened value is not passed on as
    // if it were complete.
    if (converter->HasTargetDataLeft())
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_STR_RIGHT_TRUNC, Support::SUPPORT_ERROR,
                                            MSG_KEY("StrRightTruncErr"), static_cast<std::int64_t>(in_row),
                                            parameter));
    }
}

}  // namespace ODBC
}  // namespace Orlek
