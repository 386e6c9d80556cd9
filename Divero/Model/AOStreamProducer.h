// The thread that reads the result stream response by response and queues its lines.
#pragma once

#include "ServiceClients/DiveroStreaming/DiveroStreamingClient.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/ErrorException.h"
#include "Support/Thread.h"

#include <atomic>
#include <string>

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace Divero
{
class AOCancelFlag;
class AOClient;
class AOStreamRowBuffer;
class AOStreamRowQueue;
struct AOExecutionContext;

// Once it runs, only this thread touches the context's token and end flag.
class AOStreamProducer : public Support::Thread
{
public:
    // in_hasHeaderRow: the query is select-like, so every response but the
    // first begins with a header line, which is dropped here.
    AOStreamProducer(AOClient& in_client, const AOCancelFlag& in_cancelFlag, AOExecutionContext& io_context,
                     AOStreamRowQueue& io_queue, Support::ILogger* in_log, bool in_hasHeaderRow);

    ~AOStreamProducer() override;

    // Rethrows, on the caller's thread, the error that ended the producer.
    void CheckExceptionAndThrow();

protected:
    void DoExecute() override;
    void DoStop() override;

private:
    bool ShouldStop() const;
    void StoreError(const Support::ErrorException& in_error);

    // One response: its lines queued, its token kept.
    void ProcessNextStream();
    // The body's metadata line, if it is the first, and its row lines; the token kept.
    void QueueLines();
    // Throws when the line is not the metadata.
    void QueueMetadata(const std::string& in_line);
    // The row lines between these offsets of the body, which ends right after them.
    void QueueRows(std::size_t in_begin, std::size_t in_end);
    // A buffer that is queued leaves io_buffer empty.
    void Queue(Support::AutoPtr<AOStreamRowBuffer>& io_buffer, std::size_t in_lines);

    AOClient& m_client;
    const AOCancelFlag& m_cancelFlag;
    AOExecutionContext& m_context;
    AOStreamRowQueue& m_queue;
    Support::ILogger* m_log;
    const bool m_hasHeaderRow;
    // The body of the response being read. Its block is handed to the next request to be written
    // into: a block the consumer gave back, so a result's responses share a few blocks rather than
    // each taking (and faulting in) its own.
    std::string m_body;
    bool m_hasSeenMetadata;
    std::atomic<bool> m_isStopRequested;
    Support::CriticalSection m_errorLock{Support::LockRank::STREAM_ERROR};
    Support::AutoPtr<Support::ErrorException> m_storedError;
    // Set once m_storedError is, so the fetching thread need not lock to find none.
    std::atomic<bool> m_hasStoredError;
};
}  // namespace Divero
}  // namespace Orlek
