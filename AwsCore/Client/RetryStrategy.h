#pragma once

#include "AwsCore/Client/AWSError.h"
#include "AwsCore/Client/CoreErrors.h"

namespace Aws
{
namespace Client
{
class RetryStrategy
{
public:
    virtual ~RetryStrategy() = default;
    // Whether to send again after a failure, given how many retries were already made.
    virtual bool ShouldRetry(const AWSError<CoreErrors>& in_error, long in_attemptedRetries) const = 0;
    // Milliseconds to wait before the next attempt.
    virtual long CalculateDelayBeforeNextRetry(const AWSError<CoreErrors>& in_error,
                                               long in_attemptedRetries) const = 0;
};

// Retries errors marked retryable up to a limit, waiting 0 ms before the first retry and then
// 2^n times the scale factor before retry n.
class DefaultRetryStrategy : public RetryStrategy
{
public:
    explicit DefaultRetryStrategy(long in_maxRetries = 10, long in_scaleFactor = 25)
        : m_maxRetries(in_maxRetries), m_scaleFactor(in_scaleFactor)
    {
    }

    bool ShouldRetry(const AWSError<CoreErrors>& in_error, long in_attemptedRetries) const override;
    long CalculateDelayBeforeNextRetry(const AWSError<CoreErrors>& in_error,
                                       long in_attemptedRetries) const override;

    long GetMaxRetries() const { return m_maxRetries; }
    long GetScaleFactor() const { return m_scaleFactor; }

private:
    long m_maxRetries;
    long m_scaleFactor;
};
}  // namespace Client
}  // namespace Aws
