// The paged result set with prefetching: a producer thread fetches the following pages into spare buffers.
#pragma once

#include "Divero/DataEngine/AOResultSet.h"
#include "DriverSupport/Core/DoubleBufferManager.h"
#include "Support/AutoVector.h"
#include "Support/CriticalSection.h"

#include <atomic>
#include <cstdint>

namespace Orlek
{
namespace Divero
{
// What the producer's fill callback works with, and what it tells the reader:
// pages fetched and not yet taken, and whether the service has more pages.
// Both change together under one lock, so the reader never misses the last page.
class AOFetchResultCallbackContext
{
public:
    AOFetchResultCallbackContext(AOClient* in_client, AOExecutionContext* in_context,
                                 Support::ILogger* in_log);

    // The producer's fetch of one page into the buffer; false, without a
    // request, once a fetch has failed: the pages after a failed one are not
    // fetched until the reader starts a producer again.
    bool FetchInto(AOResultSetBuffer& io_buffer);

    // Before a producer starts: whether the pages read so far left more
    // pages. Forgets the counts and a failure of an earlier producer.
    void Start(bool in_hasMorePages);

    // The producer is being stopped: a request it waits on is given up.
    void Stop();

    void ConsumedOneBuffer();

    // Delivered pages still to be taken, or more pages at the service.
    bool HasMoreBlocks();

    // Whether a fetch may still bring rows, so a consumed buffer is worth refilling.
    bool HasMorePages();

private:
    void LogCount(std::uint64_t in_count);

    AOClient* m_client;
    AOExecutionContext* m_context;
    Support::ILogger* m_log;
    Support::CriticalSection m_lock{Support::LockRank::RESULT_BUFFERS};
    std::uint64_t m_filledCount;
    bool m_hasMorePages;
    // Touched by the producer thread only, between Start and the end of the producer.
    bool m_hasFailed;
    std::atomic<bool> m_isStopping;
};

class AOMultiBufferedResultSet : public AOResultSet
{
public:
    AOMultiBufferedResultSet(DSI::IStatement& in_statement, AOClient& in_client,
                             AOExecutionContext& io_context, const DiveroSettings& in_settings,
                             Support::ILogger* in_log, bool in_hasRowCount, bool in_hasHeaderRow);

    // Stops and joins the producer before any buffer is freed.
    ~AOMultiBufferedResultSet() override;

protected:
    void DoCloseCursor() override;
    bool HasMoreBlocks() override;
    void RetrieveNextBlock() override;

private:
    void StartProducer();
    void CleanUpDoubleBufferManager();

    Support::AutoVector<AOResultSetBuffer> m_spareBuffers;
    AOFetchResultCallbackContext m_callbackContext;
    DBMHandle m_manager;
};
}  // namespace Divero
}  // namespace Orlek
