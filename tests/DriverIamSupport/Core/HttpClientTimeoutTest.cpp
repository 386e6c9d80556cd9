// The identity-provider HTTP client gives up on a server that never answers or stops sending.
#include "AwsCore/peers/PeerProcess.h"
#include "DriverIamSupport/Core/IAMCurlHttpClient.h"
#include "Support/ErrorException.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

using namespace Orlek::DriverIamSupport;
using Aws::Http::HttpMethod;

namespace
{

// The connection error's text, and how long the request took.
std::string FailureOf(IAMCurlHttpClient& io_client, const std::string& in_url, std::chrono::milliseconds& out_took)
{
    // The steady clock can't jump with changes to the system time, so the measured duration stays
    // true.
    const auto started = std::chrono::steady_clock::now();
    // Stays in place when the request returns normally, so the callers' check for the error prefix
    // at position 0 fails and prints "no error".
    std::string text = "no error";
    try
    {
        io_client.MakeHttpRequest(in_url, HttpMethod::HTTP_GET, {}, "");
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        // Only ErrorException is turned into text. Another exception type, or an error without
        // parameters (at(0) throws), leaves this helper and fails the test.
        text = e.GetMessageParams().at(0).GetAsAnsiString(Orlek::Support::ENC_UTF8);
    }
    out_took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    return text;
}

}  // namespace

TEST(HttpClientTimeoutTest, AServerThatNeverCompletesTheHandshakeTimesOut)
{
    // Connections wait in the backlog: the TCP handshake completes, TLS never does.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port is 0 and bind picks a free port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, listen(listener, 4));
    // Writes the port that bind chose back into address; the URL below is built from it.
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));

    HttpClientConfig config;
    // Far below the 30000 ms default, so the 5000 ms limit below holds only if the client applies
    // this setting.
    config.m_connectTimeoutMs = 300;
    IAMCurlHttpClient client(config);
    std::chrono::milliseconds took{};
    const std::string text =
        FailureOf(client, "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", took);
    // The listener has to stay open until the request has ended; closed sooner, the connection
    // would be refused instead of left waiting.
    close(listener);
    EXPECT_EQ(0u, text.find("Failed to authenticate server: ")) << text;
    EXPECT_LT(took.count(), 5000);
}

// Here the handshake is meant to succeed and the transfer to stall, so m_stallSeconds has to end
// the request rather than m_connectTimeoutMs.
TEST(HttpClientTimeoutTest, AServerThatStopsSendingTimesOut)
{
    const std::string& certificates = AwsCoreTest::TestCertificates();
    AwsCoreTest::PeerProcess peer({"--mode", "stall", "--stall", "20", "--cert", certificates + "/server.pem", "--key",
                                   certificates + "/server.key"});
    HttpClientConfig config;
    // The client has to trust the peer's certificate, or the request would end in the handshake
    // and never reach the stall.
    config.m_caFile = certificates + "/ca.pem";
    config.m_stallSeconds = 1;
    IAMCurlHttpClient client(config);
    std::chrono::milliseconds took{};
    const std::string text = FailureOf(client, "https://127.0.0.1:" + std::to_string(peer.Port()) + "/", took);
    EXPECT_EQ(0u, text.find("Failed to authenticate server: ")) << text;
    // libcurl judges the speed over its last few seconds, so the stall shows after those.
    EXPECT_LT(took.count(), 12000);
}

TEST(HttpClientTimeoutTest, DefaultsLeaveSlowServersTime)
{
    const HttpClientConfig config;
    EXPECT_EQ(30000, config.m_connectTimeoutMs);
    EXPECT_EQ(60, config.m_stallSeconds);
}
