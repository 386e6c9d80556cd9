// The streamed result set: rows taken line by line from the stream producer's queue on the fetching thread.
#pragma once

#include "Divero/DataEngine/AOBaseResultSet.h"
#include "Divero/Model/AOStreamProducer.h"
#include "Divero/Model/AOStreamRowBuffer.h"
#include "Divero/Model/AOStreamRowQueue.h"
#include "Support/AutoPtr.h"

#include <vector>

namespace Orlek
{
namespace Divero
{
class AOCancelFlag;
struct AOExecutionContext;

class AOStreamingResultSet : public AOBaseResultSet
{
public:
    // Starts the producer and takes the metadata line (and, for a select-like
    // query, the header line); an error of the first response is thrown here.
    AOStreamingResultSet(DSI::IStatement& in_statement, AOClient& in_client,
                         const AOCancelFlag& in_cancelFlag, AOExecutionContext& io_context,
                         const DiveroSettings& in_settings, Support::ILogger* in_log, bool in_hasRowCount,
                         bool in_hasHeaderRow);

    // Stops and joins the producer first.
    ~AOStreamingResultSet() override;

protected:
    void DoCloseCursor() override;
    bool MoveToNextRow() override;
    void CheckResultSetBlock() override;

private:
    // Makes the next line current; false once the end marker has been taken.
    bool Dequeue();
    void StopProducer();

    AOExecutionContext& m_context;
    AOStreamRowQueue m_queue;
    Support::AutoPtr<AOStreamRowBuffer> m_currentBuffer;
    std::vector<AOCell> m_currentValues;
    AOStreamProducer m_producer;
    bool m_isFirstRowCheckPending;
    bool m_hasEnded;
    bool m_isProducerStopped;
};
}  // namespace Divero
}  // namespace Orlek
