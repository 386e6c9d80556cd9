/*
 * Sends requests through real test clients to peer processes on the loopback address, and checks
 * the outcome, the echoed request or the attempts the peer logged. A typical test starts a
 * PeerProcess in some mode, fills a ClientConfiguration, sends to the peer's port and inspects the
 * result, so the peer has to stay alive until its requests have ended. NoRetries keeps failures to
 * a single attempt where the retry policy is not what is being tested. The CA file tests share one
 * load counter that belongs to no client, so they compare it with a value taken before their own
 * requests. Temporary directories keep logs and CA files apart between tests.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/Client/RetryStrategy.h"
#include "AwsCore/Http/Curl/SharedCaStore.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/Utils/StringUtils.h"
#include "AwsCore/peers/PeerProcess.h"
#include "AwsCore/peers/TestClient.h"

using namespace Aws;
using AwsCoreTest::PeerProcess;
using AwsCoreTest::TestJsonClient;
using AwsCoreTest::TestJsonRequest;

namespace
{
// The scheme has to match how the peer was started: "https" goes with a peer given --cert and
// --key. The result ends in a slash, so a caller can append a relative path, as in LocalUri(peer)
// + "base/?q=a%20b".
std::string LocalUri(const PeerProcess& in_peer, const char* in_scheme = "http")
{
    return std::string(in_scheme) + "://127.0.0.1:" + std::to_string(in_peer.Port()) + "/";
}

// A limit of 0 makes the strategy refuse the first retry. The error returned may still say
// ShouldRetry, as the refused connection below does: that flag describes the error, while the
// limit belongs to the strategy.
Client::ClientConfiguration NoRetries()
{
    Client::ClientConfiguration configuration;
    configuration.retryStrategy = std::make_shared<Client::DefaultRetryStrategy>(0, 25);
    return configuration;
}

// Reads the peer's attempt log, which holds one time in seconds per line. Lines that do not parse
// as a number are skipped, and a file that cannot be opened gives an empty vector, so a size of 0
// also covers a log that was never written.
std::vector<double> ReadAttempts(const std::string& in_path)
{
    std::vector<double> attempts;
    std::ifstream log(in_path);
    std::string line;
    while (std::getline(log, line))
    {
        double value = 0;
        if (Utils::StringUtils::TryParseDouble(line, value))
        {
            attempts.push_back(value);
        }
    }
    return attempts;
}

TEST(ClientConfiguration, Defaults)
{
    Client::ClientConfiguration configuration;
    EXPECT_EQ("us-east-1", configuration.region);
    EXPECT_EQ(Http::Scheme::HTTPS, configuration.scheme);
    EXPECT_EQ(25u, configuration.maxConnections);
    EXPECT_EQ(1000, configuration.connectTimeoutMs);
    EXPECT_EQ(3000, configuration.requestTimeoutMs);
    EXPECT_TRUE(configuration.verifySSL);
    EXPECT_FALSE(configuration.useDualStack);
    ASSERT_NE(nullptr, configuration.executor);
    // The configuration holds its strategy through a base pointer, so the cast also checks the
    // default's type. It gives null for another type, and the assertion stops the test before the
    // pointer is used.
    auto strategy = std::dynamic_pointer_cast<Client::DefaultRetryStrategy>(configuration.retryStrategy);
    ASSERT_NE(nullptr, strategy);
    EXPECT_EQ(10, strategy->GetMaxRetries());
    EXPECT_EQ(25, strategy->GetScaleFactor());
}

TEST(DefaultRetryStrategy, ExponentialDelays)
{
    Client::DefaultRetryStrategy strategy(3, 25);
    const Client::AWSError<Client::CoreErrors> retryable(Client::CoreErrors::THROTTLING, true);
    const Client::AWSError<Client::CoreErrors> final(Client::CoreErrors::VALIDATION, false);
    // The first retry comes at once; after that the delay is the scale times two to the number of
    // retries made: 25 * 2 = 50 ms, then 25 * 4 = 100 ms.
    EXPECT_EQ(0, strategy.CalculateDelayBeforeNextRetry(retryable, 0));
    EXPECT_EQ(50, strategy.CalculateDelayBeforeNextRetry(retryable, 1));
    EXPECT_EQ(100, strategy.CalculateDelayBeforeNextRetry(retryable, 2));
    // Two to the power of 1000 fits no integer type, so the growth has to be bounded before it is
    // converted. The test accepts at most 300000 ms, which is five minutes.
    EXPECT_LE(strategy.CalculateDelayBeforeNextRetry(retryable, 1000), 300000);
    EXPECT_TRUE(strategy.ShouldRetry(retryable, 2));
    // The second argument counts retries already made, so a limit of 3 allows one more after 2 and
    // none after 3: four attempts in all. An error marked as not retryable is refused even at 0.
    EXPECT_FALSE(strategy.ShouldRetry(retryable, 3));
    EXPECT_FALSE(strategy.ShouldRetry(final, 0));
}

TEST(Transport, TlsVerificationUsesTheConfiguredCaFile)
{
    const std::string& certs = AwsCoreTest::TestCertificates();
    PeerProcess peer({"--mode", "echo", "--cert", certs + "/server.pem", "--key", certs + "/server.key"});
    const Http::URI uri(LocalUri(peer, "https"));

    // With no caFile, verification stays on and the server's test certificate has no trusted
    // issuer. The failure has the same type as a refused connection but is not retryable, since
    // the same certificate would be presented again.
    Client::ClientConfiguration verifyWithoutCa = NoRetries();
    auto refused = TestJsonClient(verifyWithoutCa).MakeRequest(uri, TestJsonRequest());
    ASSERT_FALSE(refused.IsSuccess());
    EXPECT_EQ(Client::CoreErrors::NETWORK_CONNECTION, refused.GetError().GetErrorType());
    EXPECT_FALSE(refused.GetError().ShouldRetry());

    // Same server and same request: naming the CA that vouches for the server is what turns the
    // refusal into a success.
    Client::ClientConfiguration withCa = NoRetries();
    withCa.caFile = certs + "/ca.pem";
    auto trusted = TestJsonClient(withCa).MakeRequest(uri, TestJsonRequest());
    ASSERT_TRUE(trusted.IsSuccess()) << trusted.GetError().GetMessage();
    EXPECT_EQ("POST", trusted.GetResult().GetPayload().View().GetString("method"));

    // No caFile here either, so success shows that verifySSL alone switches the check off.
    Client::ClientConfiguration noVerification = NoRetries();
    noVerification.verifySSL = false;
    auto unchecked = TestJsonClient(noVerification).MakeRequest(uri, TestJsonRequest());
    EXPECT_TRUE(unchecked.IsSuccess()) << unchecked.GetError().GetMessage();
}

// Each round, clients connect at once and verify the server against a store nobody has used yet: the
// file is read once a round, and again only once it was replaced.
TEST(Transport, ClientsOnOneCaFileReadItOnceAndAgainWhenItIsReplaced)
{
    const int THREADS = 4;
    const int ROUNDS = 10;
    const std::string& certs = AwsCoreTest::TestCertificates();
    PeerProcess peer({"--mode", "echo", "--cert", certs + "/server.pem", "--key", certs + "/server.key"});
    const Http::URI uri(LocalUri(peer, "https"));
    // A path of its own: no other test of this process has read it.
    const std::string caFile = AwsCoreTest::MakeTempDir() + "/ca.pem";
    std::filesystem::copy_file(certs + "/ca.pem", caFile);
    Client::ClientConfiguration configuration = NoRetries();
    configuration.caFile = caFile;

    for (int round = 0; round < ROUNDS; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        // Taken before the clients are built, so a reading made while constructing one would count
        // as well.
        const std::uint64_t before = Http::GetCaFileLoadCount();
        std::vector<std::unique_ptr<TestJsonClient>> clients;
        for (int client = 0; client < THREADS; ++client)
        {
            clients.push_back(std::make_unique<TestJsonClient>(configuration));
        }
        // The threads spin on this flag so that their requests begin together. Without it the
        // first thread could finish reading the file before the others had started, and concurrent
        // first use would go untested.
        std::atomic<bool> isStarted{false};
        std::vector<std::string> failures(THREADS);
        std::vector<std::thread> threads;
        for (int client = 0; client < THREADS; ++client)
        {
            // The index is captured by value because the loop changes it while the threads run.
            // The other captures are references, which stay valid because the threads are joined
            // before the round ends.
            threads.emplace_back(
                [&, client]
                {
                    while (!isStarted.load())
                    {
                        std::this_thread::yield();
                    }
                    auto outcome = clients[client]->MakeRequest(uri, TestJsonRequest());
                    // The vector has its full size beforehand and a thread writes just its own
                    // slot, so no lock is needed. The main thread reads the slots after joining.
                    failures[client] = outcome.IsSuccess() ? "" : outcome.GetError().GetMessage();
                });
        }
        isStarted = true;
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        // Comparing whole vectors prints the error messages when a client failed.
        EXPECT_EQ(std::vector<std::string>(THREADS), failures);
        // Four clients add one reading between them, not four. In later rounds that reading is due
        // to the replacement made at the end of the round before.
        EXPECT_EQ(before + 1, Http::GetCaFileLoadCount());

        // The new file has the same bytes, so what tells it apart is being another file at the
        // same path. The rename also frees the ".new" name, which lets the next round's copy_file
        // succeed without an overwrite option.
        std::filesystem::copy_file(certs + "/ca.pem", caFile + ".new");
        std::filesystem::rename(caFile + ".new", caFile);
    }
}

// Puts in_source's content at in_path as a deployment does: written beside it, then renamed over it.
void ReplaceFile(const std::string& in_path, const std::string& in_source)
{
    // Renaming within one directory stays on one file system, where POSIX makes it atomic: a
    // reader that opens in_path gets the old file or the new one, not a half-written one.
    std::filesystem::copy_file(in_source, in_path + ".new",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(in_path + ".new", in_path);
}

TEST(Transport, AClientsNextNewConnectionVerifiesAgainstTheCaFileAsItIsThen)
{
    const std::string& certs = AwsCoreTest::TestCertificates();
    const std::vector<std::string> server = {
        "--mode", "echo", "--cert", certs + "/server.pem", "--key", certs + "/server.key"};
    std::vector<std::string> closing = server;
    // The peer then closes the connection after its answer. If the connection stayed open, the
    // second request could reuse it, already verified, and the replaced file would have no effect.
    closing.push_back("--close");
    struct Case
    {
        const char* name;
        bool isSameServer;
    };
    // Where the client connects anew after the file was replaced.
    const Case cases[] = {
        {"a server of its own", false},
        {"the server of the first connection, which that server ended", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both servers are started in both cases, to keep the loop simple; the case decides which
        // of them the later requests go to.
        PeerProcess first(closing);
        PeerProcess second(server);
        const Http::URI firstUri(LocalUri(first, "https"));
        const Http::URI secondUri(LocalUri(c.isSameServer ? first : second, "https"));
        const std::string caFile = AwsCoreTest::MakeTempDir() + "/ca.pem";
        std::filesystem::copy_file(certs + "/ca.pem", caFile);
        Client::ClientConfiguration configuration = NoRetries();
        configuration.caFile = caFile;
        // One client makes all three requests. A new client per request would not show that an
        // existing one notices the change.
        TestJsonClient client(configuration);

        auto trusted = client.MakeRequest(firstUri, TestJsonRequest());
        ASSERT_TRUE(trusted.IsSuccess()) << trusted.GetError().GetMessage();

        // The other CA did not issue the server's certificate, so a client still using what it
        // read at first would succeed here and fail the test.
        ReplaceFile(caFile, certs + "/other_ca.pem");
        auto refused = client.MakeRequest(secondUri, TestJsonRequest());
        ASSERT_FALSE(refused.IsSuccess());
        EXPECT_EQ(Client::CoreErrors::NETWORK_CONNECTION, refused.GetError().GetErrorType());
        EXPECT_FALSE(refused.GetError().ShouldRetry());

        // Putting the right CA back has to be enough. Neither the refusal nor the store that
        // caused it may stick to this client.
        ReplaceFile(caFile, certs + "/ca.pem");
        auto trustedAgain = client.MakeRequest(secondUri, TestJsonRequest());
        EXPECT_TRUE(trustedAgain.IsSuccess()) << trustedAgain.GetError().GetMessage();
    }
}

TEST(Transport, UnusableCaFileFailsNamingTheFile)
{
    const std::string& certs = AwsCoreTest::TestCertificates();
    PeerProcess peer({"--mode", "echo", "--cert", certs + "/server.pem", "--key", certs + "/server.key"});
    const Http::URI uri(LocalUri(peer, "https"));
    const std::string dir = AwsCoreTest::MakeTempDir();
    {
        // These streams are temporaries, destroyed at the end of their statement, so the files are
        // flushed and closed before a client reads them. One has no PEM block at all; the other
        // has a well-formed frame around content that is no certificate.
        std::ofstream(dir + "/garbage.pem") << "not a certificate\n";
        std::ofstream(dir + "/broken.pem") << "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
    }
    // Links to a folder and to a real CA file show that the kind of file is judged after following
    // the link: the first is refused as not regular, the second accepted at the end of the test.
    std::filesystem::create_directory_symlink(dir, dir + "/folder-link.pem");
    std::filesystem::create_symlink(certs + "/ca.pem", dir + "/ca-link.pem");
    struct Case
    {
        std::string caFile;
        const char* after;
    };
    // Expected for paths that exist but name a directory or a device. A missing file and a regular
    // file with unusable content get the message without this suffix.
    const char* const notRegular = " (not a regular file)";
    // The same file twice: a failed reading is not remembered.
    const Case cases[] = {
        {dir + "/missing.pem", ""},
        {dir + "/garbage.pem", ""},
        {dir + "/broken.pem", ""},
        {dir, notRegular},
        {dir + "/folder-link.pem", notRegular},
        {"/dev/null", notRegular},
        {dir + "/missing.pem", ""},
        {dir + "/garbage.pem", ""},
    };
    // The peer is up and would answer, so the failures come from the CA file. The message has to
    // repeat the path as it was configured, so for the folder link it names the link and not its
    // target.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.caFile);
        Client::ClientConfiguration configuration = NoRetries();
        configuration.caFile = c.caFile;
        auto outcome = TestJsonClient(configuration).MakeRequest(uri, TestJsonRequest());
        ASSERT_FALSE(outcome.IsSuccess());
        EXPECT_EQ(Client::CoreErrors::NETWORK_CONNECTION, outcome.GetError().GetErrorType());
        EXPECT_FALSE(outcome.GetError().ShouldRetry());
        EXPECT_EQ("Unable to connect to endpoint 127.0.0.1:" + std::to_string(peer.Port()) +
                      ": error setting certificate file: " + c.caFile + c.after,
                  outcome.GetError().GetMessage());
    }

    // A link to a CA file is followed.
    Client::ClientConfiguration linked = NoRetries();
    linked.caFile = dir + "/ca-link.pem";
    auto trusted = TestJsonClient(linked).MakeRequest(uri, TestJsonRequest());
    EXPECT_TRUE(trusted.IsSuccess()) << trusted.GetError().GetMessage();
}

// A bundle padded with blank lines to in_size bytes (PEM readers skip them).
std::string PaddedPem(const std::string& in_path, std::size_t in_size)
{
    std::ifstream file(in_path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The larger of the two sizes is used, so text longer than in_size is kept whole instead of
    // being cut. A text of 1200 bytes with in_size 1300 gains 100 newlines.
    text.resize(std::max(text.size(), in_size), '\n');
    return text;
}

TEST(Transport, ACaFileRewrittenInPlaceWithItsSizeAndTimesKeptIsReadAgain)
{
    const std::string& certs = AwsCoreTest::TestCertificates();
    PeerProcess peer({"--mode", "echo", "--cert", certs + "/server.pem", "--key", certs + "/server.key"});
    const Http::URI uri(LocalUri(peer, "https"));
    // The larger of the two CA files sets the length, so both can be padded to it and the rewrite
    // leaves the file size unchanged.
    const std::size_t size = std::max(std::filesystem::file_size(certs + "/ca.pem"),
                                      std::filesystem::file_size(certs + "/other_ca.pem"));
    const std::string caFile = AwsCoreTest::MakeTempDir() + "/ca.pem";
    std::ofstream(caFile, std::ios::binary) << PaddedPem(certs + "/ca.pem", size);
    Client::ClientConfiguration configuration = NoRetries();
    configuration.caFile = caFile;
    const std::uint64_t before = Http::GetCaFileLoadCount();
    auto trusted = TestJsonClient(configuration).MakeRequest(uri, TestJsonRequest());
    ASSERT_TRUE(trusted.IsSuccess()) << trusted.GetError().GetMessage();

    struct stat original;
    ASSERT_EQ(0, stat(caFile.c_str(), &original));
    // Truncating and writing through the same path keeps the inode, unlike ReplaceFile, which puts
    // a new file there. The size is the same too, because both contents are padded to it.
    std::ofstream(caFile, std::ios::binary | std::ios::trunc) << PaddedPem(certs + "/other_ca.pem", size);
    // Puts the access and modification times back, to the nanosecond. The status change time
    // cannot be set this way: the kernel updates it itself, so it still differs from a reading
    // made earlier.
    const struct timespec times[2] = {original.st_atim, original.st_mtim};
    ASSERT_EQ(0, utimensat(AT_FDCWD, caFile.c_str(), times, 0));
    struct stat rewritten;
    ASSERT_EQ(0, stat(caFile.c_str(), &rewritten));
    // These assertions check the setup and not the client: if the inode, size or modification time
    // had changed, noticing the rewrite would be easy and the test would prove nothing.
    ASSERT_EQ(original.st_ino, rewritten.st_ino);
    ASSERT_EQ(original.st_size, rewritten.st_size);
    ASSERT_EQ(original.st_mtim.tv_sec, rewritten.st_mtim.tv_sec);
    ASSERT_EQ(original.st_mtim.tv_nsec, rewritten.st_mtim.tv_nsec);

    auto refused = TestJsonClient(configuration).MakeRequest(uri, TestJsonRequest());
    EXPECT_FALSE(refused.IsSuccess());
    // One reading for the trusted request and one after the rewrite. The second client is a new
    // one, so a store kept from the first reading would show here as a count of 1.
    EXPECT_EQ(before + 2, Http::GetCaFileLoadCount());
}

TEST(Transport, RequestCarriesHeadersBodyAndUserAgentOverOneConnection)
{
    PeerProcess peer({"--mode", "echo"});
    Client::ClientConfiguration configuration = NoRetries();
    configuration.userAgent = "awscore-test-agent/1.0";
    // Both requests go through this one client, since the test ends by comparing the connection
    // numbers the peer reports for them.
    TestJsonClient client(configuration);
    auto first =
        client.MakeRequest(Http::URI(LocalUri(peer) + "base/?q=a%20b"), TestJsonRequest("{\"x\":1}"));
    auto second = client.MakeRequest(Http::URI(LocalUri(peer)), TestJsonRequest());
    ASSERT_TRUE(first.IsSuccess()) << first.GetError().GetMessage();
    ASSERT_TRUE(second.IsSuccess()) << second.GetError().GetMessage();
    const auto echo = first.GetResult().GetPayload().View();
    // The escaped space has to arrive as it was written: decoding it, or escaping the percent sign
    // again as %2520, would change the path.
    EXPECT_EQ("/base/?q=a%20b", echo.GetString("path"));
    EXPECT_EQ("{\"x\":1}", echo.GetString("body"));
    const auto headers = echo.GetObject("headers");
    EXPECT_EQ("awscore-test-agent/1.0", headers.GetString("user-agent"));
    EXPECT_EQ("TestService.Operation", headers.GetString("x-amz-target"));
    // The body {"x":1} is 7 bytes long.
    EXPECT_EQ("7", headers.GetString("content-length"));
    // A Signature Version 4 credential scope ends in the service name and "aws4_request". Looking
    // for that part alone keeps the check independent of the date and region before it.
    EXPECT_NE(std::string::npos, headers.GetString("authorization").find("/divero/aws4_request"));
    // The second request reused the first one's connection.
    EXPECT_EQ(echo.GetInt64("connection"), second.GetResult().GetPayload().View().GetInt64("connection"));
}

// Adds one header of the test's choice to those a TestJsonRequest already has. Assignment by key
// means that a name already present has its value replaced.
class HeaderRequest : public TestJsonRequest
{
public:
    HeaderRequest(std::string in_name, std::string in_value)
        : m_name(std::move(in_name)), m_value(std::move(in_value))
    {
    }
    Aws::Http::HeaderValueCollection GetHeaders() const override
    {
        Aws::Http::HeaderValueCollection headers = TestJsonRequest::GetHeaders();
        headers[m_name] = m_value;
        return headers;
    }

private:
    std::string m_name;
    std::string m_value;
};

TEST(Transport, HeaderValuesAreSentExactlyOrTheRequestIsRefused)
{
    const std::string log = AwsCoreTest::MakeTempDir() + "/attempts.log";
    PeerProcess peer({"--mode", "echo", "--attempt-log", log});
    // The default configuration allows ten retries, so a refused header that was wrongly treated
    // as retryable would not go unnoticed in the checks below.
    TestJsonClient client(Client::ClientConfiguration{});

    auto empty = client.MakeRequest(Http::URI(LocalUri(peer)), HeaderRequest("x-empty", ""));
    ASSERT_TRUE(empty.IsSuccess()) << empty.GetError().GetMessage();
    const auto headers = empty.GetResult().GetPayload().View().GetObject("headers");
    // Asking for the key first tells a header that arrived empty from one that was dropped. The
    // name must also appear in the authorization header, which lists the headers the signature
    // covers.
    EXPECT_TRUE(headers.KeyExists("x-empty"));
    EXPECT_EQ("", headers.GetString("x-empty"));
    EXPECT_NE(std::string::npos, headers.GetString("authorization").find("x-empty"));

    // A line break would end the header early and smuggle in another one.
    for (const char* value : {"a\r\nx-injected: 1", "a\nb", "a\rb"})
    {
        auto refused = client.MakeRequest(Http::URI(LocalUri(peer)), HeaderRequest("x-bad", value));
        ASSERT_FALSE(refused.IsSuccess());
        EXPECT_EQ(Client::CoreErrors::INVALID_PARAMETER_VALUE, refused.GetError().GetErrorType());
        EXPECT_FALSE(refused.GetError().ShouldRetry());
        // No response code exists because the value is rejected before anything is sent.
        EXPECT_EQ(Http::HttpResponseCode::REQUEST_NOT_MADE, refused.GetError().GetResponseCode());
    }
    // The one logged attempt is the request with the empty header; the three with line breaks did
    // not reach the peer.
    EXPECT_EQ(1u, ReadAttempts(log).size());
}

TEST(Transport, ConnectionRefusedIsNetworkConnection)
{
    const int port = AwsCoreTest::UnusedPort();
    auto outcome =
        TestJsonClient(NoRetries())
            .MakeRequest(Http::URI("http://127.0.0.1:" + std::to_string(port) + "/"), TestJsonRequest());
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ(Client::CoreErrors::NETWORK_CONNECTION, outcome.GetError().GetErrorType());
    // Pins the number behind the enumerator, so reordering or inserting values in the enum fails
    // here even though the comparison by name still passes.
    EXPECT_EQ(99, static_cast<int>(outcome.GetError().GetErrorType()));
    // Nothing listening may be a passing condition, so this error is retryable, unlike the
    // certificate failures of the same type above.
    EXPECT_TRUE(outcome.GetError().ShouldRetry());
    EXPECT_EQ(Http::HttpResponseCode::REQUEST_NOT_MADE, outcome.GetError().GetResponseCode());
}

TEST(Transport, SlowButSteadyBodyOutlastsTheRequestTimeout)
{
    // 12 chunks, one every 250 ms: 2.75 s in all, never more than 250 ms without data.
    PeerProcess peer({"--mode", "slow", "--chunks", "12", "--interval", "0.25"});
    Client::ClientConfiguration configuration = NoRetries();
    // The timeout lies between the longest silence, 250 ms, and the whole transfer, 2.75 s. A
    // limit on the total time would fail the request; a limit on time without data lets it finish.
    configuration.requestTimeoutMs = 1000;
    const auto start = std::chrono::steady_clock::now();
    auto outcome = TestJsonClient(configuration)
                       .MakeRequestWithUnparsedResponse(Http::URI(LocalUri(peer)), TestJsonRequest(),
                                                        Http::HttpMethod::HTTP_GET);
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
    // Makes sure the body really came slowly. If it had arrived at once, the request would succeed
    // under either meaning of the timeout.
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    std::stringstream body;
    body << outcome.GetResult().GetPayload().GetUnderlyingStream().rdbuf();
    // The 12 chunks add up to 12000 bytes, so a body cut short is noticed even though the outcome
    // reports success.
    EXPECT_EQ(12000u, body.str().size());
}

TEST(Transport, StalledBodyFailsWithRequestTimeout)
{
    PeerProcess peer({"--mode", "stall", "--stall", "6"});
    Client::ClientConfiguration configuration = NoRetries();
    configuration.requestTimeoutMs = 1000;
    const auto start = std::chrono::steady_clock::now();
    auto outcome = TestJsonClient(configuration)
                       .MakeRequestWithUnparsedResponse(Http::URI(LocalUri(peer)), TestJsonRequest(),
                                                        Http::HttpMethod::HTTP_GET);
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ(Client::CoreErrors::REQUEST_TIMEOUT, outcome.GetError().GetErrorType());
    // The bound lies between the 1 s timeout and the peer's 6 s stall, so passing it means that
    // the client gave up by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4500));
}

TEST(Retries, RetryableErrorIsRetriedWithGrowingDelaysUpToTheLimit)
{
    const std::string log = AwsCoreTest::MakeTempDir() + "/attempts.log";
    PeerProcess peer(
        {"--mode", "fail", "--status", "500", "--error-name", "InternalFailure", "--attempt-log", log});
    Client::ClientConfiguration configuration;
    // With a scale of 100, the delays after the first, immediate retry are 100 * 2 = 200 ms and
    // 100 * 4 = 400 ms.
    configuration.retryStrategy = std::make_shared<Client::DefaultRetryStrategy>(3, 100);
    // Shorter than the retries take in all: it bounds only an endpoint that takes no connection.
    configuration.connectTimeoutMs = 100;
    auto outcome = TestJsonClient(configuration).MakeRequest(Http::URI(LocalUri(peer)), TestJsonRequest());
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ(Client::CoreErrors::INTERNAL_FAILURE, outcome.GetError().GetErrorType());
    EXPECT_EQ("InternalFailure", outcome.GetError().GetExceptionName());
    EXPECT_EQ(Http::HttpResponseCode::INTERNAL_SERVER_ERROR, outcome.GetError().GetResponseCode());
    EXPECT_TRUE(outcome.GetError().ShouldRetry());

    const std::vector<double> attempts = ReadAttempts(log);
    ASSERT_EQ(4u, attempts.size());  // the first attempt and three retries
    // Waits of 0, 200 and 400 ms between the attempts.
    const double gap1 = attempts[1] - attempts[0];
    const double gap2 = attempts[2] - attempts[1];
    const double gap3 = attempts[3] - attempts[2];
    // The first gap has to stay below the 200 ms of the next wait. The lower bounds of the others
    // sit 10 ms under their waits, because the gaps come from the peer's log and not from the
    // client's own timer.
    EXPECT_LT(gap1, 0.15);
    EXPECT_GE(gap2, 0.19);
    EXPECT_GE(gap3, 0.39);
    EXPECT_GT(gap3, gap2);
    EXPECT_GT(gap2, gap1);
}

TEST(Retries, ExpiredTokenIsSentOnceMoreAtOnceThenReturned)
{
    // Keys renewed on the way sign the resend; a token that is simply expired fails without the back-off.
    const std::string log = AwsCoreTest::MakeTempDir() + "/attempts.log";
    PeerProcess peer(
        {"--mode", "fail", "--status", "400", "--error-name", "ExpiredTokenException", "--attempt-log", log});
    const auto started = std::chrono::steady_clock::now();
    // The default strategy would allow ten retries with delays of 0, 50, 100 and so on up to 12800
    // ms, 25.55 s in sum. Two attempts therefore show that an expired token follows a rule of its
    // own.
    auto outcome = TestJsonClient(Client::ClientConfiguration())
                       .MakeRequest(Http::URI(LocalUri(peer)), TestJsonRequest());
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ(Client::CoreErrors::SESSION_TOKEN_EXPIRED, outcome.GetError().GetErrorType());
    EXPECT_EQ(2u, ReadAttempts(log).size());
    // The default strategy's back-off would wait 25 s; a hang check with room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(Retries, NonRetryableServiceErrorIsReturnedAfterOneAttempt)
{
    const std::string log = AwsCoreTest::MakeTempDir() + "/attempts.log";
    PeerProcess peer({"--mode", "fail", "--status", "400", "--error-name",
                      "com.example#InvalidRequestException:http://internal", "--error-header",
                      "--attempt-log", log});
    auto outcome = TestJsonClient(Client::ClientConfiguration())
                       .MakeRequest(Http::URI(LocalUri(peer)), TestJsonRequest());
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ(133, static_cast<int>(outcome.GetError().GetErrorType()));
    // The name on the wire carries a namespace before "#" and a suffix after ":"; both have to be
    // stripped before the error is looked up and reported.
    EXPECT_EQ("InvalidRequestException", outcome.GetError().GetExceptionName());
    EXPECT_EQ("failure for the test", outcome.GetError().GetMessage());
    EXPECT_FALSE(outcome.GetError().ShouldRetry());
    // Ten retries were allowed, so a single attempt shows that the error itself was judged final.
    EXPECT_EQ(1u, ReadAttempts(log).size());
}
}  // namespace

namespace
{
TEST(Transport, ProxyWithCredentials)
{
    // The space, "@" and ":" have a meaning in the user part of a URL, so credentials pasted into
    // a proxy URL without escaping would be split in the wrong place.
    PeerProcess proxy({"--mode", "proxy", "--proxy-user", "proxy user", "--proxy-password", "p@ss:word"});
    Client::ClientConfiguration configuration = NoRetries();
    configuration.proxyHost = "127.0.0.1";
    configuration.proxyPort = static_cast<unsigned>(proxy.Port());
    configuration.proxyUserName = "proxy user";
    configuration.proxyPassword = "p@ss:word";
    configuration.userAgent = "proxied-agent";
    // Names under .invalid are reserved and do not resolve, so the request can succeed only if the
    // client leaves the name to the proxy.
    const Http::URI target("http://service.invalid:8080/path/");

    auto outcome = TestJsonClient(configuration).MakeRequest(target, TestJsonRequest());
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
    EXPECT_TRUE(outcome.GetResult().GetPayload().View().GetBool("proxied"));
    // The proxy has to receive the full URL, with host and port, since it has no other way to know
    // where the request should go.
    EXPECT_EQ("http://service.invalid:8080/path/",
              outcome.GetResult().GetPayload().View().GetString("target"));
    EXPECT_EQ("proxied-agent", outcome.GetResult().GetPayload().View().GetString("agent"));

    // Changing the configuration has no bearing on the first client, a temporary already gone; a
    // new one is built from it. The proxy's own status, 407 for failed proxy authentication, has
    // to reach the caller.
    configuration.proxyPassword = "wrong";
    auto refused = TestJsonClient(configuration).MakeRequest(target, TestJsonRequest());
    ASSERT_FALSE(refused.IsSuccess());
    EXPECT_EQ(407, static_cast<int>(refused.GetError().GetResponseCode()));
}
}  // namespace

namespace
{
class FormRequest : public Aws::ZazireSerializableWebServiceRequest
{
public:
    Aws::String SerializePayload() const override
    {
        // Already form-encoded: the %26 stands for an "&" inside the value of X. It must be sent
        // as it is, since decoding it would start another parameter.
        return "Action=AssumeRoleWithSAML&Version=2011-06-15&X=a%26b";
    }
    Aws::Http::HeaderValueCollection GetHeaders() const override
    {
        return {{"content-type", "application/x-www-form-urlencoded; charset=utf-8"}};
    }
    const char* GetServiceRequestName() const override { return "AssumeRoleWithSAML"; }
};

// An XML client with fixed example credentials that signs for "sts" in the configured region. The
// using declaration puts MakeRequest in the public section so that tests can call it directly.
class TestXmlClient : public Client::AWSXMLClient
{
public:
    explicit TestXmlClient(const Client::ClientConfiguration& in_configuration)
        : Client::AWSXMLClient(
              in_configuration,
              std::make_shared<Client::AWSAuthV4Signer>(
                  std::make_shared<AwsCoreTest::FixedCredentialsProvider>(AwsCoreTest::ExampleCredentials()),
                  "sts", in_configuration.region),
              std::make_shared<Client::XmlErrorMarshaller>())
    {
    }
    using Client::AWSXMLClient::MakeRequest;
};

TEST(QueryProtocol, FormPostWithXmlAnswerSignedOrUnsigned)
{
    PeerProcess peer({"--mode", "xml"});
    TestXmlClient client(NoRetries());
    // The signer is chosen per request by name, so one client can send the same form signed and
    // then unsigned. Everything but the Signed element has to come out the same.
    for (const char* signer : {Aws::Auth::SIGV4_SIGNER, Aws::Auth::NULL_SIGNER})
    {
        auto outcome =
            client.MakeRequest(Http::URI(LocalUri(peer)), FormRequest(), Http::HttpMethod::HTTP_POST, signer);
        ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
        const auto result = outcome.GetResult().GetPayload().GetRootElement().FirstChild("EchoResult");
        EXPECT_EQ("POST", result.FirstChild("Method").GetText());
        EXPECT_EQ("application/x-www-form-urlencoded; charset=utf-8",
                  result.FirstChild("ContentType").GetText());
        EXPECT_EQ("Action=AssumeRoleWithSAML&Version=2011-06-15&X=a%26b",
                  result.FirstChild("Body").GetText());
        // This compares pointers and not text, which works because the loop variable holds the
        // very pointer listed in the loop. The peer answers with the words "True" and "False".
        EXPECT_EQ(signer == Aws::Auth::SIGV4_SIGNER ? "True" : "False",
                  result.FirstChild("Signed").GetText());
    }
}

TEST(QueryProtocol, XmlErrorAnswer)
{
    PeerProcess peer({"--mode", "fail", "--status", "403", "--error-name", "AccessDenied", "--xml-error"});
    // The client is a temporary that is gone after this statement, so the outcome has to hold the
    // whole error by itself.
    auto outcome = TestXmlClient(NoRetries()).MakeRequest(Http::URI(LocalUri(peer)), FormRequest());
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ(Client::CoreErrors::ACCESS_DENIED, outcome.GetError().GetErrorType());
    EXPECT_EQ("AccessDenied", outcome.GetError().GetExceptionName());
    EXPECT_EQ("failure for the test", outcome.GetError().GetMessage());
    EXPECT_EQ(Http::HttpResponseCode::FORBIDDEN, outcome.GetError().GetResponseCode());
}

TEST(Transport, SuccessfulAnswerThatIsNotJsonIsAnError)
{
    PeerProcess peer({"--mode", "xml"});
    auto outcome = TestJsonClient(NoRetries()).MakeRequest(Http::URI(LocalUri(peer)), TestJsonRequest());
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ(Client::CoreErrors::UNKNOWN, outcome.GetError().GetErrorType());
    // The status stays 200 although the outcome is an error, so a caller has to look at IsSuccess
    // and not at the response code alone.
    EXPECT_EQ(Http::HttpResponseCode::OK, outcome.GetError().GetResponseCode());
    EXPECT_NE(std::string::npos, outcome.GetError().GetMessage().find("not valid JSON"));
}
}  // namespace
