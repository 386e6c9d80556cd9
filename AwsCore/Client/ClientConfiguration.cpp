/*
 * Supplies the defaults a client starts from: HTTPS with certificate checks, no proxy host, and a
 * retry strategy and executor created anew for each configuration, shared only through copies of
 * it.
 */
#include "AwsCore/Client/ClientConfiguration.h"

#include <sys/utsname.h>

#include "AwsCore/Client/RetryStrategy.h"
#include "AwsCore/Utils/Threading/Executor.h"

namespace Aws
{
namespace Client
{
namespace
{
std::string DefaultUserAgent()
{
    std::string agent = "divero-awscore/1.0";
    struct utsname name;
    // If the system cannot be queried, the agent string is just the product part.
    if (uname(&name) == 0)
    {
        agent += std::string(" ") + name.sysname + "/" + name.release + " " + name.machine;
    }
    return agent;
}
}  // namespace

ClientConfiguration::ClientConfiguration()
    : userAgent(DefaultUserAgent()),
      scheme(Http::Scheme::HTTPS),
      region("us-east-1"),
      useDualStack(false),
      maxConnections(25),
      requestTimeoutMs(3000),
      connectTimeoutMs(1000),
      retryStrategy(std::make_shared<DefaultRetryStrategy>(10, 25)),
      proxyScheme(Http::Scheme::HTTP),
      proxyPort(0),
      executor(std::make_shared<Utils::Threading::DefaultExecutor>()),
      verifySSL(true)
{
}
}  // namespace Client
}  // namespace Aws
