// The connection settings that starting, polling and paging a query read.
#pragma once

#include <cstdint>
#include <string>

namespace Orlek
{
namespace Divero
{
// Filled from the connection's settings; the poll values are already normalised.
struct AOQuerySettings
{
    std::string m_schema = "default";
    std::string m_outputLocation;
    // 0 NOT_SET, 1 SSE_S3, 2 SSE_KMS, 3 CSE_KMS.
    std::int32_t m_encryptionOption = 0;
    std::string m_kmsKey;
    std::string m_workGroup;
    std::uint32_t m_minPollIntervalMs = 5;
    std::uint32_t m_maxPollIntervalMs = 1800000;
    std::uint32_t m_pollIntervalMultiplier = 2;
    std::int32_t m_rowsToFetchPerBlock = 10000;
    // Authentication failures are 28000 only while the connection is being made.
    bool m_isConnected = false;
};
}  // namespace Divero
}  // namespace Orlek
