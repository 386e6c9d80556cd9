#pragma once

#include <chrono>
#include "Support/Mutex.h"
#include <cstdint>
#include <mutex>

#include "AwsCore/Auth/AWSCredentials.h"
#include "AwsCore/Utils/DateTime.h"

namespace Aws
{
namespace Auth
{
// Where a client's credentials come from; asked before each request is signed.
class AWSCredentialsProvider
{
public:
    AWSCredentialsProvider() : m_lastLoadedMs(0) {}
    virtual ~AWSCredentialsProvider() = default;

    // Credentials to sign with; empty credentials leave a request unsigned.
    virtual AWSCredentials GetAWSCredentials() = 0;

protected:
    // True when more than in_reloadFrequencyMs have passed since the last Reload.
    virtual bool IsTimeToRefresh(int64_t in_reloadFrequencyMs)
    {
        return Utils::DateTime::Now().Millis() - m_lastLoadedMs > in_reloadFrequencyMs;
    }
    // Marks the credentials as loaded now; a provider's own Reload fetches them and then calls this one.
    virtual void Reload() { m_lastLoadedMs = Utils::DateTime::Now().Millis(); }

    int64_t m_lastLoadedMs;
    Orlek::Support::RecursiveMutex m_reloadLock{Orlek::Support::LockRank::CREDENTIALS_RELOAD};
};
}  // namespace Auth
}  // namespace Aws
