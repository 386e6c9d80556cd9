#include "AwsCore/Client/RetryStrategy.h"

namespace Aws
{
namespace Client
{
namespace
{
// No single wait is longer than this, whatever the retry count and scale factor.
constexpr long s_maximumDelayMs = 5L * 60L * 1000L;
}  // namespace

bool DefaultRetryStrategy::ShouldRetry(const AWSError<CoreErrors>& in_error, long in_attemptedRetries) const
{
    // Keys that ran out on the way are renewed by the time the request is signed again, so one resend
    // settles it; a session token that is simply expired (static keys) must fail at once, not after
    // the back-off of a throttled request.
    if (CoreErrors::SESSION_TOKEN_EXPIRED == in_error.GetErrorType())
    {
        return (0 == in_attemptedRetries) && (0 < m_maxRetries);
    }
    return in_attemptedRetries < m_maxRetries && in_error.ShouldRetry();
}

long DefaultRetryStrategy::CalculateDelayBeforeNextRetry(const AWSError<CoreErrors>&,
                                                         long in_attemptedRetries) const
{
    if (in_attemptedRetries <= 0 || m_scaleFactor <= 0)
    {
        return 0;
    }
    if (in_attemptedRetries >= 30)
    {
        return s_maximumDelayMs;
    }
    const long long delay = (1LL << in_attemptedRetries) * static_cast<long long>(m_scaleFactor);
    return delay > s_maximumDelayMs ? s_maximumDelayMs : static_cast<long>(delay);
}
}  // namespace Client
}  // namespace Aws
