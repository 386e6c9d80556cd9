#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AwsCore/Http/HttpTypes.h"

namespace Aws
{
namespace Utils
{
namespace Threading
{
class Executor;
}  // namespace Threading
}  // namespace Utils

namespace Client
{
class RetryStrategy;

struct ClientConfiguration
{
    ClientConfiguration();

    std::string userAgent;
    Http::Scheme scheme;
    std::string region;
    bool useDualStack;
    unsigned maxConnections;
    // The longest time without any byte moving before a request is given up (not a limit on the transfer).
    long requestTimeoutMs;
    long connectTimeoutMs;
    std::shared_ptr<RetryStrategy> retryStrategy;
    std::string endpointOverride;
    Http::Scheme proxyScheme;
    std::string proxyHost;
    unsigned proxyPort;
    std::string proxyUserName;
    std::string proxyPassword;
    std::shared_ptr<Utils::Threading::Executor> executor;
    bool verifySSL;
    std::string caFile;
};
}  // namespace Client
}  // namespace Aws
