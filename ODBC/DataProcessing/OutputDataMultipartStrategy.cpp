// The base of the strategies that deliver a character or binary value in parts.
#include "ODBC/DataProcessing/OutputDataMultipartStrategy.h"

#include "ODBC/DataProcessing/OutputDataMultipartConverter.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/MessageKey.h"
#include "Support/SqlCData.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace ODBC
{

bool OutputDataMultipartStrategy::TakeNullChunk(std::int64_t* io_indicatorPtr)
{
    if (0 != m_sourceOffset)
    {
        ORLEK_TRACE(1, "DSII returned NULL data _after_ initial retrieval.");
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidSrcData")));
    }
    m_target->SetNull(true);
    m_hasMore = false;
    m_converter->SetTargetNull(io_indicatorPtr);
    return false;
}

}  // namespace ODBC
}  // namespace Orlek
