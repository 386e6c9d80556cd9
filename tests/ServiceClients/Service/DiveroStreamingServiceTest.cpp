/*
 * Exercises DiveroStreamingClient, which fetches the rows of a finished query as one raw text
 * stream. A test first runs a query to completion through the ordinary DiveroClient, then passes
 * its id to the streaming client on a separate endpoint. Results are checked by reading the
 * payload as lines of text and by picking the stream requests for that id out of the service's
 * log. Scripts matched by SQL text must be registered before the query starts, while those matched
 * by query id can only follow it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "AwsCore/Client/RetryStrategy.h"
#include "ServiceClients/Divero/DiveroClient.h"
#include "ServiceClients/Divero/Model/DiveroRequests.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"
#include "ServiceClients/DiveroStreaming/DiveroStreamingClient.h"
#include "fakes/ServiceClients/LocalDivero.h"

using namespace Aws::DiveroStreaming;
using Aws::Utils::Json::JsonValue;
using Aws::Utils::Json::JsonView;

namespace
{
class DiveroStreamingService : public ::testing::Test
{
protected:
    DiveroStreamingClient m_client{LocalDivero::Credentials(),
                                   LocalDivero::Configuration(LocalDivero::Get().streamEndpoint)};

    // A finished query of the local service, started through the API client.
    static std::string FinishedQuery(const std::string& in_sql)
    {
        Aws::Divero::DiveroClient api(LocalDivero::Credentials(), LocalDivero::Configuration());
        Aws::Divero::Model::StartQueryExecutionRequest start;
        start.SetQueryString(in_sql);
        auto started = api.StartQueryExecution(start);
        EXPECT_TRUE(started.IsSuccess()) << started.GetError().GetMessage();
        std::string id = started.GetResult().GetQueryExecutionId();
        Aws::Divero::Model::GetQueryExecutionRequest poll;
        poll.SetQueryExecutionId(id);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Only SUCCEEDED ends the wait early. A failed poll leaves a default result whose state
        // does not match, so it is simply polled again, and a query that ends in another state
        // runs into the deadline and records a failure.
        while (std::chrono::steady_clock::now() < deadline)
        {
            auto state = api.GetQueryExecution(poll).GetResult().GetQueryExecution().GetStatus().GetState();
            if (state == Aws::Divero::Model::QueryExecutionState::SUCCEEDED)
            {
                return id;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "query did not succeed: " << in_sql;
        return id;
    }

    // The stream requests for one query; the query's identifier is this test's alone.
    static std::vector<JsonValue> StreamRequestsFor(const std::string& in_queryExecutionId)
    {
        std::vector<JsonValue> chosen;
        for (JsonValue& entry : LocalDivero::ReadLog())
        {
            JsonView view = entry.View();
            // The polling requests of the API client concern the same query, so the port is tested
            // as well and only requests to the stream endpoint are counted.
            if (view.GetString("port") == "stream" &&
                view.GetString("query").find("QueryExecutionId=" + in_queryExecutionId) != std::string::npos)
            {
                // The entry is moved out of the log, so its view must not be used after this
                // statement.
                chosen.push_back(std::move(entry));
            }
        }
        return chosen;
    }
};

// Drains the stream from its current position, so a payload can be read this way only once. An
// empty payload sets the fail bit on text, but str() still returns an empty string.
std::string ReadAll(std::iostream& in_stream)
{
    std::stringstream text;
    text << in_stream.rdbuf();
    return text.str();
}
}  // namespace

TEST_F(DiveroStreamingService, StreamIsFetchedWithGetAndHandedBackUnparsed)
{
    std::string id = FinishedQuery("SELECT 7 AS seven");
    Model::GetQueryResultsStreamRequest request;
    request.SetQueryExecutionId(id);
    request.SetMaxResults(100);

    auto outcome = m_client.GetQueryResultsStream(request);
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetExceptionName() << ": "
                                     << outcome.GetError().GetMessage();
    std::string body = ReadAll(outcome.GetResult().GetPayload());
    // The line break and the column name appear in the payload itself, which shows that the client
    // hands over the service's text and does not turn it into a result set.
    EXPECT_NE(std::string::npos, body.find('\n'));
    EXPECT_NE(std::string::npos, body.find("seven"));
    EXPECT_EQ(0, outcome.GetResult().GetUpdateCount());

    auto logged = StreamRequestsFor(id);
    ASSERT_EQ(1u, logged.size());
    JsonView entry = logged[0].View();
    EXPECT_EQ("GET", entry.GetString("method"));
    EXPECT_EQ("/", entry.GetString("path"));
    // This operation carries its parameters in the query string and leaves the body empty, unlike
    // the API client, which posts them as JSON. The comparison also fixes their order.
    EXPECT_EQ("QueryExecutionId=" + id + "&MaxResults=100", entry.GetString("query"));
    EXPECT_EQ("", entry.GetString("body"));
    EXPECT_EQ("2018-03-20", entry.GetObject("headers").GetString("x-amz-api-version"));
    EXPECT_EQ("application/x-amz-json-1.1", entry.GetObject("headers").GetString("content-type"));
}

TEST_F(DiveroStreamingService, UpdateCountHeaderIsRead)
{
    std::string sql = "INSERT INTO " + LocalDivero::UniqueName("t") + " VALUES (1), (2), (3)";
    // Registered before FinishedQuery runs the statement, since the match is on the SQL text. The
    // scripted result has no columns or rows, so the count of 3 cannot have been derived from the
    // payload.
    LocalDivero::Script script(
        LocalDivero::UniqueName("stream-count"),
        R"({"match": ")" + sql + R"(", "columns": [], "rows": [], "update_count": 3})");
    Model::GetQueryResultsStreamRequest request;
    request.SetQueryExecutionId(FinishedQuery(sql));
    auto outcome = m_client.GetQueryResultsStream(request);
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
    EXPECT_EQ(3, outcome.GetResult().GetUpdateCount());
}

TEST_F(DiveroStreamingService, TooManyRequestsIsCode131AndNotRetriedInEveryForm)
{
    for (const char* form : LocalDivero::JSON_ERROR_FORMS)
    {
        SCOPED_TRACE(form);
        std::string id = FinishedQuery(LocalDivero::UniqueSql("SELECT 8"));
        LocalDivero::Script script(
            LocalDivero::UniqueName("stream-throttle"),
            LocalDivero::OperationFault("GetQueryResultsStream", "QueryExecutionId", id,
                                        R"("kind": "too_many_requests")", form, 1));
        Model::GetQueryResultsStreamRequest request;
        request.SetQueryExecutionId(id);
        auto outcome = m_client.GetQueryResultsStream(request);
        ASSERT_FALSE(outcome.IsSuccess());
        EXPECT_EQ(DiveroStreamingErrors::TOO_MANY_REQUESTS, outcome.GetError().GetErrorType());
        // The same exception name has the code 131 here but 135 in the API client, so the two
        // error enums must not be interchanged.
        EXPECT_EQ(131, static_cast<int>(outcome.GetError().GetErrorType()));
        EXPECT_EQ("TooManyRequestsException", outcome.GetError().GetExceptionName());
        EXPECT_EQ("Too many requests.", outcome.GetError().GetMessage());
        EXPECT_FALSE(outcome.GetError().ShouldRetry());
        // The query has really succeeded and only one request is faulted, so a retry would have
        // returned rows. Every form uses a new query id, which lets the count be absolute.
        EXPECT_EQ(1u, StreamRequestsFor(id).size());
    }
}

TEST_F(DiveroStreamingService, ErrorsWithoutAnErrorBodyAreTakenFromTheStatus)
{
    auto configuration = LocalDivero::Configuration(LocalDivero::Get().streamEndpoint);
    // With no retries allowed, the single fault reaches the caller. The same client then repeats
    // the request by hand and succeeds, which shows that the error was rightly marked as
    // retryable.
    configuration.retryStrategy = std::make_shared<Aws::Client::DefaultRetryStrategy>(0, 0);
    DiveroStreamingClient once(LocalDivero::Credentials(), configuration);
    for (const LocalDivero::BodilessError& form : LocalDivero::BODILESS_ERRORS)
    {
        SCOPED_TRACE(std::string(form.form) + " " + std::to_string(form.status));
        std::string id = FinishedQuery(LocalDivero::UniqueSql("SELECT 10"));
        LocalDivero::Script script(LocalDivero::UniqueName("stream-bodiless"),
                                   LocalDivero::OperationFault("GetQueryResultsStream", "QueryExecutionId",
                                                               id, form.fault, form.form, 1));
        Model::GetQueryResultsStreamRequest request;
        request.SetQueryExecutionId(id);
        auto outcome = once.GetQueryResultsStream(request);
        ASSERT_FALSE(outcome.IsSuccess());
        EXPECT_EQ(form.status, static_cast<int>(outcome.GetError().GetResponseCode()));
        EXPECT_EQ(form.code, static_cast<int>(outcome.GetError().GetErrorType()));
        EXPECT_TRUE(outcome.GetError().ShouldRetry());
        EXPECT_TRUE(once.GetQueryResultsStream(request).IsSuccess()) << "only the first request is faulted";
    }
}

TEST_F(DiveroStreamingService, LongTokensWithCharactersToEscapeAreFollowedAcrossAnEmptyResponse)
{
    std::string sql = LocalDivero::UniqueSql("SELECT n FROM scripted");
    LocalDivero::Script script(
        LocalDivero::UniqueName("stream-pages"),
        LocalDivero::ScriptedRows(sql, 2500, R"("empty_pages": [2], "token_length": 1000)"));
    std::string id = FinishedQuery(sql);
    Model::GetQueryResultsStreamRequest request;
    request.SetQueryExecutionId(id);
    request.SetMaxResults(1000);
    std::vector<std::string> rows;
    std::vector<size_t> rowsPerResponse;
    // The loop normally ends at a response without a token; ten rounds is the upper limit if
    // tokens keep coming.
    for (int response = 0; response < 10; ++response)
    {
        auto outcome = m_client.GetQueryResultsStream(request);
        ASSERT_TRUE(outcome.IsSuccess())
            << outcome.GetError().GetExceptionName() << ": " << outcome.GetError().GetMessage();
        std::stringstream body(ReadAll(outcome.GetResult().GetPayload()));
        std::vector<std::string> lines;
        for (std::string line; std::getline(body, line);)
        {
            lines.push_back(line);
        }
        // The metadata line comes first in the first response, the header row in every response.
        lines.erase(lines.begin(), lines.begin() + (response == 0 ? 2 : 1));
        std::string token;
        // Rows are JSON objects and begin with a brace, so a last line that begins otherwise is
        // the token for the next response. It must be removed before counting, or each response
        // with a token would show one row too many.
        if (!lines.empty() && lines.back().compare(0, 1, "{") != 0)
        {
            token = lines.back();
            lines.pop_back();
        }
        rowsPerResponse.push_back(lines.size());
        rows.insert(rows.end(), lines.begin(), lines.end());
        if (token.empty())
        {
            break;
        }
        EXPECT_EQ(1000u, token.size());
        EXPECT_NE(std::string::npos, token.find("+/="));
        request.SetNextToken(token);
    }
    // Headers were removed above, so only the 2500 data rows count: 1000, 0, 1000 and 500. The API
    // client's pages end in 501 because its header counts as a row.
    EXPECT_EQ((std::vector<size_t>{1000, 0, 1000, 500}), rowsPerResponse);
    ASSERT_EQ(2500u, rows.size());
    EXPECT_EQ(R"({"data":[{"varCharValue":"0"}]})", rows.front());
    EXPECT_EQ(R"({"data":[{"varCharValue":"2499"}]})", rows.back());

    auto logged = StreamRequestsFor(id);
    ASSERT_EQ(4u, logged.size());
    // The second request is the first to carry a token. Its plus, slash and equals signs must be
    // percent-encoded, because a bare plus in a query string may be read as a space.
    EXPECT_NE(std::string::npos, logged[1].View().GetString("query").find("%2B%2F%3D"));
}

TEST_F(DiveroStreamingService, StreamThatStallsMidLineIsReadWhole)
{
    std::string sql = LocalDivero::UniqueSql("SELECT n FROM scripted");
    LocalDivero::Script script(LocalDivero::UniqueName("stream-stall"),
                               LocalDivero::ScriptedRows(sql, 5, R"("stream_stall_seconds": 1)"));
    Model::GetQueryResultsStreamRequest request;
    request.SetQueryExecutionId(FinishedQuery(sql));
    // The clock starts before the call and is read after the payload is drained, so the one-second
    // stall is counted whether it falls within the call or the reading. The bound of 900 ms leaves
    // a little room for timing differences.
    auto began = std::chrono::steady_clock::now();
    auto outcome = m_client.GetQueryResultsStream(request);
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
    std::string body = ReadAll(outcome.GetResult().GetPayload());
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(900));
    // Rows are numbered from 0, so 4 is the last of five. The line break is a separate ordinary
    // literal because a raw string would keep the backslash and the letter as they are.
    EXPECT_NE(std::string::npos, body.find(R"({"data":[{"varCharValue":"4"}]})"
                                           "\n"));
}

// The first response is cut off within its body, so the client must notice the incomplete transfer
// and ask again. Finding the last row, 299, shows that the caller gets the complete second
// response, and the log confirms the two requests.
TEST_F(DiveroStreamingService, ResponseCutByAConnectionResetIsRetried)
{
    std::string sql = LocalDivero::UniqueSql("SELECT n FROM scripted");
    LocalDivero::Script script(
        LocalDivero::UniqueName("stream-cut"),
        LocalDivero::ScriptedRows(
            sql, 300, R"("faults": [{"operation": "GetQueryResultsStream", "kind": "reset_mid_body"}])"));
    std::string id = FinishedQuery(sql);
    Model::GetQueryResultsStreamRequest request;
    request.SetQueryExecutionId(id);
    auto outcome = m_client.GetQueryResultsStream(request);
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
    std::string body = ReadAll(outcome.GetResult().GetPayload());
    EXPECT_NE(std::string::npos, body.find(R"({"data":[{"varCharValue":"299"}]})"
                                           "\n"));
    EXPECT_EQ(2u, StreamRequestsFor(id).size());
}

TEST_F(DiveroStreamingService, CallableAndAsyncFormsDeliverTheOutcome)
{
    std::string id = FinishedQuery("SELECT 9 AS nine");
    Model::GetQueryResultsStreamRequest request;
    request.SetQueryExecutionId(id);
    auto future = m_client.GetQueryResultsStreamCallable(request);
    ASSERT_EQ(std::future_status::ready, future.wait_for(std::chrono::seconds(30)));
    auto outcome = future.get();
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
    EXPECT_NE(std::string::npos, ReadAll(outcome.GetResult().GetPayload()).find("nine"));

    auto context = std::make_shared<Aws::Client::AsyncCallerContext>("stream-ctx");
    std::promise<std::string> seen;
    m_client.GetQueryResultsStreamAsync(
        request,
        [&](const DiveroStreamingClient*, const Model::GetQueryResultsStreamRequest& in_request,
            const Model::GetQueryResultsStreamOutcome& in_outcome,
            const std::shared_ptr<const Aws::Client::AsyncCallerContext>& in_context)
        {
            // Joins the request's id, the success flag and the context's UUID into one string, so
            // a single comparison on the test thread covers all three. A null context would show
            // up as none and would not crash the handler.
            seen.set_value(in_request.GetQueryExecutionId() + "|" +
                           (in_outcome.IsSuccess() ? "ok" : "failed") + "|" +
                           (in_context ? in_context->GetUUID() : std::string("none")));
        },
        context);
    // Taking the future after the call is fine, because the promise keeps its value if the handler
    // has already run.
    auto handled = seen.get_future();
    ASSERT_EQ(std::future_status::ready, handled.wait_for(std::chrono::seconds(30)));
    EXPECT_EQ(id + "|ok|stream-ctx", handled.get());
}
