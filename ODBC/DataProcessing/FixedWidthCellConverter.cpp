// Converts a whole result cell into an application's cell in one step.
#include "ODBC/DataProcessing/FixedWidthCellConverter.h"

#include "DSI/IColumn.h"
#include "DSI/IConnection.h"
#include "DSI/IResult.h"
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
#include "Support/SqlDataFactory.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

FixedWidthCellConverter::FixedWidthCellConverter(DSI::IConnection& in_connection, DSI::IResult* in_result,
                                                 DiagManager* in_listener, std::uint16_t in_column)
    : m_result(in_result),
      m_target(nullptr),
      m_listener(in_listener),
      m_column(static_cast<std::uint16_t>(in_column - 1)),
      m_cType(0),
      m_bufferLength(-1),
      m_connection(&in_connection)
{
    Support::SqlTypeMetadata* metadata = in_result->GetSelectColumns()->GetColumn(m_column)->GetMetadata();
    m_sqlData.Attach(in_connection.GetSqlDataFactory()->CreateNewSqlData(metadata));
}

FixedWidthCellConverter::~FixedWidthCellConverter() {}

void FixedWidthCellConverter::Renew(Support::SqlCData* in_target)
{
    m_target = in_target;
    m_converter = m_connection->GetSqlConverterFactory()->CreateNewSqlToCConverter(*m_sqlData, *in_target, m_listener);
    m_cType = in_target->GetMetadata()->GetCType();
    m_bufferLength = in_target->GetMetadata()->GetBufferLength();
}

void FixedWidthCellConverter::ConvertFixedWidthType(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr,
                                                    std::int64_t in_row)
{
    m_sqlData->SetNull(false);
    m_result->RetrieveData(m_column, m_sqlData.Get(), 0, -1);
    Support::AutoPtr<Support::ConversionResult> result = m_converter->Convert(*m_sqlData, *m_target);
    if (nullptr != io_lengthPtr)
    {
        *io_lengthPtr = m_target->GetConvertedLength();
    }
    if (!result.IsNull())
    {
        Support::ConversionUtilities::CheckConversionResultUnsafe(
            m_listener, result.Get(), static_cast<std::int16_t>(m_column + 1), in_row);
    }
    // Every bound cell of every row comes here: a value that is not NULL, bound with one pointer for its
    // length and its indicator, passes two compares and writes nothing more.
    if (m_target->IsNull() || (io_indicatorPtr != io_lengthPtr))
    {
        SetIndicator(io_indicatorPtr, in_row);
    }
}

void FixedWidthCellConverter::SetIndicator(std::int64_t* io_indicatorPtr, std::int64_t in_row)
{
    if (m_target->IsNull())
    {
        if (nullptr == io_indicatorPtr)
        {
            ORLEK_THROW(DataWarningOrError(true, Support::DIAG_INDICATOR_VAR_REQUIRED,
                                           MSG_KEY("NullIndPtrNotSupplied"), in_row, m_column + 1));
        }
        *io_indicatorPtr = SQL_NULL_DATA;
    }
    else if (nullptr != io_indicatorPtr)
    {
        // An indicator of its own still holds the previous row's value, which may be SQL_NULL_DATA.
        *io_indicatorPtr = 0;
    }
}

}  // namespace ODBC
}  // namespace Orlek
