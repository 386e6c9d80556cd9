// Rows of the result stream: the producer queues the lines of each response, this side parses them into cells as they are read.
#include "Divero/DataEngine/AOStreamingResultSet.h"

#include "Divero/AOLogging.h"
#include "Divero/API/AOClient.h"
#include "Divero/API/AOExecutionContext.h"
#include "Divero/Core/DiveroSettings.h"
#include "Support/ILogger.h"

namespace Orlek
{
namespace Divero
{
namespace
{
const char* const LOG_CLASS = "AOStreamingResultSet";

#define AO_STREAMED_ENTRANCE(function) AO_LOG_ENTRANCE(m_log, LOG_CLASS, function)
}  // namespace

AOStreamingResultSet::AOStreamingResultSet(DSI::IStatement& in_statement, AOClient& in_client,
                                           const AOCancelFlag& in_cancelFlag, AOExecutionContext& io_context,
                                           const DiveroSettings& in_settings, Support::ILogger* in_log,
                                           bool in_hasRowCount, bool in_hasHeaderRow)
    : AOBaseResultSet(in_statement, in_client, in_settings, in_log, in_hasRowCount, in_hasHeaderRow),
      m_context(io_context),
      m_queue(in_settings.m_streamQueueSize),
      m_producer(in_client, in_cancelFlag, io_context, m_queue, in_log, in_hasHeaderRow),
      m_isFirstRowCheckPending(true),
      m_hasEnded(false),
      m_isProducerStopped(false)
{
    AO_STREAMED_ENTRANCE("AOStreamingResultSet");
    m_producer.Start();
    try
    {
        // A first response without metadata ends at once instead of waiting for lines that cannot come.
        if (Dequeue() && m_currentBuffer->HasMetadata())
        {
            m_context.m_resultSetMetadata = m_currentBuffer->GetMetadata();
            InitializeColumns(m_context.m_resultSetMetadata.GetColumnInfo());
        }
        ResetCells();
        if (HasHeaderRow())
        {
            Dequeue();
        }
    }
    catch (...)
    {
        StopProducer();
        throw;
    }
}

AOStreamingResultSet::~AOStreamingResultSet()
{
    AO_STREAMED_ENTRANCE("~AOStreamingResultSet");
    StopProducer();
}

void AOStreamingResultSet::DoCloseCursor()
{
    AO_STREAMED_ENTRANCE("DoCloseCursor");
    StopProducer();
}

void AOStreamingResultSet::StopProducer()
{
    if (m_isProducerStopped)
    {
        return;
    }
    m_isProducerStopped = true;
    m_producer.Stop();
    m_producer.Join();
    m_queue.Drain();
}

bool AOStreamingResultSet::Dequeue()
{
    AO_STREAMED_ENTRANCE("Dequeue");
    m_client.CheckCancelFlag(m_context);
    if (m_hasEnded || m_isProducerStopped)
    {
        // Every fetch after a failure fails the same way.
        m_producer.CheckExceptionAndThrow();
        return false;
    }
    // The next line of the buffer being read, or the first of the next one. A buffer read to its
    // end is given back before the next one is waited for, so the producer can fill its block
    // meanwhile; no cell points into it any more.
    while (m_currentBuffer.IsNull() || !m_currentBuffer->NextLine())
    {
        ResetCells();
        m_queue.GiveBack(m_currentBuffer.Detach());
        m_currentBuffer.Attach(m_queue.Take());
        m_hasEnded = m_currentBuffer->IsEndMarker();
        if (m_hasEnded || m_currentBuffer->HasMetadata())
        {
            break;
        }
    }
    m_client.CheckCancelFlag(m_context);
    if (m_hasEnded)
    {
        // The producer stores its error before it queues the end marker, and the lines it
        // received before the error come ahead of the marker: they are all read first.
        m_producer.CheckExceptionAndThrow();
    }
    return !m_hasEnded;
}

bool AOStreamingResultSet::MoveToNextRow()
{
    AO_STREAMED_ENTRANCE("MoveToNextRow");
    if (!Dequeue())
    {
        return false;
    }
    m_currentBuffer->GetResultRow(m_currentValues);
    if (m_isFirstRowCheckPending)
    {
        CheckResultSetBlock();
        m_isFirstRowCheckPending = false;
    }
    return ParseCurrRow(m_currentValues.data(), m_currentValues.size());
}

void AOStreamingResultSet::CheckResultSetBlock()
{
    AO_STREAMED_ENTRANCE("CheckResultSetBlock");
    if (!m_currentValues.empty())
    {
        CheckRowWidth(m_currentValues.size());
    }
}
}  // namespace Divero
}  // namespace Orlek
