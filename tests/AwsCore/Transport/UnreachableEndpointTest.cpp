// An endpoint that takes no connection is given up within the connect timeout, retries included;
// failures the endpoint answers keep every retry of the strategy.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/Client/RetryStrategy.h"
#include "AwsCore/Client/UnansweredSpellBudget.h"
#include "AwsCore/peers/PeerProcess.h"
#include "AwsCore/peers/TestClient.h"

using namespace Aws;
using AwsCoreTest::TestJsonClient;
using AwsCoreTest::TestJsonRequest;
using Budget = Client::UnansweredSpellBudget;
using std::chrono::milliseconds;

namespace
{
struct Timed
{
    Client::JsonOutcome outcome;
    long elapsedMs;
};

Timed SendTo(int in_port, long in_connectTimeoutMs, long in_maxRetries, long in_scaleFactor)
{
    Client::ClientConfiguration configuration;
    configuration.connectTimeoutMs = in_connectTimeoutMs;
    configuration.retryStrategy = std::make_shared<Client::DefaultRetryStrategy>(in_maxRetries, in_scaleFactor);
    // Taken after the configuration is built; the end is read after the temporary client is gone.
    // The time therefore covers the client's construction, its attempts and waits, and its
    // destruction. A steady clock is not moved by changes of the system time.
    const auto start = std::chrono::steady_clock::now();
    Client::JsonOutcome outcome =
        TestJsonClient(configuration)
            .MakeRequest(Http::URI("http://127.0.0.1:" + std::to_string(in_port) + "/"), TestJsonRequest());
    const auto elapsed = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    return Timed{std::move(outcome), static_cast<long>(elapsed.count())};
}

void ExpectUnreachable(const Timed& in_sent, int in_port)
{
    // The assert leaves only this helper, which keeps GetError from being used on a success; the
    // calling test goes on to its time checks.
    ASSERT_FALSE(in_sent.outcome.IsSuccess());
    const auto& error = in_sent.outcome.GetError();
    EXPECT_EQ(Client::CoreErrors::NETWORK_CONNECTION, error.GetErrorType());
    EXPECT_TRUE(error.ShouldRetry());
    // Position zero means the message begins with this text, not merely contains it.
    EXPECT_EQ(0u, error.GetMessage().find("Unable to connect to endpoint 127.0.0.1:" + std::to_string(in_port)))
        << error.GetMessage();
}

// Time counts from the start of the first attempt, t0, though later calls pass later starts. At
// 400 ms a wait of 500 ends at 900, below 1000, and leaves 100 ms for connecting. At 900 ms a wait
// of 100 ends exactly at 1000 and is refused.
TEST(UnreachableEndpointBudget, SpendsTheConnectTimeoutOnAttemptsAndWaitsTogether)
{
    const Budget::Clock::time_point t0 = Budget::Clock::now();
    Budget budget(1000);
    EXPECT_EQ(0, budget.ConnectTimeoutMs(t0));  // the first attempt has the client's own
    EXPECT_TRUE(budget.AllowsRetry(t0, 0, t0 + milliseconds(10)));
    EXPECT_EQ(990, budget.ConnectTimeoutMs(t0 + milliseconds(10)));
    EXPECT_TRUE(budget.AllowsRetry(t0 + milliseconds(10), 500, t0 + milliseconds(400)));
    EXPECT_EQ(100, budget.ConnectTimeoutMs(t0 + milliseconds(900)));
    EXPECT_FALSE(budget.AllowsRetry(t0 + milliseconds(900), 100, t0 + milliseconds(900)));
    EXPECT_FALSE(budget.AllowsRetry(t0 + milliseconds(900), 0, t0 + milliseconds(1000)));
    // Past the limit the answer is 1, because 0 already stands for the client's own timeout.
    EXPECT_EQ(1, budget.ConnectTimeoutMs(t0 + milliseconds(1200)));
}

TEST(UnreachableEndpointBudget, AnAnswerStartsTheNextSpellAfresh)
{
    const Budget::Clock::time_point t0 = Budget::Clock::now();
    Budget budget(1000);
    EXPECT_TRUE(budget.AllowsRetry(t0, 0, t0 + milliseconds(900)));
    // Without the reset, the spell begun at t0 would be long over at 5000 ms. After it a new spell
    // starts at 5000: 100 ms spent plus a wait of 800 make 900, which leaves 100 ms at 5900.
    budget.Reset();
    EXPECT_EQ(0, budget.ConnectTimeoutMs(t0 + milliseconds(5000)));
    EXPECT_TRUE(budget.AllowsRetry(t0 + milliseconds(5000), 800, t0 + milliseconds(5100)));
    EXPECT_EQ(100, budget.ConnectTimeoutMs(t0 + milliseconds(5900)));
}

TEST(UnreachableEndpointBudget, NoConnectTimeoutLeavesTheStrategyAlone)
{
    const Budget::Clock::time_point t0 = Budget::Clock::now();
    for (long limit : {0L, -5L})
    {
        Budget budget(limit);
        // Zero and negative limits both switch the budget off: a wait of 300 s is allowed even
        // after 600 s.
        EXPECT_TRUE(budget.AllowsRetry(t0, 300000, t0 + milliseconds(600000)));
        EXPECT_EQ(0, budget.ConnectTimeoutMs(t0 + milliseconds(600000)));
    }
}

TEST(UnreachableEndpoint, ARefusedEndpointIsRetriedOnlyWithinTheConnectTimeout)
{
    // Waits of 0, 200, 400 ms fit in 1000 ms; the next one (800 ms) would not.
    const int port = AwsCoreTest::UnusedPort();
    const Timed sent = SendTo(port, 1000, 10, 100);
    ExpectUnreachable(sent, port);
    // The three waits add up to 600 ms; without the 400 ms one the run would stay near 200 and
    // miss this bound.
    EXPECT_GE(sent.elapsedMs, 550);
    EXPECT_LT(sent.elapsedMs, 1000);
}

TEST(UnreachableEndpoint, ASilentEndpointIsGivenUpAtTheConnectTimeout)
{
    AwsCoreTest::SilentPort silent;
    // The first attempt has the whole 700 ms, so even a retry without a wait finds no time left
    // and the ten permitted retries go unused.
    const Timed sent = SendTo(silent.Port(), 700, 10, 25);
    ExpectUnreachable(sent, silent.Port());
    EXPECT_GE(sent.elapsedMs, 650);
    // The stated margin: the connect timeout plus 300 ms for the process and the loopback.
    EXPECT_LT(sent.elapsedMs, 700 + 300);
}

TEST(UnreachableEndpoint, WithoutAConnectTimeoutTheStrategyDecidesAlone)
{
    const int port = AwsCoreTest::UnusedPort();
    const Timed sent = SendTo(port, 0, 3, 100);
    ExpectUnreachable(sent, port);
    EXPECT_GE(sent.elapsedMs, 550);  // waits of 0, 200 and 400 ms
}
}  // namespace
