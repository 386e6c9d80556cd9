// A query's start request, read on a thread of its own: a cancel ends the starting call at once and still
// learns from the answer which query to stop.
#pragma once

#include "ServiceClients/Divero/DiveroClient.h"
#include "Support/Mutex.h"
#include "ServiceClients/Divero/Model/DiveroRequests.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Orlek
{
namespace Divero
{
// Shared by the starting call, which waits for the answer until a cancel, and that cancel's stop, which
// waits for it within its own bound. The reader thread never outlives the object.
class AOStartUnderWay
{
public:
    using Request = Aws::Divero::Model::StartQueryExecutionRequest;
    using Outcome = Aws::Divero::Model::StartQueryExecutionOutcome;
    using Send = std::function<Outcome(const Request&)>;

    // in_request as a repeat sends it: same token and members, no handlers. A cancel reads a start that
    // was sent on for twice in_requestTimeoutSeconds (without a bound when 0).
    AOStartUnderWay(const Request& in_request, std::int32_t in_requestTimeoutSeconds);
    // Gives the start up and waits for its reader, which sees that within the cancel-check interval.
    ~AOStartUnderWay();

    AOStartUnderWay(const AOStartUnderWay&) = delete;
    AOStartUnderWay& operator=(const AOStartUnderWay&) = delete;

    const Request& GetRequest() const { return m_request; }

    // Sends the request through in_send on a thread of its own. A thread that cannot be had ends the
    // start with that failure.
    void Launch(const Send& in_send);

    // Waits until the start ended, while in_keepWaiting answers true (an empty one waits as long as it
    // takes); whether it ended. A cancel wakes the wait at once.
    bool WaitUntilEnded(const std::function<bool()>& in_keepWaiting);
    // Once ended: its outcome; rethrows what the request threw.
    Outcome TakeOutcome();

    // A cancel, under the wrapper's lock: a start sent by now is read on past its request timeout, until
    // the cancel's bound; one not yet sent is given up.
    void OnCancelled();
    // The cancel has what it needs, or gives up: nobody waits for the answer any more.
    void Abandon();

    // The id the start's answer named; empty until then, and when it named none.
    std::string GetQueryExecutionId();
    // Whether the request had begun to leave when the cancel came.
    bool WasSentAtTheCancel();
    // Whether a query may have started that no answer named: the request was sent, and the start has not
    // ended or ended without an answer.
    bool MayHaveStartedUnseen();

private:
    void Read(const Send& in_send);
    void OnSending();
    void OnEnded(Outcome in_outcome, std::exception_ptr in_failure);
    // The request's continue and past-timeout handlers, asked on the reader thread.
    bool ShouldReadOn();
    bool ReadsPastTimeout();

    const Request m_request;
    const std::int32_t m_requestTimeoutSeconds;
    Support::Mutex m_lock{Support::LockRank::START_UNDER_WAY};
    Support::MutexCondition m_changed;
    bool m_isSent = false;
    bool m_isCancelled = false;
    bool m_isSentAtTheCancel = false;
    // Past it, a cancelled start is read no more.
    std::chrono::steady_clock::time_point m_readUntil = std::chrono::steady_clock::time_point::max();
    bool m_isAbandoned = false;
    bool m_isEnded = false;
    bool m_isAnswerUnknown = false;
    std::string m_queryExecutionId;
    Outcome m_outcome;
    std::exception_ptr m_failure;
    // Assigned by Launch on the starting thread, which holds the object meanwhile; joined by the destructor.
    std::thread m_reader;
};
}  // namespace Divero
}  // namespace Orlek
