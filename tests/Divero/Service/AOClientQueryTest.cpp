// Starting, polling, cancelling and paging queries against the local Divero service.
#include "AOServiceHarness.h"
#include "Divero/AOErrorMatchers.h"
#include "Divero/API/AOClientErrors.h"
#include "Divero/API/AOResultSetBuffer.h"
#include "ServiceClients/Divero/DiveroClient.h"
#include "ServiceClients/Divero/Model/DiveroRequests.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"
#include "fakes/DSI/ScopedDriverSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Orlek::Divero;
using Aws::Utils::Json::JsonValue;

namespace
{
// Runs queries through the client wrapper against the local service and checks both sides: what
// the wrapper returns or throws, and which requests the service logged. A typical test adjusts the
// settings, makes a client, puts a script in place for a query text, executes, and then reads the
// log. A script is matched by query text, so it has to exist before the query starts. For cancels,
// the query is held RUNNING on a second thread while the test thread acts on the same context.
// That context also carries the execution ID and the paging state from ExecuteQuery to the
// fetches.
class AOClientQuery : public DiveroTest::AOServiceHarness
{
protected:
    // Milliseconds of the logged requests' "time" stamps, in arrival order.
    std::vector<double> LoggedMillis(const std::string& in_operation) const
    {
        std::vector<double> millis;
        for (const JsonValue& entry : Logged(in_operation))
        {
            const std::string stamp = entry.View().GetString("time");  // 2026-01-01T10:00:00.123+00:00
            std::tm parts = {};
            // Reads the 19 characters up to the seconds; the fraction is left to the next step.
            strptime(stamp.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &parts);
            // Characters 19 to 22 are the fraction with its point: ".123" is read as 0.123 and
            // adds 123 to the whole seconds times 1000. timegm takes the parts as UTC, which fits
            // the +00:00 offset; mktime would shift them by the machine's time zone.
            millis.push_back(static_cast<double>(timegm(&parts)) * 1000.0 +
                             std::stod(stamp.substr(19, 4)) * 1000.0);
        }
        return millis;
    }

    // Runs a query of this test that stays RUNNING until stopped (under the script's further members,
    // each with a leading comma) on a thread of its own; returns once the query is being polled.
    std::future<void> ExecuteHeldRunning(AOClient& io_client, AOExecutionContext& io_context,
                                         const std::string& in_members = std::string())
    {
        // The text goes into the context before the script is built, because the script matches on
        // it. in_members is pasted right before the closing brace, hence the leading comma; left
        // empty, the JSON is still complete.
        io_context.m_query = OwnQuery("SELECT 1");
        m_script.reset(new LocalDivero::Script(m_basePath.substr(1),
                                               R"({"match": ")" + io_context.m_query +
                                                   R"(", "states": [{"state": "RUNNING"}])" + in_members + "}"));
        // Both objects are captured by reference and must outlive the returned future. Such a
        // future joins its thread when destroyed, so callers declare the client and the context
        // before it. What ExecuteQuery throws is kept until get().
        std::future<void> execution = std::async(std::launch::async, [&io_client, &io_context]
                                                 { io_client.ExecuteQuery(io_context, "AwsDataCatalog"); });
        // A logged poll means that the start has been answered, so a cancel from here on has an
        // execution ID to stop. ASSERT_TRUE would not compile here, since it needs a function that
        // returns void.
        EXPECT_TRUE(WaitForLogged("GetQueryExecution", 1));
        return execution;
    }

    // Held by the fixture because the script has to stay in place after ExecuteHeldRunning
    // returns, while the query is still being polled.
    std::unique_ptr<LocalDivero::Script> m_script;

    // Reads every page of the context's query; the rows of each page.
    std::vector<std::uint64_t> ReadPages(AOClient& io_client, AOExecutionContext& io_context,
                                         std::vector<std::string>* out_firstValues = nullptr)
    {
        std::vector<std::uint64_t> pages;
        AOResultSetBuffer buffer(&m_log);
        // Fetching the last page sets m_noMorePages, which ends the loop. The limit of 50 pages
        // keeps a chain of tokens without an end from hanging the test.
        for (int guard = 0; guard < 50 && !io_context.m_noMorePages; ++guard)
        {
            io_client.FetchRows(io_context, buffer);
            // A failed fetch leaves its error in the buffer instead of throwing, so this check has
            // to come before the rows are counted.
            CheckAndThrowFetchError(buffer);
            pages.push_back(buffer.GetNumRows());
            if (nullptr != out_firstValues)
            {
                for (const auto& row : buffer.GetOutcome(true).GetResult().GetResultSet().GetRows())
                {
                    // A row without cells adds an empty string, so the list keeps one entry per
                    // row and its indexes stay row numbers.
                    out_firstValues->push_back(row.GetData().empty() ? ""
                                                                     : row.GetData()[0].GetVarCharValue());
                }
            }
        }
        return pages;
    }
};
}  // namespace

TEST_F(AOClientQuery, StartSendsTheConnectionsDatabaseAndOutputLocation)
{
    // An empty location is not left out of the request: the first body must carry the
    // OutputLocation key with an empty string.
    m_settings.m_outputLocation.clear();
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    context.m_query = "SELECT 1";
    // The default catalog's name in lower case has to count as the default too. The first body
    // then has no Catalog, while OtherCatalog below is sent by name.
    client->ExecuteQuery(context, "awsdatacatalog");
    EXPECT_FALSE(context.m_queryExecutionId.empty());

    m_settings.m_workGroup = "primary";
    m_settings.m_encryptionOption = AO_ENC_SSE_KMS;
    m_settings.m_kmsKey = "key-1";
    client = MakeClient();
    // The same context and text start a second time and must still get a new client request token,
    // as the last check shows. With the old token the service could take the start for a repeat of
    // the first.
    client->ExecuteQuery(context, "OtherCatalog");

    const std::vector<JsonValue> bodies = LoggedBodies("StartQueryExecution");
    ASSERT_EQ(2u, bodies.size());
    const auto first = bodies[0].View();
    EXPECT_EQ("SELECT 1", first.GetString("QueryString"));
    EXPECT_EQ("default", first.GetObject("QueryExecutionContext").GetString("Database"));
    EXPECT_FALSE(first.GetObject("QueryExecutionContext").KeyExists("Catalog"));
    EXPECT_TRUE(first.GetObject("ResultConfiguration").KeyExists("OutputLocation"));
    EXPECT_EQ("", first.GetObject("ResultConfiguration").GetString("OutputLocation"));
    EXPECT_FALSE(first.GetObject("ResultConfiguration").KeyExists("EncryptionConfiguration"));
    EXPECT_FALSE(first.KeyExists("WorkGroup"));
    EXPECT_GE(first.GetString("ClientRequestToken").size(), 32u);

    const auto second = bodies[1].View();
    EXPECT_EQ("OtherCatalog", second.GetObject("QueryExecutionContext").GetString("Catalog"));
    EXPECT_EQ("primary", second.GetString("WorkGroup"));
    const auto encryption = second.GetObject("ResultConfiguration").GetObject("EncryptionConfiguration");
    EXPECT_EQ("SSE_KMS", encryption.GetString("EncryptionOption"));
    EXPECT_EQ("key-1", encryption.GetString("KmsKey"));
    EXPECT_NE(first.GetString("ClientRequestToken"), second.GetString("ClientRequestToken"));
}

TEST_F(AOClientQuery, PollsWithGrowingIntervals)
{
    // With intervals doubling from 5 ms, the polls fall at about 0, 5, 15, 35, 75, 155, 315 and
    // 635 ms, so a query that runs for 0.8 s can see eight of them before it ends. The test asks
    // for six, which leaves room for a slow machine.
    const std::string sql = OwnQuery("SELECT 1");
    LocalDivero::Script script(m_basePath.substr(1),
                               R"({"match": ")" + sql + R"(", "running_seconds": 0.8})");
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    context.m_query = sql;
    client->ExecuteQuery(context, "AwsDataCatalog");

    const std::vector<double> polls = LoggedMillis("GetQueryExecution");
    ASSERT_GE(polls.size(), 6u);
    const double intervals[] = {5, 10, 20, 40, 80, 160, 320};
    // The table holds seven intervals, so later polls are not compared. Stamps are whole
    // milliseconds and can make a gap look up to 1 ms shorter, hence the lower margin; the 150 ms
    // on top allow for the request and for scheduling. The gap before the third poll, for example,
    // may be from 9 to just under 160 ms.
    for (std::size_t i = 1; i < polls.size() && i <= 7; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_GE(polls[i] - polls[i - 1], intervals[i - 1] - 1.0);
        EXPECT_LT(polls[i] - polls[i - 1], intervals[i - 1] + 150.0);
    }
}

TEST_F(AOClientQuery, AFailedQueryIsASyntaxErrorNamingItsExecution)
{
    const std::string sql = OwnQuery("SELECT 1");
    LocalDivero::Script script(
        m_basePath.substr(1),
        R"({"match": ")" + sql + R"(", "fail": "syntax_error: line 1:8: no such column"})");
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    context.m_query = sql;
    // The execution ID is read from the context after the throw, so ExecuteQuery has to store it
    // there before it reports the failure.
    const std::string text = DiveroTest::ThrownText([&] { client->ExecuteQuery(context, "AwsDataCatalog"); },
                                                    "42000", "AODiveroClientError");
    EXPECT_EQ("Error Message: syntax_error: line 1:8: no such column [Execution ID: " +
                  context.m_queryExecutionId + "]",
              text);
}

TEST_F(AOClientQuery, TheSecondSpellingOfCancelledEndsThePollToo)
{
    // The script ends the query as CANCELED, with one L, although nobody called CancelQuery. If
    // the poll did not know this spelling as an end state, it would not report the cancel as
    // HY008.
    const std::string sql = OwnQuery("SELECT 1");
    LocalDivero::Script script(m_basePath.substr(1),
                               R"({"match": ")" + sql + R"(", "final_state": "CANCELED"})");
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    context.m_query = sql;
    DiveroTest::ExpectError([&] { client->ExecuteQuery(context, "AwsDataCatalog"); }, "HY008",
                            "AOQueryCancel");
}

TEST_F(AOClientQuery, FiveFailedPollsInARowReportTheLastOne)
{
    // A short first interval keeps the failing polls close together. The 1000 faults are more than
    // the polls use up, so none of them gets a good answer.
    m_settings.m_minPollInterval = 1;
    const std::string sql = OwnQuery("SELECT 1");
    LocalDivero::Script script(
        m_basePath.substr(1),
        R"({"match": ")" + sql +
            R"(", "faults": [{"operation": "GetQueryExecution", "kind": "server_error", "count": 1000}]})");
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    context.m_query = sql;
    const std::string text = DiveroTest::ThrownText([&] { client->ExecuteQuery(context, "AwsDataCatalog"); },
                                                    "HY000", "AODiveroClientError");
    // A find result of 0 means that the text begins with this part; the rest of the message is
    // left open.
    EXPECT_EQ(0u, text.find("Divero Error No: 130, HTTP Response Code: 500, ")) << text;
    // A lower bound, because a poll whose request is sent again below the poll loop is logged more
    // than once.
    EXPECT_GE(Logged("GetQueryExecution").size(), static_cast<std::size_t>(AOClient::MAX_FAILED_POLLS));
}

TEST_F(AOClientQuery, AFailedUpdateCountIsReportedNotReadAsZero)
{
    std::unique_ptr<AOClient> client = MakeClient();
    const std::string sql = OwnQuery("SELECT 1");
    // The fault is on GetQueryResults alone, so ExecuteQuery succeeds and the failure first shows
    // in GetUpdateCount. If it were swallowed there, the caller would be left with a count of 0,
    // which looks like a statement that changed no rows.
    LocalDivero::Script script(
        m_basePath.substr(1),
        R"({"match": ")" + sql +
            R"(", "faults": [{"operation": "GetQueryResults", "kind": "server_error", "count": 100}]})");
    AOExecutionContext context;
    context.m_query = sql;
    client->ExecuteQuery(context, "AwsDataCatalog");
    std::int64_t count = 0;
    DiveroTest::ExpectError([&] { client->GetUpdateCount(context, count); }, "HY000", "AODiveroClientError");
}

TEST_F(AOClientQuery, AnUnknownKeyIsAnAuthorizationErrorOnlyWhileConnecting)
{
    m_settings.m_iamSettings.m_accessKeyId = "AKIDUNKNOWNKEY000000";
    m_settings.m_isConnected = false;
    m_settings.m_connectionTest = true;
    DiveroTest::ExpectError([&] { MakeClient(); }, "28000", "AODiveroClientError");
    // The connection test is a query of its own, sent while the client is made. A single entry
    // shows that the refused key was not tried again.
    EXPECT_EQ(std::vector<std::string>{"Select 1"},
              [&]
              {
                  std::vector<std::string> texts;
                  for (const JsonValue& body : LoggedBodies("StartQueryExecution"))
                  {
                      texts.push_back(body.View().GetString("QueryString"));
                  }
                  return texts;
              }());

    // Without the connection test the client can be made although the key is unknown, so the
    // refusal first comes with the query below.
    m_settings.m_connectionTest = false;
    std::unique_ptr<AOClient> client = MakeClient();
    // Set after the client is made: the same refusal is now HY000 instead of 28000, which relies
    // on the client seeing the flag as it stands when the error occurs.
    m_settings.m_isConnected = true;
    AOExecutionContext context;
    context.m_query = "SELECT 1";
    DiveroTest::ExpectError([&] { client->ExecuteQuery(context, "AwsDataCatalog"); }, "HY000",
                            "AODiveroClientError");
}

TEST_F(AOClientQuery, AWrongSecretFailsTheConnectPromptlyAndIsNeverLogged)
{
    // The AWS layer logs into the driver log at its most detailed level too.
    Orlek::Fake::RecordingLogger driverLog(Orlek::Support::LOG_TRACE);
    m_settings.m_log = &driverLog;
    Orlek::DSI::Fake::ScopedDriverSettings driverSettings(
        std::vector<std::pair<std::string, std::string>>{{"UseAWSLogger", "1"}});
    m_settings.m_iamSettings.m_secretAccessKey = "not-the-secret";
    m_settings.m_isConnected = false;
    m_settings.m_connectionTest = true;
    const auto start = std::chrono::steady_clock::now();
    DiveroTest::ExpectError([&] { MakeClient(); }, "28000", "AODiveroClientError");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // One logged start shows that the refusal was not retried, which is also what keeps the
    // connect within the five seconds.
    EXPECT_EQ(1u, Logged("StartQueryExecution").size());
    // Shows that the AWS layer did write to driverLog. Without this, the search for the secret
    // below would pass on an empty log as well.
    EXPECT_TRUE(driverLog.Contains("Answer with HTTP status 400")) << driverLog.Dump();
    EXPECT_FALSE(m_log.Contains("not-the-secret")) << m_log.Dump();
    EXPECT_FALSE(driverLog.Contains("not-the-secret")) << driverLog.Dump();
}

TEST_F(AOClientQuery, CancelWhilePollingStopsTheQuery)
{
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    std::future<void> execution = ExecuteHeldRunning(*client, context);
    const std::string sql = context.m_query;
    // Marks the context and sends the stop from this thread. The poll on the other thread meets
    // the mark and throws, and get() rethrows that error here.
    client->CancelQuery(context);
    DiveroTest::ExpectError([&] { execution.get(); }, "HY008", "AOQueryCancel");
    const std::vector<JsonValue> stops = LoggedBodies("StopQueryExecution");
    ASSERT_EQ(1u, stops.size());
    EXPECT_EQ(context.m_queryExecutionId, stops[0].View().GetString("QueryExecutionId"));
    EXPECT_TRUE(m_log.Contains("Successfully cancelled query " + sql + ".")) << m_log.Dump();
    // The mark outlasts the execution that it ended: a later check on the same context still
    // throws.
    DiveroTest::ExpectError([&] { client->CheckCancelFlag(context); }, "HY008", "AOQueryCancel");
}

TEST_F(AOClientQuery, CancelBeforeTheStartSendsNothingAndHoldsUntilCleared)
{
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    context.m_query = "SELECT 1";
    // No query has started, so there is no execution ID to stop. The context is marked all the
    // same, and the log says why nothing was sent.
    client->CancelQuery(context);
    EXPECT_TRUE(Logged("StopQueryExecution").empty());
    EXPECT_TRUE(
        m_log.Contains("No query ID available for query: SELECT 1.  Cancel request not sent to server."));
    const std::vector<std::string> params = {"SELECT 1"};
    DiveroTest::ExpectError([&] { client->CheckCancelFlag(context); }, "HY008", "AOQueryCancel", &params);
    // Asked a second time because reading the flag must not clear it; ClearCancel does that.
    DiveroTest::ExpectError([&] { client->CheckCancelFlag(context); }, "HY008", "AOQueryCancel", &params);
    client->ClearCancel(context);
    EXPECT_FALSE(client->CheckCancelFlag(context));
}

// The execution ends at the cancel all the same: the query may still run at the service, which the
// warning says.
TEST_F(AOClientQuery, ARefusedStopIsHY018AWarningAndTheExecutionEndsAnyway)
{
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    // The 100 faults outlast any repeats of the stop, so the refusal reaches the caller of
    // CancelQuery.
    std::future<void> execution = ExecuteHeldRunning(
        *client, context,
        R"(, "faults": [{"operation": "StopQueryExecution", "kind": "server_error", "count": 100}])");
    DiveroTest::ExpectError([&] { client->CancelQuery(context); }, "HY018", "AODiveroClientError");
    // The script keeps the query RUNNING and the stop was refused, so a future that is ready
    // within 1.5 s shows that the mark alone ended the poll.
    ASSERT_EQ(std::future_status::ready, execution.wait_for(std::chrono::milliseconds(1500)));
    DiveroTest::ExpectError([&] { execution.get(); }, "HY008", "AOQueryCancel");
    EXPECT_TRUE(m_log.Contains("the query may still run on the service")) << m_log.Dump();
}

// The two halves of a cancel: the mark ends the poll at once, the stop is sent later, from anywhere.
TEST_F(AOClientQuery, AMarkEndsThePollBeforeAnyStopIsSent)
{
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    std::future<void> execution = ExecuteHeldRunning(*client, context);
    // The returned value carries the execution ID, so the stop can be sent later without the
    // context, even after the execution has ended.
    const std::optional<AOClient::QueryStop> stop = client->MarkCancelled(context);
    ASSERT_TRUE(stop.has_value());
    ASSERT_EQ(std::future_status::ready, execution.wait_for(std::chrono::milliseconds(1500)));
    DiveroTest::ExpectError([&] { execution.get(); }, "HY008", "AOQueryCancel");
    // Has to be read before StopQuery is called below, or that stop would be counted here.
    EXPECT_TRUE(Logged("StopQueryExecution").empty());
    EXPECT_EQ(context.m_queryExecutionId, stop->m_queryExecutionId);
    client->StopQuery(*stop);
    const std::vector<JsonValue> stops = LoggedBodies("StopQueryExecution");
    ASSERT_EQ(1u, stops.size());
    EXPECT_EQ(context.m_queryExecutionId, stops[0].View().GetString("QueryExecutionId"));
}

namespace
{
// Right after the start's answer came, before the wrapper looked at it, cancels the context from another
// thread and lets the start go on once the context is marked: the moment a cancel can meet the answer.
class CancelAfterTheStartsAnswer : public Orlek::Fake::RecordingLogger
{
public:
    // Trace level, because the hook below waits for a trace message.
    CancelAfterTheStartsAnswer() : RecordingLogger(Orlek::Support::LOG_TRACE) {}

    void LogTrace(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const char* in_format, ...) override
    {
        (void)in_namespace;
        (void)in_className;
        // The exit trace of StartQueryExecution is the wanted moment: the answer is there, but
        // ExecuteQuery has not handled it yet. Other trace messages pass without effect, and none
        // is recorded, since the override does not call the base class.
        if ((nullptr != m_client) && (std::string("StartQueryExecution") == in_functionName) &&
            (std::string("+++++ exit +++++") == in_format))
        {
            // Taken into locals because the lambda runs on another thread while m_client is
            // cleared here. Clearing it before the cancel starts lets the hook fire once: trace
            // messages from CancelQuery come back into LogTrace and must not start another cancel.
            AOClient* const client = m_client;
            AOExecutionContext* const context = m_context;
            m_client = nullptr;
            // Kept in a member because a future from std::async waits in its destructor: a local
            // one would hold up the start until the whole cancel was done. The test also uses it
            // to see whether the hook ran.
            m_cancel = std::async(std::launch::async, [client, context]() { client->CancelQuery(*context); });
            // Waits for the mark alone, not for the end of CancelQuery. Returning earlier could
            // let the answer be handled on a context that is not marked yet, which is a different
            // case.
            while (!context->m_isCancelled.load())
            {
                std::this_thread::yield();
            }
        }
    }

    AOClient* m_client = nullptr;
    AOExecutionContext* m_context = nullptr;
    std::future<void> m_cancel;
};
}  // namespace

TEST_F(AOClientQuery, AQueryWhoseStartAnswersAfterTheCancelIsStoppedAtOnce)
{
    const std::string sql = OwnQuery("SELECT 1");
    LocalDivero::Script script(m_basePath.substr(1),
                               R"({"match": ")" + sql + R"(", "states": [{"state": "RUNNING"}]})");
    // Declared before the client that logs to it, so that it is destroyed after the client.
    CancelAfterTheStartsAnswer log;
    std::unique_ptr<AOClient> client(new AOClient(m_settings, &log));
    AOExecutionContext context;
    context.m_query = sql;
    log.m_client = client.get();
    log.m_context = &context;
    DiveroTest::ExpectError([&] { client->ExecuteQuery(context, "AwsDataCatalog"); }, "HY008",
                            "AOQueryCancel");
    // A valid future shows that the hook fired. Its get() then waits for the cancel to finish, so
    // the stop is already in the log when the stops are counted.
    ASSERT_TRUE(log.m_cancel.valid());
    log.m_cancel.get();
    EXPECT_TRUE(Logged("GetQueryExecution").empty());
    EXPECT_EQ(1u, Logged("StartQueryExecution").size()) << "the answer named the query: no start again";
    const std::vector<JsonValue> stops = LoggedBodies("StopQueryExecution");
    ASSERT_EQ(1u, stops.size());
    EXPECT_FALSE(context.m_queryExecutionId.empty());
    EXPECT_EQ(context.m_queryExecutionId, stops[0].View().GetString("QueryExecutionId"));
}

// The start is answered late: the cancel ends the execution at once, and its stop sends the start again
// with the same client request token to learn the query the service began, and stops that one. The
// answer's delay leaves room for a loaded machine between the service's log of the start and the cancel
// (2 s was once not enough under ThreadSanitizer).
TEST_F(AOClientQuery, AQueryWhoseStartIsAnsweredLateIsFoundBySendingTheStartAgainAndStopped)
{
    const std::string sql = OwnQuery("SELECT 1");
    LocalDivero::Script script(m_basePath.substr(1),
                               R"({"match": ")" + sql +
                                   R"(", "states": [{"state": "RUNNING"}], )"
                                   R"("response_delay_seconds": {"StartQueryExecution": 6}})");
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    context.m_query = sql;
    std::future<void> execution =
        std::async(std::launch::async, [&]() { client->ExecuteQuery(context, "AwsDataCatalog"); });
    // The start must have reached the service before the mark, or there would be no query to find.
    // Its answer is still held back, which is why the stop below has no execution ID.
    ASSERT_TRUE(WaitForLogged("StartQueryExecution", 1));
    const std::optional<AOClient::QueryStop> stop = client->MarkCancelled(context);
    ASSERT_TRUE(stop.has_value());
    EXPECT_TRUE(stop->m_queryExecutionId.empty());
    // 1.5 s is well below the 6 s delay, so a ready future shows that the execution did not wait
    // for the answer.
    ASSERT_EQ(std::future_status::ready, execution.wait_for(std::chrono::milliseconds(1500)));
    DiveroTest::ExpectError([&] { execution.get(); }, "HY008", "AOQueryCancel");

    client->StopQuery(*stop);
    const std::vector<JsonValue> starts = LoggedBodies("StartQueryExecution");
    ASSERT_EQ(2u, starts.size());
    EXPECT_EQ(starts[0].View().WriteCompact(), starts[1].View().WriteCompact())
        << "the same token and members";
    const std::vector<JsonValue> stops = LoggedBodies("StopQueryExecution");
    ASSERT_EQ(1u, stops.size());
    // The stopped ID is looked up with a plain service client, past the wrapper. It has to belong
    // to this test's text and be CANCELLED, so a stop aimed at another query would show.
    Aws::Divero::DiveroClient divero(LocalDivero::Credentials(),
                                     LocalDivero::Configuration(LocalDivero::Get().endpoint + m_basePath));
    Aws::Divero::Model::GetQueryExecutionRequest request;
    request.SetQueryExecutionId(stops[0].View().GetString("QueryExecutionId"));
    const auto stopped = divero.GetQueryExecution(request);
    ASSERT_TRUE(stopped.IsSuccess()) << stopped.GetError().GetMessage();
    EXPECT_EQ(sql, stopped.GetResult().GetQueryExecution().GetQuery());
    EXPECT_EQ(Aws::Divero::Model::QueryExecutionState::CANCELLED,
              stopped.GetResult().GetQueryExecution().GetStatus().GetState());
}

TEST_F(AOClientQuery, PagesOfAThousandRowsInOrderUntilTheLastToken)
{
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    context.m_query = "SELECT n FROM numbers ORDER BY n";
    client->ExecuteQuery(context, "AwsDataCatalog");
    std::vector<std::string> values;
    const std::vector<std::uint64_t> pages = ReadPages(*client, context, &values);
    // 3000 numbers and the header row make 3001 rows: three pages of 1000 and one of 1. The header
    // is at index 0, so each number stands at the index equal to its value.
    const std::vector<std::uint64_t> expected = {1000, 1000, 1000, 1};
    EXPECT_EQ(expected, pages);
    ASSERT_EQ(3001u, values.size());
    EXPECT_EQ("n", values[0]);
    EXPECT_EQ("1", values[1]);
    EXPECT_EQ("3000", values[3000]);

    const std::vector<JsonValue> requests = LoggedBodies("GetQueryResults");
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ(1000, requests[0].View().GetInteger("MaxResults"));
    EXPECT_FALSE(requests[0].View().KeyExists("NextToken"));
    EXPECT_TRUE(requests[1].View().KeyExists("NextToken"));

    // After the last page nothing more is asked for.
    AOResultSetBuffer buffer(&m_log);
    // The context already has m_noMorePages set, so the fresh buffer stays at 0 rows and the
    // service still counts four requests.
    client->FetchRows(context, buffer);
    EXPECT_EQ(0u, buffer.GetNumRows());
    EXPECT_EQ(4u, Logged("GetQueryResults").size());
}

TEST_F(AOClientQuery, RowsPerBlockBelowAThousandSetsThePageSize)
{
    m_settings.m_rowsToFetchPerBlock = 50;
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    context.m_query = "SELECT n FROM numbers WHERE n <= 120";
    client->ExecuteQuery(context, "AwsDataCatalog");
    // 120 numbers and the header row are 121 rows: 50 + 50 + 21.
    const std::vector<std::uint64_t> expected = {50, 50, 21};
    EXPECT_EQ(expected, ReadPages(*client, context));
    EXPECT_EQ(50, LoggedBodies("GetQueryResults")[0].View().GetInteger("MaxResults"));
}

TEST_F(AOClientQuery, AFailedPageWaitsInTheBufferAndIsAskedForAgain)
{
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 3");
    LocalDivero::Script script(
        m_basePath.substr(1),
        R"({"match": ")" + sql +
            R"(", "faults": [{"operation": "GetQueryResults", "kind": "server_error", "count": 100}]})");
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    context.m_query = sql;
    client->ExecuteQuery(context, "AwsDataCatalog");
    AOResultSetBuffer buffer(&m_log);
    // Returns normally although the request failed: the error waits in the buffer until
    // CheckAndThrowFetchError looks for it.
    client->FetchRows(context, buffer);
    const std::string text =
        DiveroTest::ThrownText([&] { CheckAndThrowFetchError(buffer); }, "HY000", "AODiveroClientError");
    EXPECT_EQ(0u, text.find("Divero Error No: 130, HTTP Response Code: 500, ")) << text;
    EXPECT_NE(std::string::npos, text.find("[Execution ID: " + context.m_queryExecutionId + "]")) << text;
    // The first check took the error out of the buffer, so a second one passes.
    EXPECT_NO_THROW(CheckAndThrowFetchError(buffer));
    // The paging state is as it was before the fetch. A further FetchRows would ask for the first
    // page again, instead of skipping it or taking the failure for the end.
    EXPECT_FALSE(context.m_noMorePages);
    EXPECT_TRUE(context.m_nextToken.empty());
}

TEST_F(AOClientQuery, ACutPageFailsWhenItsRowsAreRead)
{
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 10");
    // The header and 10 numbers are 11 rows, in pages of 4, 4 and 3; the second of them is the cut
    // one.
    LocalDivero::Script script(m_basePath.substr(1),
                               R"({"match": ")" + sql + R"(", "page_size": 4, "malformed_pages": [2]})");
    std::unique_ptr<AOClient> client = MakeClient();
    AOExecutionContext context;
    context.m_query = sql;
    client->ExecuteQuery(context, "AwsDataCatalog");
    AOResultSetBuffer buffer(&m_log);
    client->FetchRows(context, buffer);
    CheckAndThrowFetchError(buffer);
    EXPECT_EQ(4u, buffer.GetNumRows());
    // The request itself is answered, so neither the fetch nor the check after it reports
    // anything. The cut shows when GetNumRows reads the page.
    client->FetchRows(context, buffer);
    CheckAndThrowFetchError(buffer);
    DiveroTest::ExpectError([&] { buffer.GetNumRows(); }, "HY000", "AODiveroClientError");
}
