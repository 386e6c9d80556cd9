// The query executor over the local Divero service: prepare-time runs, streamed, paged and fallback results,
// row counts, cancel.
#include "AOCellText.h"
#include "AOServiceHarness.h"
#include "DSI/IColumn.h"
#include "Divero/AOErrorMatchers.h"
#include "Divero/API/AOPendingStops.h"
#include "Divero/DataEngine/AOQueryExecutor.h"
#include "fakes/DSI/FakeDataSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Orlek::Divero;
using DiveroTest::CellText;
using DiveroTest::FirstColumn;
using DiveroTest::Numbers;
using DiveroTest::ReadRows;
using Rows = std::vector<std::vector<std::string>>;

namespace
{
// Tests set m_settings first, then call Prepare, Execute and Result in that order. What reached
// the service is checked through the harness's request logs, so a test can tell a streamed run
// from a paged one, and a prepare-time run from one made by Execute.
class AOQueryExecutorService : public DiveroTest::AOServiceHarness
{
protected:
    AOQueryExecutorService() : m_statement(nullptr) {}

    std::unique_ptr<AOQueryExecutor> Prepare(const std::string& in_sql, bool in_isDirect,
                                             bool in_isRowCount = false, bool in_isSelectLike = true)
    {
        // The client is made on the first call, after the test body has changed its settings, and
        // later calls in the same test reuse it. A test that needs a fresh client assigns m_client
        // before it calls Prepare.
        if (!m_client)
        {
            m_client = MakeClient();
        }
        return std::unique_ptr<AOQueryExecutor>(new AOQueryExecutor(m_statement, &m_log, in_sql, in_isDirect,
                                                                    *m_client, m_settings, "AwsDataCatalog",
                                                                    in_isRowCount, in_isSelectLike));
    }

    // Reset comes before each read of the current result, so one test can call this several times
    // on an executor, both before and after Execute. The reference is borrowed from the executor
    // and must not be used once that is gone.
    static Orlek::DSI::IResult& Result(AOQueryExecutor& in_executor)
    {
        Orlek::DSI::IResults* results = in_executor.GetResults();
        results->Reset();
        return *results->GetCurrentResult();
    }

    // None of these queries has parameters, so all four arguments can be null.
    static void Execute(AOQueryExecutor& io_executor)
    {
        io_executor.Execute(nullptr, nullptr, nullptr, nullptr);
    }

    // Counts what the service received rather than what the executor claims: an empty list means
    // that no query was started at all.
    std::vector<std::string> StartedQueries() const
    {
        std::vector<std::string> queries;
        for (const auto& body : LoggedBodies("StartQueryExecution"))
        {
            queries.push_back(body.View().GetString("QueryString"));
        }
        return queries;
    }

    // Executors are locals of the test bodies, so they are destroyed before the fixture's
    // statement and client, which they are built on.
    Orlek::DSI::Fake::FakeStatement m_statement;
    std::unique_ptr<AOClient> m_client;
};
}  // namespace

TEST_F(AOQueryExecutorService, StreamsTheSampleTableWithEveryColumnTyped)
{
    m_settings.m_useResultsetStreaming = true;
    std::unique_ptr<AOQueryExecutor> executor = Prepare("SELECT * FROM sample ORDER BY id", true);
    // A direct execution starts nothing at prepare; the single start belongs to Execute.
    EXPECT_TRUE(StartedQueries().empty());
    Execute(*executor);
    Orlek::DSI::IResult& result = Result(*executor);
    ASSERT_EQ(17, result.GetSelectColumns()->GetColumnCount());
    const Rows rows = ReadRows(result);
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ("alpha", rows[0][1]);
    EXPECT_EQ("68656c6c6f", rows[0][11]);
    EXPECT_EQ("2024-01-31 12:34:56.789000000", rows[0][9]);
    EXPECT_EQ("NULL", rows[2][1]);
    // One stream request and no page request show that the rows came from the stream and not from
    // the fallback.
    EXPECT_EQ(1u, LoggedStreams().size());
    EXPECT_TRUE(Logged("GetQueryResults").empty());
}

TEST_F(AOQueryExecutorService, FollowsTheStreamTokenAndDropsEachResponsesHeader)
{
    m_settings.m_useResultsetStreaming = true;
    m_settings.m_rowsToFetchPerBlock = 1000;
    std::unique_ptr<AOQueryExecutor> executor = Prepare("SELECT n FROM numbers ORDER BY n", true);
    Execute(*executor);
    // Three responses of at most 1000 rows give all 3000, so the header in each response does not
    // count towards MaxResults. A header kept by mistake would show up as an extra value between
    // 1000 and 1001.
    EXPECT_EQ(Numbers(3000), FirstColumn(Result(*executor)));
    const auto streams = LoggedStreams();
    ASSERT_EQ(3u, streams.size());
    // The first request has no token to send; the second must carry the one that continues the
    // stream, or it would start over at row 1.
    EXPECT_EQ(std::string::npos, streams[0].View().GetString("query").find("NextToken"));
    EXPECT_NE(std::string::npos, streams[1].View().GetString("query").find("NextToken"));
    EXPECT_NE(std::string::npos, streams[0].View().GetString("query").find("MaxResults=1000"));
}

TEST_F(AOQueryExecutorService, TinyQueuesStillDeliverEveryRow)
{
    m_settings.m_useResultsetStreaming = true;
    // Both sizes must deliver all 50 rows: a size of 0 may neither block the reading thread for
    // good nor lose rows.
    for (std::int32_t size : {1, 0})
    {
        SCOPED_TRACE(size);
        m_settings.m_streamQueueSize = size;
        std::unique_ptr<AOQueryExecutor> executor =
            Prepare("SELECT n FROM numbers WHERE n <= 50 ORDER BY n", true);
        Execute(*executor);
        EXPECT_EQ(Numbers(50), FirstColumn(Result(*executor)));
    }
}

TEST_F(AOQueryExecutorService, AStreamWithoutItsFinalLineFeedIsAStreamStateError)
{
    m_settings.m_useResultsetStreaming = true;
    // The script finds its query by the text, so the same string goes into both the script and
    // Prepare.
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 3");
    LocalDivero::Script script(
        m_basePath.substr(1),
        R"({"match": ")" + sql + R"(", "stream_no_final_newline": true, "page_size": 2})");
    std::unique_ptr<AOQueryExecutor> executor = Prepare(sql, true);
    // The query id is not known until the stream has been requested, so the expected parameters
    // are filled in inside the lambda. ExpectError gets a pointer and so sees the values set
    // there.
    std::vector<std::string> params;
    DiveroTest::ExpectError(
        [&]
        {
            try
            {
                Execute(*executor);
                FirstColumn(Result(*executor));
            }
            catch (const Orlek::Support::ErrorException&)
            {
                // The query, then how its body ended: not failed, not bad, at its end.
                const std::string query = LoggedStreams().front().View().GetString("query");
                const std::string name = "QueryExecutionId=";
                // The id runs from behind the name to the next '&'. If it is the last parameter,
                // find gives npos and substr takes the rest of the text.
                const std::size_t at = query.find(name) + name.size();
                params = {query.substr(at, query.find('&', at) - at), "0", "0", "1"};
                // Thrown on so that ExpectError can check the state, key and parameters.
                throw;
            }
        },
        "HY000", "AOStreamStateError", &params);
}

TEST_F(AOQueryExecutorService, ARefusedStreamFallsBackToPagesWhenAllowed)
{
    m_settings.m_useResultsetStreaming = true;
    m_settings.m_useStreamingFallback = true;
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 5 ORDER BY n");
    LocalDivero::Script script(m_basePath.substr(1), R"({"match": ")" + sql + R"(", "refuse_stream": true})");
    std::unique_ptr<AOQueryExecutor> executor = Prepare(sql, true);
    Execute(*executor);
    EXPECT_EQ(Numbers(5), FirstColumn(Result(*executor)));
    EXPECT_TRUE(m_log.Contains("Failed to connect to streaming API.  Trying non-streaming API."))
        << m_log.Dump();
    // Page requests in the log prove that the rows came the other way, not from a later stream
    // attempt.
    EXPECT_FALSE(Logged("GetQueryResults").empty());
}

TEST_F(AOQueryExecutorService, ARefusedStreamFailsWithoutTheFallback)
{
    m_settings.m_useResultsetStreaming = true;
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 5");
    LocalDivero::Script script(m_basePath.substr(1), R"({"match": ")" + sql + R"(", "refuse_stream": true})");
    std::unique_ptr<AOQueryExecutor> executor = Prepare(sql, true);
    DiveroTest::ExpectError([&] { Execute(*executor); }, "HY000", "AODiveroClientError");
    // The refused stream is asked for three times before Execute gives up; the error comes from
    // Execute itself, not from the first fetch.
    EXPECT_EQ(3u, LoggedStreams().size());
    EXPECT_TRUE(m_log.Contains("An error was thrown when attempting to connect to the streaming API."))
        << m_log.Dump();
}

TEST_F(AOQueryExecutorService, ThreeThrottledStreamRequestsAreReported)
{
    m_settings.m_useResultsetStreaming = true;
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 5");
    // Three faults use up all three attempts. The next test scripts two, which leaves the third
    // attempt to succeed.
    LocalDivero::Script script(
        m_basePath.substr(1),
        R"({"match": ")" + sql +
            R"(", "faults": [{"operation": "GetQueryResultsStream", "kind": "too_many_requests", "count": 3}]})");
    std::unique_ptr<AOQueryExecutor> executor = Prepare(sql, true);
    const std::string text =
        DiveroTest::ThrownText([&] { Execute(*executor); }, "HY000", "AODiveroClientError");
    // Position 0 means that the text begins with this prefix; a text without it gives npos and
    // fails as well.
    EXPECT_EQ(0u, text.find("Divero Error No: 131, ")) << text;
}

TEST_F(AOQueryExecutorService, TwoThrottledStreamRequestsStillGiveEveryRow)
{
    m_settings.m_useResultsetStreaming = true;
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 5 ORDER BY n");
    LocalDivero::Script script(
        m_basePath.substr(1),
        R"({"match": ")" + sql +
            R"(", "faults": [{"operation": "GetQueryResultsStream", "kind": "too_many_requests", "count": 2}]})");
    std::unique_ptr<AOQueryExecutor> executor = Prepare(sql, true);
    Execute(*executor);
    EXPECT_EQ(Numbers(5), FirstColumn(Result(*executor)));
}

TEST_F(AOQueryExecutorService, TheStreamsRowsReceivedBeforeAFailedResponseAreReadBeforeItsError)
{
    m_settings.m_useResultsetStreaming = true;
    // With a single attempt the failed second response is final. Otherwise a retry could succeed
    // and the error under test would not occur.
    m_settings.m_streamRequestAttempts = 1;
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 6 ORDER BY n");
    // Six rows at three per response: "skip": 1 lets the response with 1 to 3 through, and the
    // fault hits the one that would bring 4 to 6.
    LocalDivero::Script script(
        m_basePath.substr(1),
        R"({"match": ")" + sql +
            R"(", "page_size": 3, "faults": [{"operation": "GetQueryResultsStream", "kind": "server_error", "skip": 1}]})");
    std::unique_ptr<AOQueryExecutor> executor = Prepare(sql, true);
    Execute(*executor);
    // The reading thread has met the failed second response, and stored its error, before the
    // first row is read: the rows of the first response still come first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The wait has a limit, so a missing log line ends in the assertion below, with the log
    // printed, instead of a hang.
    while (!m_log.Contains("Stream outcome unsuccessful") && (std::chrono::steady_clock::now() < deadline))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(m_log.Contains("Stream outcome unsuccessful")) << m_log.Dump();
    // The log line shows only that the failure was met; the pause leaves the reading thread time
    // to store the error too.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Orlek::DSI::IResult& result = Result(*executor);
    // Declared outside the lambda so that the rows read before the throw can still be compared.
    std::vector<std::string> read;
    DiveroTest::ExpectError([&] { DiveroTest::ReadFirstColumn(result, read); }, "HY000",
                            "AODiveroClientError");
    EXPECT_EQ(Numbers(3), read);
    // Every later fetch fails the same way.
    DiveroTest::ExpectError([&] { result.Move(Orlek::DSI::DSI_DIR_NEXT, 0); }, "HY000",
                            "AODiveroClientError");
}

TEST_F(AOQueryExecutorService, PreparingASelectRunsOnlyItsLimitZeroForm)
{
    // The text ends in a line comment that holds a semicolon, followed by a real one. Only the
    // last semicolon is removed. The line feed added before ") T LIMIT 0" keeps the closing part
    // out of a comment that ends the query.
    std::unique_ptr<AOQueryExecutor> executor =
        Prepare("SELECT n, label FROM numbers WHERE n <= 2 -- two rows;\n;", false);
    const std::vector<std::string> prepared = {
        "SELECT * FROM (SELECT n, label FROM numbers WHERE n <= 2 -- two rows;\n\n) T LIMIT 0"};
    EXPECT_EQ(prepared, StartedQueries());
    Orlek::DSI::IColumns* columns = Result(*executor).GetSelectColumns();
    ASSERT_EQ(2, columns->GetColumnCount());
    Orlek::Support::orlek_wstring name;
    columns->GetColumn(1)->GetName(name);
    EXPECT_EQ("label", DiveroTest::Utf8Of(name));
    // The prepared result has columns but no rows, so the first Move already returns false.
    EXPECT_FALSE(Result(*executor).Move(Orlek::DSI::DSI_DIR_NEXT, 0));

    Execute(*executor);
    // One start from the prepare and one from Execute, which runs the query itself.
    EXPECT_EQ(2u, StartedQueries().size());
    EXPECT_EQ(Numbers(2), FirstColumn(Result(*executor)));
}

TEST_F(AOQueryExecutorService, TheLimitZeroRunIsNeverStreamed)
{
    m_settings.m_useResultsetStreaming = true;
    std::unique_ptr<AOQueryExecutor> executor = Prepare("SELECT n FROM numbers", false);
    // The columns are known although no stream was opened, even with streaming switched on.
    EXPECT_TRUE(LoggedStreams().empty());
    EXPECT_EQ(1, Result(*executor).GetSelectColumns()->GetColumnCount());
}

TEST_F(AOQueryExecutorService, AShowStatementRunsAtPrepareAndAgainOnlyOnTheSecondExecute)
{
    // This statement is passed as not select-like, so it runs as it stands at prepare. The first
    // Execute hands out that result, and the second has none left and starts the query again: the
    // starts count 1, 1, 2.
    std::unique_ptr<AOQueryExecutor> executor = Prepare("SHOW TABLES", false, false, false);
    EXPECT_EQ(1u, StartedQueries().size());
    Execute(*executor);
    EXPECT_EQ(1u, StartedQueries().size());
    EXPECT_FALSE(FirstColumn(Result(*executor)).empty());
    Execute(*executor);
    EXPECT_EQ(2u, StartedQueries().size());
}

TEST_F(AOQueryExecutorService, ARowCountStatementReportsTheServicesUpdateCount)
{
    for (bool streaming : {false, true})
    {
        SCOPED_TRACE(streaming);
        m_settings.m_useResultsetStreaming = streaming;
        // Replaced only after the executors of the previous pass are gone, so none is left holding
        // the old client.
        m_client = MakeClient();
        // The flag prints as 0 or 1, which gives each pass a table of its own.
        const std::string table =
            "t_" + std::to_string(streaming) + "_" + LocalDivero::UniqueName("x").substr(2);
        std::string name;
        for (char c : table)
        {
            // Other characters become underscores so that the name can stand unquoted in the SQL.
            // The cast is needed because isalnum is undefined for negative char values.
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        Execute(*Prepare("CREATE TABLE " + name + " (a integer)", true, true, false));
        std::unique_ptr<AOQueryExecutor> insert =
            Prepare("INSERT INTO " + name + " VALUES (1), (2), (3)", false, true, false);
        std::uint64_t count = 0;
        // Unknown until executed.
        EXPECT_FALSE(Result(*insert).GetRowCount(count));
        Execute(*insert);
        ASSERT_TRUE(Result(*insert).GetRowCount(count));
        EXPECT_EQ(3u, count);
    }
}

TEST_F(AOQueryExecutorService, ACancelledStatementRunsNothingUntilCleared)
{
    std::unique_ptr<AOQueryExecutor> executor = Prepare("SELECT 1", true);
    // The cancel is remembered although nothing is running: Execute then fails before it sends a
    // start, until ClearCancel lifts it.
    executor->CancelExecute();
    DiveroTest::ExpectError([&] { Execute(*executor); }, "HY008", "AOQueryCancel");
    EXPECT_TRUE(StartedQueries().empty());
    executor->ClearCancel();
    Execute(*executor);
    EXPECT_EQ(1u, StartedQueries().size());
}

TEST_F(AOQueryExecutorService, ACancelDuringAStreamFailsTheNextFetch)
{
    m_settings.m_useResultsetStreaming = true;
    std::unique_ptr<AOQueryExecutor> executor = Prepare("SELECT n FROM numbers ORDER BY n", true);
    Execute(*executor);
    Orlek::DSI::IResult& result = Result(*executor);
    // Reading one row first shows that the stream was delivering, so the failure that follows is
    // due to the cancel.
    ASSERT_TRUE(result.Move(Orlek::DSI::DSI_DIR_NEXT, 0));
    executor->CancelExecute();
    DiveroTest::ExpectError([&] { result.Move(Orlek::DSI::DSI_DIR_NEXT, 0); }, "HY008", "AOQueryCancel");
}

// Another thread's cancels, each followed by its stop, while executions of the statement begin one after
// another: the cancel copies the query text for its stop while the execution may be setting it.
TEST_F(AOQueryExecutorService, CancelsFromAnotherThreadMeetExecutionsAsTheyBegin)
{
    // Made by hand because Prepare, which would make it, cannot pass the pending stops to the
    // executor.
    m_client = MakeClient();
    // Declared before the executor, so it is destroyed after it.
    AOPendingStops stops;
    // The text is longer than a std::string usually keeps inside the object, so setting and
    // copying it touch heap memory, where an unguarded overlap does most harm.
    AOQueryExecutor executor(m_statement, &m_log, "SELECT 1 AS the_first_column_of_a_text_past_its_buffer", true,
                             *m_client, m_settings, "AwsDataCatalog", false, true, &stops);
    std::atomic<bool> isDone{false};
    std::atomic<int> cancels{0};
    std::thread canceller(
        [&]()
        {
            while (!isDone.load())
            {
                executor.CancelExecute();
                try
                {
                    stops.SendAll();
                }
                catch (const Orlek::Support::ErrorException&)
                {
                    // A stop of a query that had ended already.
                }
                ++cancels;
            }
        });
    int cancelled = 0;
    const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // At least 20 rounds run however slow the machine is; after that the loop ends at 5 seconds or
    // 2000 rounds, whichever comes first.
    for (int round = 0; (round < 2000) && ((round < 20) || (std::chrono::steady_clock::now() < end)); ++round)
    {
        // Without this the first cancel would stay in force and every later execution would fail
        // at once, before it began.
        executor.ClearCancel();
        try
        {
            Execute(executor);
        }
        catch (const Orlek::Support::ErrorException&)
        {
            ++cancelled;
        }
    }
    // Must come before the join, since the other thread loops until it sees the flag.
    isDone = true;
    canceller.join();
    EXPECT_LT(0, cancels.load());
    // At least one execution has to have failed; otherwise the cancels never met one and the test
    // would have shown nothing.
    EXPECT_LT(0, cancelled);
}

TEST_F(AOQueryExecutorService, BulkExecutionIsNotOffered)
{
    std::unique_ptr<AOQueryExecutor> executor = Prepare("SELECT 1", true);
    std::vector<Orlek::DSI::IBulkParameterProcessor*> processors;
    // Three parameter sets are turned down, so the caller has to execute them one at a time.
    EXPECT_FALSE(executor->IsBulkExecuteSupported(3, processors));
    EXPECT_EQ(0, executor->GetNumParams());
}
