// A request that stalls is sent once more and then given up, within twice the request timeout; a
// request whose continue handler says no ends at once, in a wait on the connection or between attempts,
// and so do the requests its credentials provider makes while it is signed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/Client/RetryStrategy.h"
#include "AwsCore/Http/ContinueScope.h"
#include "AwsCore/peers/PeerProcess.h"
#include "AwsCore/peers/TestClient.h"

using namespace Aws;
using AwsCoreTest::PeerProcess;
using AwsCoreTest::TestJsonClient;
using AwsCoreTest::TestJsonRequest;
using std::chrono::milliseconds;

namespace
{
std::string LocalUri(int in_port)
{
    return "http://127.0.0.1:" + std::to_string(in_port) + "/";
}

long ElapsedMs(std::chrono::steady_clock::time_point in_start)
{
    return static_cast<long>(
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - in_start).count());
}

std::size_t CountLines(const std::string& in_path)
{
    std::ifstream file(in_path);
    std::size_t lines = 0;
    std::string line;
    while (std::getline(file, line))
    {
        ++lines;
    }
    return lines;
}

TEST(GivingUp, AStalledRequestIsSentOnceMoreWithinTwiceTheRequestTimeout)
{
    const std::string attempts = AwsCoreTest::MakeTempDir() + "/attempts.log";
    PeerProcess peer({"--mode", "stall", "--stall", "8", "--attempt-log", attempts});
    Client::ClientConfiguration configuration;
    configuration.requestTimeoutMs = 500;
    configuration.retryStrategy = std::make_shared<Client::DefaultRetryStrategy>(10, 25);
    const auto start = std::chrono::steady_clock::now();
    const Client::JsonOutcome outcome =
        TestJsonClient(configuration).MakeRequest(Http::URI(LocalUri(peer.Port())), TestJsonRequest());
    const long elapsedMs = ElapsedMs(start);
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ(Client::CoreErrors::REQUEST_TIMEOUT, outcome.GetError().GetErrorType());
    EXPECT_GE(elapsedMs, 2 * 500);
    // Each attempt gave up on its own timeout: an attempt that waited for the stalled answer would
    // alone take the peer's 8 s, whatever the load of the machine running the test.
    EXPECT_LT(elapsedMs, 8000);
    EXPECT_EQ(2u, CountLines(attempts));
}

// What the threads of a test saw, in the order they saw it.
class EventLog
{
public:
    void Add(const std::string& in_event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(in_event);
    }

    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

// The default strategy, which tells when it has chosen to wait before a retry.
class WaitReportingRetryStrategy : public Client::DefaultRetryStrategy
{
public:
    WaitReportingRetryStrategy(long in_maxRetries, long in_scaleFactor, std::atomic<bool>& io_isWaiting)
        : Client::DefaultRetryStrategy(in_maxRetries, in_scaleFactor), m_isWaiting(io_isWaiting)
    {
    }

    long CalculateDelayBeforeNextRetry(const Client::AWSError<Client::CoreErrors>& in_error,
                                       long in_attemptedRetries) const override
    {
        const long delayMs =
            Client::DefaultRetryStrategy::CalculateDelayBeforeNextRetry(in_error, in_attemptedRetries);
        if (delayMs > 0)
        {
            m_isWaiting.store(true);
        }
        return delayMs;
    }

private:
    std::atomic<bool>& m_isWaiting;
};

// Waits, polling, until in_condition holds; false when it did not within in_limit.
bool WaitUntil(const std::function<bool()>& in_condition, milliseconds in_limit)
{
    const auto end = std::chrono::steady_clock::now() + in_limit;
    while (!in_condition())
    {
        if (std::chrono::steady_clock::now() >= end)
        {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

// The handler says stop once the wait is under way, from another thread as an application would: the
// request ends for that reason (the handler's "no" comes before its end, its error is the user's), and
// long before the wait itself would have ended. A wait that did not hear the handler would last 120 s,
// far beyond the hang check, which has room for a loaded machine.
TEST(GivingUp, TheContinueHandlerEndsAWaitAtOnce)
{
    const milliseconds HANG_LIMIT(30000);
    struct Case
    {
        const char* name;
        bool isStalledAnswer;  // otherwise nothing listens, and the request waits before a retry
        long maxRetries;
        long scaleFactor;
    };
    // The answer stalls for 120 s, as long as the request timeout; the first retry comes at once, the
    // second after 2 x 60 s.
    const Case cases[] = {
        {"a stalled answer", true, 0, 25},
        {"a wait before a retry", false, 2, 60000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string attempts = AwsCoreTest::MakeTempDir() + "/attempts.log";
        std::unique_ptr<PeerProcess> peer;
        if (c.isStalledAnswer)
        {
            peer.reset(new PeerProcess({"--mode", "stall", "--stall", "120", "--attempt-log", attempts}));
        }
        const int port = peer ? peer->Port() : AwsCoreTest::UnusedPort();
        std::atomic<bool> isWaitingToRetry(false);
        // The stalled answer's wait is under way once the peer has the request.
        const std::function<bool()> isWaiting = [&]()
        { return c.isStalledAnswer ? (1u == CountLines(attempts)) : isWaitingToRetry.load(); };
        Client::ClientConfiguration configuration;
        configuration.requestTimeoutMs = 120000;
        configuration.connectTimeoutMs = 0;
        configuration.retryStrategy =
            std::make_shared<WaitReportingRetryStrategy>(c.maxRetries, c.scaleFactor, isWaitingToRetry);
        EventLog events;
        std::atomic<bool> isWanted(true);
        std::atomic<bool> isStopSaid(false);
        TestJsonRequest request;
        request.SetContinueRequestHandler(
            [&]()
            {
                const bool wanted = isWanted.load();
                if (!wanted && !isStopSaid.exchange(true))
                {
                    events.Add("the handler said stop");
                }
                return wanted;
            });
        std::atomic<bool> isEnded(false);
        std::thread giveUp(
            [&]()
            {
                // Also when the wait never began: the request must end either way.
                if (WaitUntil([&]() { return isWaiting() || isEnded.load(); }, HANG_LIMIT) && !isEnded.load())
                {
                    events.Add("the wait is under way");
                }
                isWanted.store(false);
            });
        const auto makeRequest = [&]()
        {
            Client::JsonOutcome result =
                TestJsonClient(configuration).MakeRequest(Http::URI(LocalUri(port)), request);
            isEnded.store(true);
            events.Add("the request ended");
            return result;
        };
        std::future<Client::JsonOutcome> outcome = std::async(std::launch::async, makeRequest);
        // The hang check for the wait's start, and again for its end.
        const bool isEndedInTime = (std::future_status::ready == outcome.wait_for(2 * HANG_LIMIT));
        if (!isEndedInTime && peer)
        {
            // A stalled answer that the handler did not end ends with its peer.
            peer->Stop();
        }
        const Client::JsonOutcome result = outcome.get();
        giveUp.join();
        EXPECT_TRUE(isEndedInTime) << "the wait did not end when the handler said stop";
        const std::vector<std::string> inOrder = {"the wait is under way", "the handler said stop",
                                                  "the request ended"};
        EXPECT_EQ(inOrder, events.Events());
        ASSERT_FALSE(result.IsSuccess());
        EXPECT_EQ(Client::CoreErrors::USER_CANCELLED, result.GetError().GetErrorType());
        EXPECT_FALSE(result.GetError().ShouldRetry());
        if (c.isStalledAnswer)
        {
            EXPECT_EQ(1u, CountLines(attempts));
        }
    }
}

// Fetches its credentials with a request of its own to the endpoint it was given (which stalls), and
// keeps that request's error.
class RequestingCredentialsProvider : public Auth::AWSCredentialsProvider
{
public:
    explicit RequestingCredentialsProvider(int in_port) : m_port(in_port) {}

    Auth::AWSCredentials GetAWSCredentials() override
    {
        Client::ClientConfiguration configuration;
        configuration.requestTimeoutMs = 30000;
        configuration.retryStrategy.reset();
        const Client::JsonOutcome outcome =
            TestJsonClient(configuration).MakeRequest(Http::URI(LocalUri(m_port)), TestJsonRequest());
        m_errorType = outcome.IsSuccess() ? Client::CoreErrors::UNKNOWN : outcome.GetError().GetErrorType();
        return AwsCoreTest::ExampleCredentials();
    }

    Client::CoreErrors m_errorType = Client::CoreErrors::UNKNOWN;

private:
    int m_port;
};

class ProviderSignedClient : public Client::AWSJsonClient
{
public:
    ProviderSignedClient(const Client::ClientConfiguration& in_configuration,
                         const std::shared_ptr<Auth::AWSCredentialsProvider>& in_provider)
        : Client::AWSJsonClient(in_configuration,
                                std::make_shared<Client::AWSAuthV4Signer>(in_provider, "divero",
                                                                          in_configuration.region),
                                std::make_shared<AwsCoreTest::TestErrorMarshaller>())
    {
    }

    using Client::AWSJsonClient::MakeRequest;
};

TEST(GivingUp, TheContinueHandlerEndsTheRequestsOfTheCredentialsFetchedForIt)
{
    PeerProcess credentialsPeer({"--mode", "stall", "--stall", "8"});
    PeerProcess peer({"--mode", "echo"});
    const auto provider = std::make_shared<RequestingCredentialsProvider>(credentialsPeer.Port());
    Client::ClientConfiguration configuration;
    configuration.requestTimeoutMs = 30000;
    configuration.retryStrategy.reset();
    const ProviderSignedClient client(configuration, provider);
    std::atomic<bool> isWanted(true);
    TestJsonRequest request;
    request.SetContinueRequestHandler([&isWanted]() { return isWanted.load(); });
    std::thread giveUp(
        [&isWanted]()
        {
            std::this_thread::sleep_for(milliseconds(300));
            isWanted.store(false);
        });
    const auto start = std::chrono::steady_clock::now();
    const Client::JsonOutcome outcome = client.MakeRequest(Http::URI(LocalUri(peer.Port())), request);
    const long elapsedMs = ElapsedMs(start);
    giveUp.join();
    std::printf("[ figure ] the request and its credentials' request ended %ld ms after it began\n", elapsedMs);
    EXPECT_EQ(Client::CoreErrors::USER_CANCELLED, provider->m_errorType);
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ(Client::CoreErrors::USER_CANCELLED, outcome.GetError().GetErrorType());
    // The credentials' peer stalls 8 s.
    EXPECT_LT(elapsedMs, 5000);
}

TEST(GivingUp, TheContinueHandlerOfAScopeEndsTheRequestsMadeInIt)
{
    PeerProcess peer({"--mode", "stall", "--stall", "8"});
    Client::ClientConfiguration configuration;
    configuration.requestTimeoutMs = 30000;
    configuration.retryStrategy.reset();
    std::atomic<bool> isWanted(true);
    std::thread giveUp(
        [&isWanted]()
        {
            std::this_thread::sleep_for(milliseconds(300));
            isWanted.store(false);
        });
    const auto start = std::chrono::steady_clock::now();
    Client::JsonOutcome outcome;
    {
        const Http::ContinueScope whileWanted([&isWanted]() { return isWanted.load(); });
        outcome = TestJsonClient(configuration).MakeRequest(Http::URI(LocalUri(peer.Port())), TestJsonRequest());
    }
    const long elapsedMs = ElapsedMs(start);
    giveUp.join();
    std::printf("[ figure ] the request made in the scope ended %ld ms after it began\n", elapsedMs);
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ(Client::CoreErrors::USER_CANCELLED, outcome.GetError().GetErrorType());
    EXPECT_LT(elapsedMs, 5000);
    EXPECT_TRUE(Http::ContinueScope::IsWanted());
}
}  // namespace
