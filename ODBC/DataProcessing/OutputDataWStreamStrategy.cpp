// Delivers a character value into another encoding through a stream converter, part by part.
#include "ODBC/DataProcessing/OutputDataWStreamStrategy.h"

#include "DSI/DSIDriverSingleton.h"
#include "ODBC/DataProcessing/OutputDataMultipartConverter.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/EncodingInfo.h"
#include "Support/IWStreamConverter.h"
#include "Support/IWStreamConverterFactory.h"
#include "Support/MessageKey.h"
#include "Support/Platform.h"
#include "Support/SqlCData.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

constexpr std::int64_t SCRATCH_SIZE = 1024;

}  // namespace

OutputDataWStreamStrategy::OutputDataWStreamStrategy(OutputDataMultipartConverter* in_converter,
                                                     OutputDataSourceAdaptor* in_source, std::int16_t in_cType,
                                                     Support::EncodingType in_target, bool in_calculateTotalLength)
    : OutputDataMultipartStrategy(in_converter, in_source, in_cType, in_calculateTotalLength),
      m_chunkSize(DSI::DSIDriverSingleton::m_maxRetrieveDataChunkSize),
      m_sourceEncoding(in_source->GetMetadata()->GetEncoding()),
      m_targetEncoding(in_target)
{
    const bool terminate = (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType);
    m_streamConverter.Attach(Support::Platform::s_platform->GetWStreamConverterFactory()->MakeNewWStreamConverter(
        m_sourceEncoding, m_targetEncoding, terminate));
}

OutputDataWStreamStrategy::~OutputDataWStreamStrategy() {}

void OutputDataWStreamStrategy::ChildReInitialize()
{
    m_streamConverter->ReInitialize();
}

bool OutputDataWStreamStrategy::FeedNextChunk(std::int64_t* io_indicatorPtr)
{
    Support::SqlData* chunk = m_source->GetData(m_sourceOffset, m_chunkSize);
    if (chunk->IsNull())
    {
        return TakeNullChunk(io_indicatorPtr);
    }
    m_sourceOffset += chunk->GetLength();
    m_streamConverter->SetSource(chunk->GetBuffer(), chunk->GetLength());
    return true;
}

bool OutputDataWStreamStrategy::ConvertWithoutTarget(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr)
{
    const bool isFirstLook = !m_streamConverter->HasTargetDataLeft() && (0 == m_sourceOffset);
    return AnswerWithoutTarget(isFirstLook ? m_source->GetData(0, m_chunkSize) : nullptr, io_lengthPtr,
                               io_indicatorPtr);
}

bool OutputDataWStreamStrategy::Convert(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr)
{
    const std::int64_t capacity = m_target->GetMetadata()->GetOctetLength();
    const std::int64_t unit = Support::EncodingInfo::GetNumBytesInCodeUnit(m_targetEncoding);
    if ((nullptr == m_target->GetBuffer()) || (capacity < unit))
    {
        return ConvertWithoutTarget(io_lengthPtr, io_indicatorPtr);
    }
    m_streamConverter->SetTarget(m_target->GetBuffer() + m_target->GetOffset(), capacity);
    StoreIfGiven(io_indicatorPtr, 0);
    for (;;)
    {
        if (m_streamConverter->HasTargetDataLeft())
        {
            const std::int64_t written = m_streamConverter->Convert(false);
            if (-1 == written)
            {
                continue;
            }
            if (!m_source->HasMoreData() && !m_streamConverter->HasTargetDataLeft())
            {
                m_hasMore = false;
                StoreIfGiven(io_lengthPtr, written);
                return false;
            }
            StoreIfGiven(io_lengthPtr, m_calculateTotalLength
                                           ? CalculateLengthToEnd(static_cast<std::int32_t>(written))
                                           : SQL_NO_TOTAL);
            return true;
        }
        if (!m_source->HasMoreData())
        {
            break;
        }
        if (!FeedNextChunk(io_indicatorPtr))
        {
            return false;
        }
    }
    StoreIfGiven(io_lengthPtr, m_streamConverter->Convert(true));
    m_hasMore = false;
    return false;
}

std::int64_t OutputDataWStreamStrategy::CalculateLengthToEnd(std::int32_t in_written)
{
    std::int64_t total = in_written;
    std::int64_t extra = 0;
    std::uint8_t scratch[SCRATCH_SIZE];
    while (extra < DSI::DSIDriverSingleton::m_maxExtraRetrieveDataChunkSize)
    {
        while (m_streamConverter->HasTargetDataLeft())
        {
            m_streamConverter->SetTarget(scratch, SCRATCH_SIZE);
            const std::int64_t n = m_streamConverter->Convert(false);
            if (-1 == n)
            {
                return total + m_streamConverter->Convert(true);
            }
            total += n;
        }
        if (!m_source->HasMoreData())
        {
            break;
        }
        Support::SqlData* chunk = m_source->GetData(m_sourceOffset + extra, m_chunkSize);
        if (chunk->IsNull())
        {
            ORLEK_TRACE(1, "DSII returned NULL data _after_ initial retrieval.");
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidSrcData")));
        }
        extra += chunk->GetLength();
        m_streamConverter->SetSource(chunk->GetBuffer(), chunk->GetLength());
    }
    return total;
}

}  // namespace ODBC
}  // namespace Orlek
