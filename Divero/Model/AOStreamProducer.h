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
    // Reads the line at io_next and moves io_next past its line feed; false when the body ended
    // right after the previous line feed.
    bool ReadLine(const char*& io_next, const char* in_end, std::string& out_line);
    // The last line of a response: a row that ends the result, or the next token.
    // A line that is queued leaves io_line empty; one that is not stays for the next line.
    void HandleLastLine(Support::AutoPtr<AOStreamRowBuffer>& io_line, bool in_isHeader);
    void HandleLine(Support::AutoPtr<AOStreamRowBuffer>& io_line, bool in_isHeader);
    void Queue(Support::AutoPtr<AOStreamRowBuffer>& io_line);

    AOClient& m_client;
    const AOCancelFlag& m_cancelFlag;
    AOExecutionContext& m_context;
    AOStreamRowQueue& m_queue;
    Support::ILogger* m_log;
    const bool m_hasHeaderRow;
    // The body of the response being read. Its block is handed to the next request to be written
    // into, so a result's responses share one block rather than each taking (and faulting in) its own.
    std::string m_body;
    bool m_hasSeenMetadata;
    std::atomic<bool> m_isStopRequested;
    Support::CriticalSection m_errorLock;
    Support::AutoPtr<Support::ErrorException> m_storedError;
    // Set once m_storedError is, so the fetching thread need not lock to find none.
    std::atomic<bool> m_hasStoredError;
};
}  // namespace Divero
}  // namespace Orlek
