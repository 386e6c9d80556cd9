// Reads each stream response: metadata first, its row lines queued as they stand in the body, the token at the end.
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

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Orlek
{
namespace Divero
{
namespace
{
const char* const LOG_CLASS = "AOStreamProducer";

// The line feeds in a response's rows, sixteen bytes at a time where SSE2 is there.
std::size_t CountLineFeeds(const char* in_begin, const char* in_end)
{
    std::size_t count = 0;
    const char* at = in_begin;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (in_end - at >= 16)
    {
        // A byte lane counts up to 255 blocks before the lanes are summed.
        const std::size_t blocks = std::min<std::size_t>(255, static_cast<std::size_t>(in_end - at) / 16);
        const char* const blocksEnd = at + 16 * blocks;
        __m128i lanes = zero;
        for (; at != blocksEnd; at += 16)
        {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, feed));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; at != in_end; ++at)
    {
        count += ('\n' == *at) ? 1 : 0;
    }
    return count;
}

// Where the text after the last line feed between these starts: in_begin when there is none.
const char* AfterLastLineFeed(const char* in_begin, const char* in_end)
{
    const char* at = in_end;
    while ((in_begin != at) && ('\n' != at[-1]))
    {
        --at;
    }
    return at;
}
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
    if (ShouldStop())
    {
        AO_PRODUCER_LOG_DEBUG("ProcessNextStream", "Shutting down stream read.");
        m_context.m_noMorePages = true;
        m_queue.PutEndMarker();
        return;
    }
    QueueLines();
    if (m_context.m_nextToken.empty())
    {
        m_context.m_noMorePages = true;
        m_queue.PutEndMarker();
    }
}

void AOStreamProducer::QueueLines()
{
    const char* const begin = m_body.data();
    const char* const end = begin + m_body.size();
    // Whole lines end at the last line feed; anything after it is a line the body ended inside.
    const char* const wholeEnd = AfterLastLineFeed(begin, end);
    const bool isCut = (end != wholeEnd);
    const char* next = begin;
    if ((begin != wholeEnd) && (!m_hasSeenMetadata || m_hasHeaderRow))
    {
        const char* const feed =
            static_cast<const char*>(std::memchr(next, '\n', static_cast<std::size_t>(wholeEnd - next)));
        // A first response of one line has no metadata and no rows: the result ends. A later
        // response's header line is dropped.
        if (!m_hasSeenMetadata && (isCut || (end != feed + 1)))
        {
            QueueMetadata(std::string(next, feed));
        }
        next = feed + 1;
    }
    const char* rowsEnd = wholeEnd;
    if (!isCut && (next != end))
    {
        // The last line: a row that ends the result, or the next token.
        const char* const lastLine = AfterLastLineFeed(next, end - 1);
        if (!IsStreamRowLine(lastLine, static_cast<std::size_t>(end - 1 - lastLine)))
        {
            m_context.m_nextToken.assign(lastLine, end - 1);
            AO_PRODUCER_LOG_DEBUG("ProcessNextStream",
                                  "Failed to deserialize last Row, treat it as next page token. [Token: %s]",
                                  m_context.m_nextToken.c_str());
            rowsEnd = lastLine;
        }
    }
    QueueRows(static_cast<std::size_t>(next - begin), static_cast<std::size_t>(rowsEnd - begin));
    if (isCut)
    {
        // The body ended inside a line: the rest of the result cannot be trusted. A body read whole
        // from memory has neither failed nor gone bad; it is at its end.
        ThrowAOError(Support::DIAG_GENERAL_ERROR, MSG_KEY("AOStreamStateError"),
                     {FromUtf8(m_context.m_queryExecutionId), "0", "0", "1"});
    }
}

void AOStreamProducer::QueueMetadata(const std::string& in_line)
{
    Support::AutoPtr<AOStreamRowBuffer> metadata(new AOStreamRowBuffer());
    if (!metadata->SetMetadataFromLine(in_line))
    {
        m_client.ThrowDiveroClientError(AO_NO_ERROR_TYPE, -1, "",
                                        "The first line of the result stream is not its metadata.", &m_context);
    }
    m_hasSeenMetadata = true;
    Queue(metadata, 0);
}

void AOStreamProducer::QueueRows(std::size_t in_begin, std::size_t in_end)
{
    const std::size_t lines = CountLineFeeds(m_body.data() + in_begin, m_body.data() + in_end);
    if (0 == lines)
    {
        return;
    }
    // The rows are queued in the body's own block. Only once it is queued does the next response
    // take a block the consumer gave back, so no block waits idle beside the one being queued.
    Support::AutoPtr<AOStreamRowBuffer> rows(new AOStreamRowBuffer());
    rows->GetText().swap(m_body);
    rows->GetText().resize(in_end);
    rows->SkipTo(in_begin);
    Queue(rows, lines);
    m_queue.ReuseBlock(m_body);
}

void AOStreamProducer::Queue(Support::AutoPtr<AOStreamRowBuffer>& io_buffer, std::size_t in_lines)
{
    if (m_queue.Put(io_buffer.Get(), in_lines))
    {
        io_buffer.Detach();
    }
}
}  // namespace Divero
}  // namespace Orlek
