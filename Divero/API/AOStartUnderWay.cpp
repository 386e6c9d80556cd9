// A query's start request while a cancel may need it.
#include "Divero/API/AOStartUnderWay.h"

#include "Support/CancelCheck.h"

namespace Orlek
{
namespace Divero
{
AOStartUnderWay::AOStartUnderWay(const Aws::Divero::Model::StartQueryExecutionRequest& in_request)
    : m_request(in_request)
{
}

void AOStartUnderWay::OnSending()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_isSent = true;
}

void AOStartUnderWay::OnEnded(const std::string& in_queryExecutionId, bool in_isAnswerUnknown)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queryExecutionId = in_queryExecutionId;
        m_isAnswerUnknown = in_isAnswerUnknown;
        m_isEnded = true;
    }
    m_ended.notify_all();
}

bool AOStartUnderWay::WaitUntilEnded(const std::function<bool()>& in_keepWaiting)
{
    std::unique_lock<std::mutex> guard(m_lock);
    while (!m_isEnded)
    {
        // The check runs without the lock: it may take locks of its own.
        guard.unlock();
        const bool keepWaiting = !in_keepWaiting || in_keepWaiting();
        guard.lock();
        if (!keepWaiting)
        {
            return m_isEnded;
        }
        m_ended.wait_for(guard, Support::CANCEL_CHECK_INTERVAL, [this]() { return m_isEnded; });
    }
    return true;
}

std::string AOStartUnderWay::GetQueryExecutionId()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queryExecutionId;
}

bool AOStartUnderWay::MayHaveStartedUnseen()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_isSent && (!m_isEnded || m_isAnswerUnknown);
}
}  // namespace Divero
}  // namespace Orlek
