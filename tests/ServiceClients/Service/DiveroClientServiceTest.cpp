/*
 * Drives a DiveroClient over HTTP against the endpoint that LocalDivero supplies and checks both
 * ends of the exchange: the outcome the caller receives and the request the service logged. The
 * fixture gives the client a base path that no other test uses, so log counts are not disturbed by
 * other traffic. Query tests start a query, poll it until it leaves the waiting states, then read
 * its rows or description. Fault tests first register a script tied to a unique id or SQL text,
 * then send the request it matches, and use the log to tell a retried call from a single one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "AwsCore/Auth/SimpleAWSCredentialsProvider.h"
#include "AwsCore/Client/AsyncCallerContext.h"
#include "AwsCore/Client/RetryStrategy.h"
#include "ServiceClients/Divero/DiveroClient.h"
#include "ServiceClients/Divero/Model/DiveroRequests.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"
#include "fakes/ServiceClients/LocalDivero.h"

using namespace Aws::Divero;
using Aws::Utils::Json::JsonValue;
using Aws::Utils::Json::JsonView;

namespace
{
// Collects names into a set so that a comparison ignores member order and still fails on an extra
// or a missing member.
std::set<std::string> MemberNames(const JsonView& in_object)
{
    std::set<std::string> names;
    for (const auto& entry : in_object.GetAllObjects())
    {
        names.insert(entry.first);
    }
    return names;
}

class DiveroClientService : public ::testing::Test
{
protected:
    // Every request of this test goes to a base path of its own; the service logs it as m_path + "/".
    const std::string m_basePath = "/" + LocalDivero::UniqueName("client");
    // Members are initialised in declaration order, and both this path and the client's endpoint
    // are built from m_basePath, so m_basePath has to stay declared first.
    const std::string m_path = m_basePath + "/";
    DiveroClient m_client{LocalDivero::Credentials(),
                          LocalDivero::Configuration(LocalDivero::Get().endpoint + m_basePath)};

    // Counts this test's log entries for one operation. GoogleTest builds a new fixture for each
    // test, so the count starts at zero there, but it keeps growing across the iterations of a
    // loop inside one test.
    size_t Logged(const std::string& in_operation)
    {
        return LocalDivero::LoggedAt(m_path, "ZazireDivero." + in_operation).size();
    }

    std::string StartQuery(const std::string& in_sql)
    {
        Model::StartQueryExecutionRequest request;
        request.SetQueryString(in_sql);
        auto outcome = m_client.StartQueryExecution(request);
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function returning a string. After a failed start the function still returns whatever
        // id the result holds, which is why a caller may check it for being empty.
        EXPECT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
        return outcome.GetResult().GetQueryExecutionId();
    }

    // Polls about every 50 ms for up to 30 seconds and returns the first state that is not QUEUED,
    // RUNNING or SUBMITTED. That can be a failure state as well, so callers compare the result
    // with SUCCEEDED. A failed poll or an expired deadline gives NOT_SET; only the failed poll
    // records a test failure here.
    Model::QueryExecutionState WaitUntilFinished(const std::string& in_id)
    {
        Model::GetQueryExecutionRequest request;
        request.SetQueryExecutionId(in_id);
        // The steady clock keeps the limit correct even if the system time is adjusted during the
        // wait.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline)
        {
            auto outcome = m_client.GetQueryExecution(request);
            if (!outcome.IsSuccess())
            {
                ADD_FAILURE() << outcome.GetError().GetMessage();
                break;
            }
            Model::QueryExecutionState state = outcome.GetResult().GetQueryExecution().GetStatus().GetState();
            if (state != Model::QueryExecutionState::QUEUED && state != Model::QueryExecutionState::RUNNING &&
                state != Model::QueryExecutionState::SUBMITTED)
            {
                return state;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Model::QueryExecutionState::NOT_SET;
    }
};
}  // namespace

// Covers the smallest possible call. A request with no members must still carry a JSON object as
// its body, plus the version and signature headers.
TEST_F(DiveroClientService, RequestWithoutMembersIsSignedAndSentAsJson11)
{
    auto outcome = m_client.GetCatalogs(Model::GetCatalogsRequest());
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetExceptionName() << ": "
                                     << outcome.GetError().GetMessage();
    EXPECT_FALSE(outcome.GetResult().GetCatalogs().empty());

    auto logged = LocalDivero::LoggedAt(m_path, "ZazireDivero.GetCatalogs");
    ASSERT_EQ(1u, logged.size());
    // A JsonView does not own its data, so logged must outlive entry and the headers view taken
    // from it.
    JsonView entry = logged[0].View();
    EXPECT_EQ("POST", entry.GetString("method"));
    EXPECT_EQ("{}", entry.GetString("body"));
    JsonView headers = entry.GetObject("headers");
    EXPECT_EQ("application/x-amz-json-1.1", headers.GetString("content-type"));
    EXPECT_EQ("2016-04-27", headers.GetString("x-amz-api-version"));
    // A version 4 signature scope ends in region/service/aws4_request, so this fragment shows that
    // the client signed for the service name divero.
    EXPECT_NE(std::string::npos, headers.GetString("authorization").find("/divero/aws4_request"));
}

TEST_F(DiveroClientService, WrongSecretIsRefusedByTheService)
{
    // The access key id is the valid one and only the secret differs, so the refusal comes from
    // the signature and not from an unknown key.
    auto wrong =
        std::make_shared<Aws::Auth::SimpleAWSCredentialsProvider>(LocalDivero::Get().accessKeyId, "wrong");
    // This client uses the default configuration without the test's base path, so its request is
    // not looked up through m_path.
    DiveroClient client(wrong, LocalDivero::Configuration());
    auto outcome = client.GetCatalogs(Model::GetCatalogsRequest());
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ(Aws::Http::HttpResponseCode::BAD_REQUEST, outcome.GetError().GetResponseCode());
}

TEST_F(DiveroClientService, StartQueryExecutionSendsQueryStringAndToken)
{
    Model::StartQueryExecutionRequest request;
    request.SetQueryString("SELECT 1");
    // The copy is taken before either request is sent. It has to carry the same token as the
    // original, otherwise the service would start two queries and the ids compared below would
    // differ.
    Model::StartQueryExecutionRequest copy(request);

    auto first = m_client.StartQueryExecution(request);
    auto second = m_client.StartQueryExecution(copy);
    ASSERT_TRUE(first.IsSuccess()) << first.GetError().GetMessage();
    ASSERT_TRUE(second.IsSuccess()) << second.GetError().GetMessage();
    EXPECT_EQ(first.GetResult().GetQueryExecutionId(), second.GetResult().GetQueryExecutionId())
        << "a copied request keeps its token, so the service treats it as the same start";

    auto logged = LocalDivero::LoggedAt(m_path, "ZazireDivero.StartQueryExecution");
    ASSERT_EQ(2u, logged.size());
    for (const JsonValue& entry : logged)
    {
        // The log stores the body as a string inside its own JSON, so it needs a second parse
        // before its members can be examined.
        JsonValue body(entry.View().GetString("body"));
        ASSERT_TRUE(body.WasParseSuccessful());
        // Comparing the whole set of names proves that members which were never set are left out
        // of the body, not sent as empty or null values.
        EXPECT_EQ((std::set<std::string>{"QueryString", "ClientRequestToken"}), MemberNames(body.View()));
        EXPECT_EQ("SELECT 1", body.View().GetString("QueryString"));
        EXPECT_EQ(request.GetClientRequestToken(), body.View().GetString("ClientRequestToken"));
    }
    // 36 is the length of a UUID in text form: 32 hexadecimal digits and 4 hyphens. The test never
    // sets a token, so the request must have produced it itself.
    EXPECT_EQ(36u, request.GetClientRequestToken().size());
}

TEST_F(DiveroClientService, QueryRunsAndItsPageIsRead)
{
    std::string id = StartQuery("SELECT 1 AS one");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(Model::QueryExecutionState::SUCCEEDED, WaitUntilFinished(id));

    Model::GetQueryResultsRequest page;
    page.SetQueryExecutionId(id);
    page.SetMaxResults(10);
    auto outcome = m_client.GetQueryResults(page);
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
    const Model::ResultSet& results = outcome.GetResult().GetResultSet();
    ASSERT_EQ(1u, results.GetResultSetMetadata().GetColumnInfo().size());
    EXPECT_EQ("one", results.GetResultSetMetadata().GetColumnInfo()[0].GetName());
    // The first row holds the column names, so one row of data gives two rows and the value 1 is
    // found at index 1.
    ASSERT_EQ(2u, results.GetRows().size());
    ASSERT_EQ(1u, results.GetRows()[1].GetData().size());
    EXPECT_EQ("1", results.GetRows()[1].GetData()[0].GetVarCharValue());
    EXPECT_EQ(0, outcome.GetResult().GetUpdateCount());

    // The query has already finished here, so this checks that stopping a completed query is
    // accepted and not reported as an error.
    Model::StopQueryExecutionRequest stop;
    stop.SetQueryExecutionId(id);
    EXPECT_TRUE(m_client.StopQueryExecution(stop).IsSuccess());
}

// Uses a path one level below the fixture's. The request must be logged under the longer path
// only, so a client that dropped or shortened the endpoint path would fail one of the two counts.
TEST_F(DiveroClientService, EndpointPathPrefixesEveryRequest)
{
    std::string basePath = m_basePath + "/nested";
    DiveroClient client(LocalDivero::Credentials(),
                        LocalDivero::Configuration(LocalDivero::Get().endpoint + basePath));
    auto outcome = client.GetCatalogs(Model::GetCatalogsRequest());
    EXPECT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
    EXPECT_EQ(1u, LocalDivero::LoggedAt(basePath + "/", "ZazireDivero.GetCatalogs").size());
    EXPECT_EQ(0u, Logged("GetCatalogs"));
}

TEST_F(DiveroClientService, InvalidRequestIsCode133WithTheServiceMessageAndNotRetried)
{
    // The id was never returned by a start call, so the service itself produces the error and no
    // script is needed.
    std::string id = LocalDivero::UniqueName("no-such-query");
    Model::GetQueryExecutionRequest request;
    request.SetQueryExecutionId(id);
    auto outcome = m_client.GetQueryExecution(request);
    ASSERT_FALSE(outcome.IsSuccess());
    EXPECT_EQ(DiveroErrors::INVALID_REQUEST, outcome.GetError().GetErrorType());
    // Pins the numeric value next to the enumerator, so renumbering the enum breaks the test even
    // though the symbolic comparison above would still pass.
    EXPECT_EQ(133, static_cast<int>(outcome.GetError().GetErrorType()));
    EXPECT_EQ("InvalidRequestException", outcome.GetError().GetExceptionName());
    EXPECT_EQ("QueryExecution " + id + " was not found", outcome.GetError().GetMessage());
    EXPECT_FALSE(outcome.GetError().ShouldRetry());
    EXPECT_EQ(Aws::Http::HttpResponseCode::BAD_REQUEST, outcome.GetError().GetResponseCode());
    // A failed outcome still has a readable result in its default state, which lets callers such
    // as a polling loop read the state without first testing for success.
    EXPECT_EQ(Model::QueryExecutionState::NOT_SET,
              outcome.GetResult().GetQueryExecution().GetStatus().GetState());
    EXPECT_EQ(1u, Logged("GetQueryExecution"));
}

// Runs each fault in each JSON error form, so the code, name and message must not depend on how
// the service wrote the error. The last case uses a name without a code of its own: it maps to 100
// but keeps its name and message.
TEST_F(DiveroClientService, ScriptedServiceErrorsMapToTheirCodesInEveryForm)
{
    struct Case
    {
        const char* fault;
        int code;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {R"("kind": "too_many_requests")", 135, "TooManyRequestsException", "Too many requests."},
        {R"("error": "EntityNotFoundException", "status": 400, "message": "gone")", 129,
         "EntityNotFoundException", "gone"},
        {R"("error": "MysteryFailureException", "status": 400, "message": "odd")", 100,
         "MysteryFailureException", "odd"},
    };
    for (const char* form : LocalDivero::JSON_ERROR_FORMS)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(form) + " " + c.name);
            std::string id = LocalDivero::UniqueName("scripted");
            // The script matches on the id created for this iteration, and the final argument
            // limits it to one faulted request. A retry would therefore get past the fault and
            // receive the service's answer about an unknown query, with a different message.
            LocalDivero::Script script(
                id,
                LocalDivero::OperationFault("GetQueryExecution", "QueryExecutionId", id, c.fault, form, 1));
            Model::GetQueryExecutionRequest request;
            request.SetQueryExecutionId(id);
            // The loops share one base path, so the log already holds entries from earlier
            // iterations and only the difference is meaningful.
            size_t before = Logged("GetQueryExecution");
            auto outcome = m_client.GetQueryExecution(request);
            ASSERT_FALSE(outcome.IsSuccess());
            EXPECT_EQ(c.code, static_cast<int>(outcome.GetError().GetErrorType()));
            EXPECT_EQ(c.name, outcome.GetError().GetExceptionName());
            EXPECT_EQ(c.message, outcome.GetError().GetMessage());
            EXPECT_EQ(Aws::Http::HttpResponseCode::BAD_REQUEST, outcome.GetError().GetResponseCode());
            EXPECT_FALSE(outcome.GetError().ShouldRetry());
            EXPECT_EQ(before + 1, Logged("GetQueryExecution")) << "must not be retried";
        }
    }
}

// Checks that an error without a usable body gets its code from the HTTP status, has an empty
// exception name and is marked as retryable. Two clients share one script that faults two
// requests: the first client takes one fault without retrying, the second meets the other and
// retries.
TEST_F(DiveroClientService, ErrorsWithoutAnErrorBodyAreTakenFromTheStatusAndRetried)
{
    for (const LocalDivero::BodilessError& form : LocalDivero::BODILESS_ERRORS)
    {
        SCOPED_TRACE(std::string(form.form) + " " + std::to_string(form.status));
        std::string id = LocalDivero::UniqueName("bodiless");
        LocalDivero::Script script(id, LocalDivero::OperationFault("GetQueryExecution", "QueryExecutionId",
                                                                   id, form.fault, form.form, 2));
        Model::GetQueryExecutionRequest request;
        request.SetQueryExecutionId(id);

        auto configuration = LocalDivero::Configuration(LocalDivero::Get().endpoint + m_basePath);
        // A maximum of zero retries makes this client return the first fault directly and leaves
        // the second one for m_client.
        configuration.retryStrategy = std::make_shared<Aws::Client::DefaultRetryStrategy>(0, 0);
        DiveroClient once(LocalDivero::Credentials(), configuration);
        auto outcome = once.GetQueryExecution(request);
        ASSERT_FALSE(outcome.IsSuccess());
        EXPECT_EQ(form.status, static_cast<int>(outcome.GetError().GetResponseCode()));
        EXPECT_EQ(form.code, static_cast<int>(outcome.GetError().GetErrorType()));
        EXPECT_EQ("", outcome.GetError().GetExceptionName());
        EXPECT_TRUE(outcome.GetError().ShouldRetry());

        // The default client retries the second fault and then reads the service's own answer.
        size_t before = Logged("GetQueryExecution");
        auto retried = m_client.GetQueryExecution(request);
        // The id belongs to no real query, so INVALID_REQUEST can only come from the unfaulted
        // answer. The log therefore grows by two: the faulted attempt and its retry.
        EXPECT_EQ(DiveroErrors::INVALID_REQUEST, retried.GetError().GetErrorType());
        EXPECT_EQ(before + 2, Logged("GetQueryExecution"));
    }
}

// The local service accepts signatures for eu-west-1 only. Another region and an empty one must
// both be refused, which shows that the client signs with the configured value and does not
// replace it. The last call is the control: the same operation succeeds with the unchanged
// configuration.
TEST_F(DiveroClientService, ClientSignsForItsConfiguredRegion)
{
    for (const char* region : {"us-east-1", ""})
    {
        auto configuration = LocalDivero::Configuration(LocalDivero::Get().endpoint + m_basePath);
        configuration.region = region;
        DiveroClient client(LocalDivero::Credentials(), configuration);
        auto outcome = client.GetCatalogs(Model::GetCatalogsRequest());
        ASSERT_FALSE(outcome.IsSuccess()) << region;
        EXPECT_EQ("InvalidSignatureException", outcome.GetError().GetExceptionName());
        EXPECT_NE(std::string::npos,
                  outcome.GetError().GetMessage().find("Credential should be scoped to a valid region"));
    }
    EXPECT_EQ("eu-west-1", LocalDivero::Get().region);
    EXPECT_TRUE(m_client.GetCatalogs(Model::GetCatalogsRequest()).IsSuccess());
}

TEST_F(DiveroClientService, PagesAreFollowedAcrossAnEmptyPageWithLongTokens)
{
    std::string sql = LocalDivero::UniqueSql("SELECT n FROM scripted");
    // The script has to exist before StartQuery, because it is matched by the SQL text. It serves
    // 2500 rows in pages of 1000 and makes the second page empty, although more rows follow it.
    LocalDivero::Script script(LocalDivero::UniqueName("pages"),
                               LocalDivero::ScriptedRows(sql, 2500, R"("page_size": 1000, "empty_pages": [2],
                                                                    "token_length": 1024)"));
    std::string id = StartQuery(sql);
    ASSERT_EQ(Model::QueryExecutionState::SUCCEEDED, WaitUntilFinished(id));

    Model::GetQueryResultsRequest page;
    page.SetQueryExecutionId(id);
    std::vector<size_t> sizes;
    std::vector<std::string> values;
    do
    {
        auto outcome = m_client.GetQueryResults(page);
        ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
        sizes.push_back(outcome.GetResult().GetResultSet().GetRows().size());
        for (const Model::Row& row : outcome.GetResult().GetResultSet().GetRows())
        {
            values.push_back(row.GetData().at(0).GetVarCharValue());
        }
        // The reference points into outcome, which ends with this iteration. The token is
        // therefore stored in page, and the loop condition reads it from there.
        const std::string& token = outcome.GetResult().GetNextToken();
        EXPECT_TRUE(token.empty() || token.size() == 1024u) << token.size();
        page.SetNextToken(token);
    } while (!page.GetNextToken().empty() && sizes.size() < 10);
    // The header row counts towards the first page: 2500 + 1 = 2501 rows, split into 1000, then
    // the empty page, then 1000 and the remaining 501. The first page thus holds the header and
    // values 0 to 998.
    EXPECT_EQ((std::vector<size_t>{1000, 0, 1000, 501}), sizes);
    ASSERT_EQ(2501u, values.size());
    EXPECT_EQ("n", values.front());
    EXPECT_EQ("0", values[1]);
    EXPECT_EQ("2499", values.back());
}

TEST_F(DiveroClientService, ExponentFormTimestampsAreRead)
{
    std::string sql = LocalDivero::UniqueSql("SELECT 3");
    // The SQL is pasted into the JSON without escaping, so it must not contain quotes or
    // backslashes.
    LocalDivero::Script script(LocalDivero::UniqueName("exponent"),
                               R"({"match": ")" + sql + R"(", "timestamp_form": "exponent"})");
    int64_t before = Aws::Utils::DateTime::Now().Millis();
    std::string id = StartQuery(sql);
    ASSERT_EQ(Model::QueryExecutionState::SUCCEEDED, WaitUntilFinished(id));
    Model::GetQueryExecutionRequest request;
    request.SetQueryExecutionId(id);
    auto outcome = m_client.GetQueryExecution(request);
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
    const Model::QueryExecutionStatus& status = outcome.GetResult().GetQueryExecution().GetStatus();
    // The clock is read before the query starts, so the submission time should lie close to it.
    // Five seconds of tolerance absorbs delays but still catches a wrongly scaled value, such as
    // seconds taken for milliseconds.
    EXPECT_NEAR(static_cast<double>(before), static_cast<double>(status.GetSubmissionDateTime().Millis()),
                5000.0);
    EXPECT_GE(status.GetCompletionDateTime().Millis(), status.GetSubmissionDateTime().Millis());
}

// The first response breaks off in the middle of its body. The client must discard that partial
// page and fetch it again, so the caller sees 300 data rows plus the header, and the log shows two
// requests for one call.
TEST_F(DiveroClientService, PageCutByAConnectionResetIsRetried)
{
    std::string sql = LocalDivero::UniqueSql("SELECT n FROM numbers WHERE n <= 300");
    LocalDivero::Script script(
        LocalDivero::UniqueName("cut"),
        R"({"match": ")" + sql +
            R"(", "faults": [{"operation": "GetQueryResults", "kind": "reset_mid_body"}]})");
    std::string id = StartQuery(sql);
    ASSERT_EQ(Model::QueryExecutionState::SUCCEEDED, WaitUntilFinished(id));
    Model::GetQueryResultsRequest page;
    page.SetQueryExecutionId(id);
    auto outcome = m_client.GetQueryResults(page);
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
    EXPECT_EQ(301u, outcome.GetResult().GetResultSet().GetRows().size());
    EXPECT_EQ(2u, Logged("GetQueryResults"));
}

TEST_F(DiveroClientService, CallableFutureResolvesWithTheOutcome)
{
    Model::StartQueryExecutionRequest request;
    request.SetQueryString("SELECT 2");
    auto future = m_client.StartQueryExecutionCallable(request);
    // Changed while the call may still be queued. The description read below must show SELECT 2,
    // which proves that the call works on its own copy of the request.
    request.SetQueryString("SELECT 'changed after the call'");
    // wait_for returns deferred for a task that would only run inside get(), so requiring ready
    // also proves that the call runs without the caller's help.
    ASSERT_EQ(std::future_status::ready, future.wait_for(std::chrono::seconds(30)));
    auto outcome = future.get();
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
    EXPECT_FALSE(outcome.GetResult().GetQueryExecutionId().empty());

    Model::GetQueryExecutionRequest poll;
    poll.SetQueryExecutionId(outcome.GetResult().GetQueryExecutionId());
    auto described = m_client.GetQueryExecutionCallable(poll).get();
    ASSERT_TRUE(described.IsSuccess());
    EXPECT_EQ("SELECT 2", described.GetResult().GetQueryExecution().GetQuery());

    Model::GetQueryExecutionRequest missing;
    missing.SetQueryExecutionId(LocalDivero::UniqueName("missing"));
    // A service error arrives as an ordinary failed outcome through the future, so get() does not
    // throw for it.
    auto failed = m_client.GetQueryExecutionCallable(missing).get();
    EXPECT_EQ(DiveroErrors::INVALID_REQUEST, failed.GetError().GetErrorType());
}

TEST_F(DiveroClientService, AsyncCallHandsItsContextBackToTheHandler)
{
    for (bool withContext : {true, false})
    {
        auto context = withContext ? std::make_shared<Aws::Client::AsyncCallerContext>("ctx-1") : nullptr;
        // A promise can be fulfilled only once, so each iteration needs a new one.
        std::promise<void> done;
        const DiveroClient* seenClient = nullptr;
        std::shared_ptr<const Aws::Client::AsyncCallerContext> seenContext;
        bool success = false;
        size_t catalogs = 0;
        m_client.GetCatalogsAsync(
            Model::GetCatalogsRequest(),
            [&](const DiveroClient* in_client, const Model::GetCatalogsRequest& in_request,
                const Model::GetCatalogsOutcome& in_outcome,
                const std::shared_ptr<const Aws::Client::AsyncCallerContext>& in_context)
            {
                seenClient = in_client;
                seenContext = in_context;
                success = in_outcome.IsSuccess();
                catalogs = in_outcome.GetResult().GetCatalogs().size();
                EXPECT_STREQ("GetCatalogs", in_request.GetServiceRequestName());
                // This must stay the last statement of the handler. Setting the promise makes the
                // earlier writes visible to the waiting test thread, which then reads those plain
                // variables without a lock.
                done.set_value();
            },
            context);
        ASSERT_EQ(std::future_status::ready, done.get_future().wait_for(std::chrono::seconds(30)));
        EXPECT_EQ(&m_client, seenClient);
        // Compares addresses, so the handler must receive the same context object and not a copy;
        // in the second iteration both pointers are null.
        EXPECT_EQ(context.get(), seenContext.get());
        EXPECT_TRUE(success);
        EXPECT_GT(catalogs, 0u);
    }
}

TEST_F(DiveroClientService, AsyncCallSendsTheRequestAsItWasAtTheCall)
{
    std::string first = LocalDivero::UniqueName("missing-a");
    std::string second = LocalDivero::UniqueName("missing-b");
    std::promise<std::string> seen;
    {
        // The request lives on the heap inside this block so that it is both altered and destroyed
        // soon after the call. The handler must still see the first id, and the error message
        // shows which id actually reached the service.
        auto request = std::make_unique<Model::GetQueryExecutionRequest>();
        request->SetQueryExecutionId(first);
        m_client.GetQueryExecutionAsync(
            *request, [&](const DiveroClient*, const Model::GetQueryExecutionRequest& in_request,
                          const Model::GetQueryExecutionOutcome& in_outcome,
                          const std::shared_ptr<const Aws::Client::AsyncCallerContext>&)
            { seen.set_value(in_request.GetQueryExecutionId() + "|" + in_outcome.GetError().GetMessage()); });
        request->SetQueryExecutionId(second);
    }
    auto future = seen.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(std::chrono::seconds(30)));
    EXPECT_EQ(first + "|QueryExecution " + first + " was not found", future.get());
}

TEST_F(DiveroClientService, ClientDestroyedWithQueuedCallsWaitsForThem)
{
    // Declared outside the block because the handlers write to it until the client's destructor
    // has finished. It is atomic because handlers may run on executor threads at the same time.
    std::atomic<int> handled{0};
    {
        DiveroClient client(LocalDivero::Credentials(), LocalDivero::Configuration());
        for (int i = 0; i < 4; ++i)
        {
            client.GetCatalogsAsync(Model::GetCatalogsRequest(),
                                    [&](const DiveroClient*, const Model::GetCatalogsRequest&,
                                        const Model::GetCatalogsOutcome& in_outcome,
                                        const std::shared_ptr<const Aws::Client::AsyncCallerContext>&)
                                    {
                                        if (in_outcome.IsSuccess())
                                        {
                                            ++handled;
                                        }
                                    });
        }
        // An Async call without a handler still runs and must not end the executor's thread.
        client.GetCatalogsAsync(Model::GetCatalogsRequest(), GetCatalogsResponseReceivedHandler());
    }
    // Nothing in the test waits explicitly, so the count can only be relied on to be 4 if the
    // destructor returns after the queued calls and their handlers have completed.
    EXPECT_EQ(4, handled.load());
}
