// The base of the strategies that deliver a character or binary value in parts.
#include "ODBC/DataProcessing/OutputDataMultipartStrategy.h"

#include "ODBC/DataProcessing/OutputDataMultipartConverter.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/MessageKey.h"
#include "Support/SqlCData.h"
#include "Support/SqlData.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

// Handles the answers that need no data copied: a NULL value, and a call whose buffer has no room.
// NULL is accepted only while m_sourceOffset is 0, so strategies must call TakeNullChunk before
// they add a chunk's length to the offset.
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

bool OutputDataMultipartStrategy::AnswerWithoutTarget(Support::SqlData* in_chunk, std::int64_t* io_lengthPtr,
                                                      std::int64_t* io_indicatorPtr)
{
    if (nullptr != in_chunk)
    {
        if (in_chunk->IsNull())
        {
            return TakeNullChunk(io_indicatorPtr);
        }
        // Bytes in the chunk count as more data even when the source has finished, since none of
        // them were delivered.
        m_hasMore = (in_chunk->GetLength() > 0) || m_source->HasMoreData();
    }
    StoreIfGiven(io_indicatorPtr, 0);
    // The full length is unknown here, so a value with data reports SQL_NO_TOTAL and an empty one
    // 0.
    StoreIfGiven(io_lengthPtr, m_hasMore ? SQL_NO_TOTAL : 0);
    return m_hasMore;
}

}  // namespace ODBC
}  // namespace Orlek
