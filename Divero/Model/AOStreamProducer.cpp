// Reads each stream response line by line: metadata first, rows queued as they stand, the token at the end.
#include "Divero/Model/AOStreamProducer.h"

#include "AwsCore/Http/ResponseBody.h"

#include "Divero/AOErrors.h"
#include "Divero/AOLogging.h"
#include "Divero/AOTextConversion.h"
#include "Divero/API/AOClient.h"
#include "Divero/API/AOClientErrors.h"
#include "Divero/API/AOExecutionContext.h"
#include "Divero/DataEngine/AOCancelFlag.h"
#include "Divero/Model/AOStreamRowBuffer.h"
#include "Divero/Model/AOStreamRowQueue.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <cstring>

namespace Orlek
{
namespace Divero
{
namespace
{
const char* const LOG_CLASS = "AOStreamProducer";
}  // namespace

#define AO_PRODUCER_LOG_DEBUG(function, ...) AO_LOG_DEBUG(m_log, LOG_CLASS, function, __VA_ARGS__)

AOStreamProducer::AOStreamProducer(AOClient& in_client, const AOCancelFlag& in_cancelFlag,
                                   AOExecutionContext& io_context, AOStreamRowQueue& io_queue,
                                   Support::ILogger* in_log, bool in_hasHeaderRow)
    : m_client(in_client),
      m_cancelFlag(in_cancelFlag),
      m_context(io_context),
      m_queue(io_queue),
      m_log(in_log),
      m_hasHeaderRow(in_hasHeaderRow),
      m_hasSeenMetadata(false),
      m_isStopRequested(false),
      m_hasStoredError(false)
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "AOStreamProducer");
}

AOStreamProducer::~AOStreamProducer()
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "~AOStreamProducer");
}

void AOStreamProducer::CheckExceptionAndThrow()
{
    // Asked twice for every row: the lock is taken only once there is an error to copy.
    if (!m_hasStoredError.load())
    {
        return;
    }
    Support::CriticalSectionLock lock(m_errorLock);
    if (nullptr != m_storedError.Get())
    {
        ORLEK_THROW(Support::ErrorException(*m_storedError));
    }
}

void AOStreamProducer::DoExecute()
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "DoExecute");
    try
    {
        // The first response is asked for even when the context says the pages ended.
        bool isFirstPass = true;
        while (isFirstPass || !m_context.m_noMorePages)
        {
            isFirstPass = false;
            if (ShouldStop())
            {
                m_queue.PutEndMarker();
                break;
            }
            ProcessNextStream();
        }
    }
    catch (const Support::ErrorException& e)
    {
        StoreError(e);
        m_queue.PutEndMarker();
    }
    catch (...)
    {
        StoreError(MakeAOError(Support::DIAG_GENERAL_ERROR, MSG_KEY("AOUnknownFetchError")));
        m_queue.PutEndMarker();
    }
    // No response follows: the block is not kept while the result stays open.
    std::string().swap(m_body);
}

void AOStreamProducer::DoStop()
{
    m_isStopRequested.store(true);
    m_queue.Close();
}

bool AOStreamProducer::ShouldStop() const
{
    return m_isStopRequested.load() || m_cancelFlag.IsSet();
}

void AOStreamProducer::StoreError(const Support::ErrorException& in_error)
{
    Support::CriticalSectionLock lock(m_errorLock);
    m_storedError.Attach(new Support::ErrorException(in_error));
    m_hasStoredError.store(true);
}

void AOStreamProducer::ProcessNextStream()
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "ProcessNextStream");
    Aws::DiveroStreaming::Model::GetQueryResultsStreamOutcome outcome;
    // A close or a cancel ends the wait for the response at once.
    m_client.FetchStreamResults(
        m_context, outcome, [this]() { return !ShouldStop(); },
        [this]() { return new Aws::Http::ResponseBodyStream(std::move(m_body)); });
    m_body = Aws::Http::TakeResponseBody(outcome.GetResult().GetPayload());
    const char* next = m_body.data();
    const char* const end = next + m_body.size();
    bool isHeader = m_hasHeaderRow;
    // Each line is copied straight into a queue buffer, reused from the lines the consumer gave back.
    Support::AutoPtr<AOStreamRowBuffer> line;
    for (;;)
    {
        if (line.IsNull())
        {
            line.Attach(m_queue.NewLine());
        }
        if (!ReadLine(next, end, line->GetLine()))
        {
            break;
        }
        if (ShouldStop())
        {
            AO_PRODUCER_LOG_DEBUG("ProcessNextStream", "Shutting down stream read.");
            m_context.m_noMorePages = true;
            m_queue.PutEndMarker();
            return;
        }
        if (end == next)
        {
            HandleLastLine(line, isHeader);
            break;
        }
        HandleLine(line, isHeader);
        isHeader = false;
    }
    // The consumer sees this response's lines before the next request is waited for.
    m_queue.Flush();
    if (m_context.m_nextToken.empty())
    {
        m_context.m_noMorePages = true;
        m_queue.PutEndMarker();
    }
}

bool AOStreamProducer::ReadLine(const char*& io_next, const char* in_end, std::string& out_line)
{
    if (in_end == io_next)
    {
        return false;
    }
    const char* const feed =
        static_cast<const char*>(std::memchr(io_next, '\n', static_cast<std::size_t>(in_end - io_next)));
    if (nullptr == feed)
    {
        // The body ended inside a line: the rest of the result cannot be trusted. A body read whole
        // from memory has neither failed nor gone bad; it is at its end.
        ThrowAOError(Support::DIAG_GENERAL_ERROR, MSG_KEY("AOStreamStateError"),
                     {FromUtf8(m_context.m_queryExecutionId), "0", "0", "1"});
    }
    out_line.assign(io_next, feed);
    io_next = feed + 1;
    return true;
}

void AOStreamProducer::HandleLastLine(Support::AutoPtr<AOStreamRowBuffer>& io_line, bool in_isHeader)
{
    // A first response of one line has no metadata and no rows: the result ends.
    if (in_isHeader || !m_hasSeenMetadata)
    {
        return;
    }
    const std::string& text = io_line->GetLine();
    if (IsStreamRowLine(text))
    {
        Queue(io_line);
        return;
    }
    AO_PRODUCER_LOG_DEBUG("ProcessNextStream",
                          "Failed to deserialize last Row, treat it as next page token. [Token: %s]",
                          text.c_str());
    m_context.m_nextToken = text;
}

void AOStreamProducer::HandleLine(Support::AutoPtr<AOStreamRowBuffer>& io_line, bool in_isHeader)
{
    if (!m_hasSeenMetadata)
    {
        Support::AutoPtr<AOStreamRowBuffer> metadata(new AOStreamRowBuffer());
        if (!metadata->SetMetadataFromLine(io_line->GetLine()))
        {
            m_client.ThrowDiveroClientError(AO_NO_ERROR_TYPE, -1, "",
                                            "The first line of the result stream is not its metadata.",
                                            &m_context);
        }
        m_hasSeenMetadata = true;
        Queue(metadata);
        return;
    }
    if (!in_isHeader)
    {
        Queue(io_line);
    }
}

void AOStreamProducer::Queue(Support::AutoPtr<AOStreamRowBuffer>& io_line)
{
    if (m_queue.Put(io_line.Get()))
    {
        io_line.Detach();
    }
}
}  // namespace Divero
}  // namespace Orlek
