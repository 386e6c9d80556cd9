// Prefetching of result pages on the double-buffer manager's producer thread.
#include "Divero/DataEngine/AOMultiBufferedResultSet.h"

#include "Divero/AOLogging.h"
#include "Divero/API/AOClient.h"
#include "Divero/API/AOExecutionContext.h"
#include "Divero/Core/DiveroSettings.h"
#include "Support/ILogger.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace Divero
{
namespace
{
const char* const LOG_CLASS = "AOMultiBufferedResultSet";

// Runs on the producer thread; FetchRows keeps every failure in the buffer, so nothing is thrown here.
std::int32_t AOFetchRequestCallback(void*, void* in_userData, void* io_buffer)
{
    return static_cast<AOFetchResultCallbackContext*>(in_userData)
                   ->FetchInto(*static_cast<AOResultSetBuffer*>(io_buffer))
               ? 1
               : 0;
}
}  // namespace

AOFetchResultCallbackContext::AOFetchResultCallbackContext(AOClient* in_client,
                                                           AOExecutionContext* in_context,
                                                           Support::ILogger* in_log)
    : m_client(in_client),
      m_context(in_context),
      m_log(in_log),
      m_filledCount(0),
      m_hasMorePages(false),
      m_hasFailed(false),
      m_isStopping(false)
{
}

bool AOFetchResultCallbackContext::FetchInto(AOResultSetBuffer& io_buffer)
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "AOFetchRequestCallback");
    if (m_hasFailed)
    {
        // A failed page is asked for again only when the reader wants it: fetching on
        // would repeat the failure's retries unasked, also while the result set closes.
        return false;
    }
    // Once the producer runs, only it touches the token and the end flag.
    m_client->FetchRows(*m_context, io_buffer, [this]() { return !m_isStopping.load(); });
    m_hasFailed = (nullptr != io_buffer.GetFetchError().Get());
    const bool hasMorePages = !m_context->m_noMorePages;
    std::uint64_t count = 0;
    {
        Support::CriticalSectionLock lock(m_lock);
        count = ++m_filledCount;
        m_hasMorePages = hasMorePages;
    }
    LogCount(count);
    return true;
}

void AOFetchResultCallbackContext::Start(bool in_hasMorePages)
{
    m_hasFailed = false;
    m_isStopping.store(false);
    Support::CriticalSectionLock lock(m_lock);
    m_filledCount = 0;
    m_hasMorePages = in_hasMorePages;
}

void AOFetchResultCallbackContext::Stop()
{
    m_isStopping.store(true);
}

void AOFetchResultCallbackContext::ConsumedOneBuffer()
{
    std::uint64_t count = 0;
    {
        Support::CriticalSectionLock lock(m_lock);
        count = (0 < m_filledCount) ? --m_filledCount : 0;
    }
    LogCount(count);
}

bool AOFetchResultCallbackContext::HasMoreBlocks()
{
    Support::CriticalSectionLock lock(m_lock);
    return m_hasMorePages || (0 < m_filledCount);
}

bool AOFetchResultCallbackContext::HasMorePages()
{
    Support::CriticalSectionLock lock(m_lock);
    return m_hasMorePages;
}

void AOFetchResultCallbackContext::LogCount(std::uint64_t in_count)
{
    ORLEK_TRACE(3, "Number of buffers available to consume %lu.", static_cast<unsigned long>(in_count));
    if ((nullptr != m_log) && (Support::LOG_INFO <= m_log->GetLogLevel()))
    {
        m_log->LogInfo(AO_LOG_NAMESPACE, LOG_CLASS, "AOFetchResultCallbackContext",
                       "Number of buffers available to consume %lu.", static_cast<unsigned long>(in_count));
    }
}

AOMultiBufferedResultSet::AOMultiBufferedResultSet(DSI::IStatement& in_statement, AOClient& in_client,
                                                   AOExecutionContext& io_context,
                                                   const DiveroSettings& in_settings,
                                                   Support::ILogger* in_log, bool in_hasRowCount,
                                                   bool in_hasHeaderRow)
    : AOResultSet(in_statement, in_client, io_context, in_settings, in_log, in_hasRowCount, in_hasHeaderRow),
      m_callbackContext(&in_client, &io_context, in_log),
      m_manager(nullptr)
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "AOMultiBufferedResultSet");
}

AOMultiBufferedResultSet::~AOMultiBufferedResultSet()
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "~AOMultiBufferedResultSet");
    CleanUpDoubleBufferManager();
}

void AOMultiBufferedResultSet::DoCloseCursor()
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "DoCloseCursor");
    AOResultSet::DoCloseCursor();
    CleanUpDoubleBufferManager();
}

bool AOMultiBufferedResultSet::HasMoreBlocks()
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "HasMoreBlocks");
    if (nullptr == m_manager)
    {
        return AOResultSet::HasMoreBlocks();
    }
    return m_callbackContext.HasMoreBlocks();
}

void AOMultiBufferedResultSet::RetrieveNextBlock()
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "RetrieveNextBlock");
    if (nullptr == m_manager)
    {
        StartProducer();
    }
    else if ((nullptr != m_currentBuffer) && m_callbackContext.HasMorePages())
    {
        DBMAllowBufferToBePopulated(m_manager, m_currentBuffer);
    }
    m_currentBuffer = static_cast<AOResultSetBuffer*>(DBMGetNextBuffer(m_manager));
    m_callbackContext.ConsumedOneBuffer();
    if ((nullptr != m_currentBuffer) && (nullptr != m_currentBuffer->GetFetchError().Get()))
    {
        // The producer fetches nothing after a failed page; the next fetch of the reader
        // starts one again from that page (the failure left the token as it was).
        CleanUpDoubleBufferManager();
    }
}

void AOMultiBufferedResultSet::StartProducer()
{
    m_manager = DBMCreate();
    // The pages read so far are used up: their buffers are the first to refill.
    DBMAllowBufferToBePopulated(m_manager, &m_pageBuffer);
    if (m_spareBuffers.empty())
    {
        for (std::uint32_t i = 0; i < m_settings.m_resultSetBuffers; ++i)
        {
            m_spareBuffers.TakeOwnership(new AOResultSetBuffer(m_log));
        }
    }
    for (AOResultSetBuffer* spare : m_spareBuffers)
    {
        DBMAllowBufferToBePopulated(m_manager, spare);
    }
    m_callbackContext.Start(!m_context.m_nextToken.empty());
    DBMSetRequestBufferCallback(m_manager, AOFetchRequestCallback);
    DBMSetUserData(m_manager, &m_callbackContext);
    DBMBegin(m_manager);
}

void AOMultiBufferedResultSet::CleanUpDoubleBufferManager()
{
    if (nullptr == m_manager)
    {
        return;
    }
    // A close never waits for a page nobody will read.
    m_callbackContext.Stop();
    DBMStop(m_manager);
    DBMJoin(m_manager);
    DBMDestroy(m_manager);
    m_manager = nullptr;
}
}  // namespace Divero
}  // namespace Orlek
