// The result-set and output-parameter sources of the output converters.
#include "ODBC/DataProcessing/OutputParamAdaptor.h"
#include "ODBC/DataProcessing/ResultSetAdaptor.h"

#include "DSI/IColumn.h"
#include "DSI/IResult.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/MessageKey.h"
#include "Support/SqlData.h"
#include "Support/SqlDataFactory.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace ODBC
{

namespace
{

// Supplies values to the converters from two kinds of source. A result set is read chunk by chunk
// into a cell the adaptor owns, while an output parameter hands over its existing cell whole, once
// per value. Columns are numbered from 1 outside and from 0 in the result, so column 1 is looked
// up at index 0.
Support::SqlTypeMetadata* ColumnMetadata(DSI::IResult* in_result, std::uint16_t in_column)
{
    return in_result->GetSelectColumns()->GetColumn(static_cast<std::uint16_t>(in_column - 1))->GetMetadata();
}

}  // namespace

ResultSetAdaptor::ResultSetAdaptor(Support::SqlDataFactory& in_factory, DSI::IResult* in_result,
                                   std::uint16_t in_column)
    : OutputDataSourceAdaptor(nullptr, ColumnMetadata(in_result, in_column), in_column),
      m_result(in_result),
      m_dsiColumn(static_cast<std::uint16_t>(in_column - 1))
{
    // The base has already stored the column's metadata, which determines the kind of cell
    // created; until this point its cell pointer is null.
    m_ownedData.Attach(in_factory.CreateNewSqlData(m_metadata));
    m_sqlData = m_ownedData.Get();
}

ResultSetAdaptor::~ResultSetAdaptor() {}

Support::SqlData* ResultSetAdaptor::GetData(std::int64_t in_offset, std::int64_t in_maxSize)
{
    // The cell is reused for every chunk, so a NULL mark from an earlier value must be cleared
    // first.
    m_sqlData->SetNull(false);
    m_hasMoreData = m_result->RetrieveData(m_dsiColumn, m_sqlData, in_offset, in_maxSize);
    return m_sqlData;
}

void ResultSetAdaptor::ResetSqlData(Support::SqlData*)
{
    ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidSrcData")));
}

OutputParamAdaptor::OutputParamAdaptor(Support::SqlData* in_sqlData, std::uint16_t in_parameter)
    : OutputDataSourceAdaptor(in_sqlData, in_sqlData->GetMetadata(), in_parameter)
{
}

// Offset and size are ignored, so callers must cope with more bytes than they asked for. A second
// read throws until SetHasMoreData(true) allows it again.
Support::SqlData* OutputParamAdaptor::GetData(std::int64_t, std::int64_t)
{
    if (!m_hasMoreData)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("NoMoreDataToGet")));
    }
    m_hasMoreData = false;
    return m_sqlData;
}

}  // namespace ODBC
}  // namespace Orlek
