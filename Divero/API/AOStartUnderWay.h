// A query's start request while a cancel may need it: whether it may have reached the service, and what
// its answer named.
#pragma once

#include "ServiceClients/Divero/Model/DiveroRequests.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace Orlek
{
namespace Divero
{
// Shared by the starting thread, which reports, and a cancel's stop, which reads once the start has ended.
class AOStartUnderWay
{
public:
    // The request as a repeat sends it: same token and members, no wait handler of the starting call.
    explicit AOStartUnderWay(const Aws::Divero::Model::StartQueryExecutionRequest& in_request);

    AOStartUnderWay(const AOStartUnderWay&) = delete;
    AOStartUnderWay& operator=(const AOStartUnderWay&) = delete;

    const Aws::Divero::Model::StartQueryExecutionRequest& GetRequest() const { return m_request; }

    // The starting thread: an attempt began to send the request.
    void OnSending();
    // The starting thread: the start ended. The id its answer named, or empty; in_isAnswerUnknown when it
    // got no answer at all (given up, cut off), so that a query may have started unseen.
    void OnEnded(const std::string& in_queryExecutionId, bool in_isAnswerUnknown);

    // Waits until the start ended, while in_keepWaiting answers true (an empty one waits as long as it
    // takes); whether it ended.
    bool WaitUntilEnded(const std::function<bool()>& in_keepWaiting);

    // The id the start's answer named; empty until then, and when it named none.
    std::string GetQueryExecutionId();
    // Whether a query may have started that no answer named: the request was sent, and the start has not
    // ended or ended without an answer.
    bool MayHaveStartedUnseen();

private:
    const Aws::Divero::Model::StartQueryExecutionRequest m_request;
    std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_isSent = false;
    bool m_isEnded = false;
    bool m_isAnswerUnknown = false;
    std::string m_queryExecutionId;
};
}  // namespace Divero
}  // namespace Orlek
