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
    static_cast<AOFetchResultCallbackContext*>(in_userData)
        ->FetchInto(*static_cast<AOResultSetBuffer*>(io_buffer));
    return 1;
}
}  // namespace

AOFetchResultCallbackContext::AOFetchResultCallbackContext(AOClient* in_client,
                                                           AOExecutionContext* in_context,
                                                           Support::ILogger* in_log)
    : m_client(in_client), m_context(in_context), m_log(in_log), m_filledCount(0), m_hasMorePages(false)
{
}

void AOFetchResultCallbackContext::FetchInto(AOResultSetBuffer& io_buffer)
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "AOFetchRequestCallback");
    // Once the producer runs, only it touches the token and the end flag.
    m_client->FetchRows(*m_context, io_buffer);
    const bool hasMorePages = !m_context->m_noMorePages;
    std::uint64_t count = 0;
    {
        Support::CriticalSectionLock lock(m_lock);
        count = ++m_filledCount;
        m_hasMorePages = hasMorePages;
    }
    LogCount(count);
}

void AOFetchResultCallbackContext::PublishMorePages(bool in_hasMorePages)
{
    Support::CriticalSectionLock lock(m_lock);
    m_hasMorePages = in_hasMorePages;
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
}

void AOMultiBufferedResultSet::StartProducer()
{
    m_manager = DBMCreate();
    // The first page has been read: its buffer is the first to refill.
    DBMAllowBufferToBePopulated(m_manager, &m_pageBuffer);
    for (std::uint32_t i = 0; i < m_settings.m_resultSetBuffers; ++i)
    {
        DBMAllowBufferToBePopulated(m_manager, m_spareBuffers.TakeOwnership(new AOResultSetBuffer(m_log)));
    }
    m_callbackContext.PublishMorePages(!m_context.m_nextToken.empty());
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
    DBMStop(m_manager);
    DBMJoin(m_manager);
    DBMDestroy(m_manager);
    m_manager = nullptr;
}
}  // namespace Divero
}  // namespace Orlek
