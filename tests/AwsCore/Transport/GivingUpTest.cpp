// A request that stalls is sent once more and then given up, within twice the request timeout; a
// request whose continue handler says no ends at once, in a wait on the connection or between attempts,
// and so do the requests its credentials provider makes while it is signed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <fstream>
#include <memory>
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
    // Twice the request timeout, and a step of the transfer's clock for each attempt.
    EXPECT_LT(elapsedMs, 2 * 500 + 400);
    EXPECT_EQ(2u, CountLines(attempts));
}

TEST(GivingUp, TheContinueHandlerEndsAWaitAtOnce)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> peer;  // empty: a port where nothing listens
        long maxRetries;
        long scaleFactor;
    };
    // A stall that the request timeout would end only after 30 s; waits between refused
    // attempts of 0, 2 and 4 s.
    const Case cases[] = {
        {"a stalled answer", {"--mode", "stall", "--stall", "8"}, 0, 25},
        {"a wait before a retry", {}, 3, 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PeerProcess> peer(c.peer.empty() ? nullptr : new PeerProcess(c.peer));
        const int port = peer ? peer->Port() : AwsCoreTest::UnusedPort();
        Client::ClientConfiguration configuration;
        configuration.requestTimeoutMs = 30000;
        configuration.connectTimeoutMs = 0;
        configuration.retryStrategy =
            std::make_shared<Client::DefaultRetryStrategy>(c.maxRetries, c.scaleFactor);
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
        const Client::JsonOutcome outcome =
            TestJsonClient(configuration).MakeRequest(Http::URI(LocalUri(port)), request);
        const long elapsedMs = ElapsedMs(start);
        giveUp.join();
        ASSERT_FALSE(outcome.IsSuccess());
        EXPECT_EQ(Client::CoreErrors::USER_CANCELLED, outcome.GetError().GetErrorType());
        EXPECT_FALSE(outcome.GetError().ShouldRetry());
        EXPECT_GE(elapsedMs, 300);
        EXPECT_LT(elapsedMs, 300 + 250);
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
