// A query's start request, read on a thread of its own while a cancel may need its answer.
#include "Divero/API/AOStartUnderWay.h"
#include "Support/Mutex.h"

#include "Support/CancelCheck.h"

#include <system_error>
#include <utility>

namespace Orlek
{
namespace Divero
{
namespace
{
// A start that the service refused started nothing; one without a whole answer (given up, cut off,
// stalled) may have.
bool IsRefusedByTheService(const AOStartUnderWay::Outcome& in_outcome)
{
    return 400 <= static_cast<int>(in_outcome.GetError().GetResponseCode());
}
}  // namespace

AOStartUnderWay::AOStartUnderWay(const Request& in_request, std::int32_t in_requestTimeoutSeconds)
    : m_request(in_request), m_requestTimeoutSeconds(in_requestTimeoutSeconds)
{
}

AOStartUnderWay::~AOStartUnderWay()
{
    Abandon();
    if (m_reader.joinable())
    {
        try
        {
            m_reader.join();
        }
        catch (const std::system_error&)
        {
            // Never the reader's own thread: it holds no reference to the object.
        }
    }
}

void AOStartUnderWay::Launch(const Send& in_send)
{
    try
    {
        m_reader = std::thread([this, in_send]() { Read(in_send); });
    }
    catch (...)
    {
        OnEnded(Outcome(), std::current_exception());
    }
}

void AOStartUnderWay::Read(const Send& in_send)
{
    Request request(m_request);
    request.SetContinueRequestHandler([this]() { return ShouldReadOn(); });
    request.SetPastTimeoutHandler([this]() { return ReadsPastTimeout(); });
    request.SetSendingHandler([this]() { OnSending(); });
    Outcome outcome;
    std::exception_ptr failure;
    try
    {
        outcome = in_send(request);
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    OnEnded(std::move(outcome), failure);
}

bool AOStartUnderWay::WaitUntilEnded(const std::function<bool()>& in_keepWaiting)
{
    Support::MutexLock guard(m_lock);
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
        const bool wasCancelled = m_isCancelled;
        m_changed.wait_for(guard, Support::CANCEL_CHECK_INTERVAL,
                           [this, wasCancelled]() { return m_isEnded || (m_isCancelled != wasCancelled); });
    }
    return true;
}

AOStartUnderWay::Outcome AOStartUnderWay::TakeOutcome()
{
    Support::MutexGuard guard(m_lock);
    if (m_failure)
    {
        std::rethrow_exception(m_failure);
    }
    return std::move(m_outcome);
}

void AOStartUnderWay::OnCancelled()
{
    {
        Support::MutexGuard guard(m_lock);
        if (m_isCancelled)
        {
            return;
        }
        m_isCancelled = true;
        m_isSentAtTheCancel = m_isSent;
        if (m_requestTimeoutSeconds > 0)
        {
            m_readUntil =
                std::chrono::steady_clock::now() + 2 * std::chrono::seconds(m_requestTimeoutSeconds);
        }
    }
    m_changed.notify_all();
}

void AOStartUnderWay::Abandon()
{
    Support::MutexGuard guard(m_lock);
    m_isAbandoned = true;
}

std::string AOStartUnderWay::GetQueryExecutionId()
{
    Support::MutexGuard guard(m_lock);
    return m_queryExecutionId;
}

bool AOStartUnderWay::WasSentAtTheCancel()
{
    Support::MutexGuard guard(m_lock);
    return m_isSentAtTheCancel;
}

bool AOStartUnderWay::MayHaveStartedUnseen()
{
    Support::MutexGuard guard(m_lock);
    return m_isSent && (!m_isEnded || m_isAnswerUnknown);
}

void AOStartUnderWay::OnSending()
{
    Support::MutexGuard guard(m_lock);
    m_isSent = true;
}

void AOStartUnderWay::OnEnded(Outcome in_outcome, std::exception_ptr in_failure)
{
    {
        Support::MutexGuard guard(m_lock);
        const bool isAnswered = !in_failure && in_outcome.IsSuccess();
        m_queryExecutionId = isAnswered ? in_outcome.GetResult().GetQueryExecutionId() : std::string();
        m_isAnswerUnknown = !isAnswered && (in_failure || !IsRefusedByTheService(in_outcome));
        m_outcome = std::move(in_outcome);
        m_failure = in_failure;
        m_isEnded = true;
    }
    m_changed.notify_all();
}

// Until the cancel, the starting call waits for the answer; after it, only a request that had left may
// have started a query, and the cancel wants its answer until its own bound.
bool AOStartUnderWay::ShouldReadOn()
{
    Support::MutexGuard guard(m_lock);
    if (m_isAbandoned)
    {
        return false;
    }
    if (!m_isCancelled)
    {
        return true;
    }
    return m_isSentAtTheCancel && (std::chrono::steady_clock::now() < m_readUntil);
}

// The request timeout would end the transfer and send the start again: after a cancel the answer of the
// one that left is worth more, and ShouldReadOn bounds the wait.
bool AOStartUnderWay::ReadsPastTimeout()
{
    Support::MutexGuard guard(m_lock);
    return m_isCancelled && m_isSentAtTheCancel && !m_isAbandoned;
}
}  // namespace Divero
}  // namespace Orlek
