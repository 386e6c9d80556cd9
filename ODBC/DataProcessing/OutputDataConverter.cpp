// The output converter base and the one-step converter of output parameters.
#include "ODBC/DataProcessing/OutputDataConverter.h"

#include "DSI/IConnection.h"
#include "ODBC/DataProcessing/OutputParamAdaptor.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/ConversionResult.h"
#include "Support/ConversionUtilities.h"
#include "Support/DiagState.h"
#include "Support/ISqlConverter.h"
#include "Support/MessageKey.h"
#include "Support/SqlCData.h"
#include "Support/SqlConverterFactory.h"
#include "Support/SqlData.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

// Converts a whole value into its bound target in one step, with a base that holds the connection,
// source, diagnostics and position, and a derived converter for output parameters.
// UpdateTargetData must run before ConvertFixedWidthType, because it supplies both the target and
// the SQL-to-C converter. The row number stored by each conversion is what SetTargetNull puts into
// its error.
OutputDataConverter::OutputDataConverter(DSI::IConnection& in_connection, OutputDataSourceAdaptor* in_source,
                                         DiagManager* in_diagMgr, std::uint16_t in_column)
    : m_connection(&in_connection), m_source(in_source), m_diagMgr(in_diagMgr), m_rowNumber(0), m_column(in_column)
{
}

OutputDataConverter::~OutputDataConverter() {}

// A NULL can be reported only through the indicator, so a missing one raises an error instead of
// leaving the application with an unmarked value.
void OutputDataConverter::SetTargetNull(std::int64_t* io_indicatorPtr)
{
    if (nullptr != io_indicatorPtr)
    {
        *io_indicatorPtr = SQL_NULL_DATA;
        return;
    }
    ORLEK_THROW(DataWarningOrError(true, Support::DIAG_INDICATOR_VAR_REQUIRED, MSG_KEY("NullIndPtrNotSupplied"),
                                   m_rowNumber, m_column));
}

OutputDataFixedWidthConverter::OutputDataFixedWidthConverter(DSI::IConnection& in_connection,
                                                             OutputDataSourceAdaptor* in_source,
                                                             DiagManager* in_diagMgr, std::uint16_t in_column)
    : OutputDataConverter(in_connection, in_source, in_diagMgr, in_column), m_target(nullptr), m_cType(0)
{
}

OutputDataFixedWidthConverter::~OutputDataFixedWidthConverter() {}

Support::AutoPtr<OutputDataFixedWidthConverter> OutputDataFixedWidthConverter::
    MakeNewOutputParameterFixedWidthConverter(DSI::IConnection& in_connection, DiagManager* in_diagMgr,
                                              std::uint16_t in_parameter, Support::SqlData* in_sqlData)
{
    // The parameter number also serves as the column number in diagnostics.
    return Support::AutoPtr<OutputDataFixedWidthConverter>(new OutputDataFixedWidthConverter(
        in_connection, new OutputParamAdaptor(in_sqlData, in_parameter), in_diagMgr, in_parameter));
}

void OutputDataFixedWidthConverter::UpdateTargetData(Support::SqlCData* in_target)
{
    m_target = in_target;
    // The target is replaced on each call, but the converter is rebuilt only for a new C type.
    // Moving from one SQL_C_LONG cell to another keeps it; changing to SQL_C_DOUBLE builds a new
    // one.
    if (!m_converter.IsNull() && (m_cType == in_target->GetMetadata()->GetCType()))
    {
        return;
    }
    Support::SqlData* source = m_source->GetCurrentData();
    m_converter = m_connection->GetSqlConverterFactory()->CreateNewSqlToCConverter(*source, *in_target, m_diagMgr);
    m_cType = in_target->GetMetadata()->GetCType();
}

void OutputDataFixedWidthConverter::ConvertFixedWidthType(std::int64_t* io_lengthPtr,
                                                          std::int64_t* io_indicatorPtr, std::int64_t in_row)
{
    m_rowNumber = in_row;
    // Set before each fetch, so that the state left by an earlier conversion does not carry over
    // to this one.
    m_source->SetHasMoreData(true);
    Support::SqlData* data = m_source->GetData(0, -1);
    Support::AutoPtr<Support::ConversionResult> result = m_converter->Convert(*data, *m_target);
    // Written before the NULL check below, so a buffer shared by length and indicator ends up
    // holding SQL_NULL_DATA for a NULL value.
    if (nullptr != io_lengthPtr)
    {
        *io_lengthPtr = m_target->GetConvertedLength();
    }
    // A null result carries nothing to report and is skipped.
    if (!result.IsNull())
    {
        Support::ConversionUtilities::CheckConversionResultUnsafe(m_diagMgr, result.Get(),
                                                                  static_cast<std::int16_t>(m_column), m_rowNumber);
    }
    if (m_target->IsNull())
    {
        SetTargetNull(io_indicatorPtr);
    }
}

}  // namespace ODBC
}  // namespace Orlek
