// Tests of the Glue client against the local Glue peer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "AwsCore/Auth/SimpleAWSCredentialsProvider.h"
#include "AwsCore/Client/RetryStrategy.h"
#include "AwsCore/Credentials/AwsTestSupport.h"
#include "AwsCore/Glue/GlueClient.h"

using Aws::Glue::GlueClient;
using Aws::Glue::GlueErrors;
using Aws::Glue::Model::Column;
using Aws::Glue::Model::GetCatalogImportStatusRequest;
using Aws::Glue::Model::GetDatabasesRequest;
using Aws::Glue::Model::GetTableRequest;
using Aws::Glue::Model::GetTablesRequest;

namespace
{
// Fixed keys are enough for the local peers. The test against the Divero service takes its keys
// from that service's own file instead.
std::shared_ptr<Aws::Auth::AWSCredentialsProvider> TestKeys()
{
    return std::make_shared<Aws::Auth::SimpleAWSCredentialsProvider>("AKIDGLUE", "glue-secret");
}

Aws::Client::ClientConfiguration PlainHttpTo(const std::string& in_url)
{
    Aws::Client::ClientConfiguration configuration;
    configuration.scheme = Aws::Http::Scheme::HTTP;
    configuration.endpointOverride = in_url.substr(in_url.find("://") + 3);
    return configuration;
}

// Keeps the input order, which the callers rely on when they compare whole lists.
std::vector<std::string> NamesWithPrefix(const std::vector<std::string>& in_names,
                                         const std::string& in_prefix)
{
    std::vector<std::string> matching;
    std::copy_if(in_names.begin(), in_names.end(), std::back_inserter(matching),
                 [&](const std::string& in_name)
                 { return in_name.compare(0, in_prefix.size(), in_prefix) == 0; });
    return matching;
}

// Follows the paging tokens to the last page; the names in order and the number of pages.
std::pair<std::vector<std::string>, int> AllDatabaseNames(const GlueClient& in_client, int in_maxResults)
{
    std::vector<std::string> names;
    int pages = 0;
    GetDatabasesRequest request;
    request.SetMaxResults(in_maxResults);
    while (true)
    {
        const auto outcome = in_client.GetDatabases(request);
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded here and the loop is left by hand below.
        EXPECT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
        if (!outcome.IsSuccess())
        {
            break;
        }
        // Counts answered pages only. An empty first page still counts as one.
        ++pages;
        for (const auto& database : outcome.GetResult().GetDatabaseList())
        {
            names.push_back(database.GetName());
        }
        // An empty token marks the last page. Without this exit the loop would start again from
        // the first page.
        if (outcome.GetResult().GetNextToken().empty())
        {
            break;
        }
        // The same request is reused, so the page size stays in force for each following page.
        request.SetNextToken(outcome.GetResult().GetNextToken());
    }
    return {names, pages};
}

// Seeds the shared local Glue once for the whole suite. The tests only read from it, so they can
// run in any order.
class GlueTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The process id and the time in milliseconds keep parallel and repeated runs from seeing
        // each other's databases, as in "gluetest412x1700000000000".
        s_prefix = "gluetest" + std::to_string(getpid()) + "x" +
                   std::to_string(Aws::Utils::DateTime::Now().Millis());
        // The tests count on what the script leaves behind: an "_alpha" database with the table
        // "events" and a "_beta" database with the tables t0 to t4.
        ASSERT_EQ(0, AwsTest::RunCommand({AwsTest::PythonExecutable(),
                                          AwsTest::SourceDir() + "/tests/AwsCore/Glue/seed_glue.py", "--port",
                                          std::to_string(AwsTest::AwsPeerPort()), "--prefix", s_prefix}));
    }

    // Static because the suite's setup is static and each test gets a fixture object of its own.
    static std::string s_prefix;
};

std::string GlueTest::s_prefix;

void ExpectColumn(const Column& in_column, const char* in_name, const char* in_type, const char* in_comment)
{
    EXPECT_EQ(in_name, in_column.GetName());
    EXPECT_EQ(in_type, in_column.GetType());
    EXPECT_EQ(in_comment, in_column.GetComment());
}

TEST_F(GlueTest, DatabasesTablesAndColumnsAreReadBackInOrder)
{
    const GlueClient client(TestKeys(), PlainHttpTo(AwsTest::AwsPeerUrl()));

    const auto databases = AllDatabaseNames(client, 100).first;
    // The list may hold databases of other runs, so it is cut down to this suite's prefix before
    // the order is compared.
    EXPECT_EQ((std::vector<std::string>{s_prefix + "_alpha", s_prefix + "_beta"}),
              NamesWithPrefix(databases, s_prefix));

    const auto tables = client.GetTables(GetTablesRequest().WithDatabaseName(s_prefix + "_alpha"));
    ASSERT_TRUE(tables.IsSuccess()) << tables.GetError().GetMessage();
    ASSERT_EQ(1u, tables.GetResult().GetTableList().size());
    EXPECT_EQ("events", tables.GetResult().GetTableList()[0].GetName());

    const auto table =
        client.GetTable(GetTableRequest().WithDatabaseName(s_prefix + "_alpha").WithName("events"));
    ASSERT_TRUE(table.IsSuccess()) << table.GetError().GetMessage();
    EXPECT_EQ("events", table.GetResult().GetTable().GetName());
    EXPECT_EQ(s_prefix + "_alpha", table.GetResult().GetTable().GetDatabaseName());
    const auto& columns = table.GetResult().GetTable().GetStorageDescriptor().GetColumns();
    // Fatal, so that a short list stops the test before it is indexed.
    ASSERT_EQ(2u, columns.size());
    ExpectColumn(columns[0], "id", "bigint", "row id");
    ExpectColumn(columns[1], "payload", "string", "raw text");
    // Partition keys are reported apart from the ordinary columns, so "day" must not appear among
    // the two checked above.
    const auto& partitionKeys = table.GetResult().GetTable().GetPartitionKeys();
    ASSERT_EQ(1u, partitionKeys.size());
    ExpectColumn(partitionKeys[0], "day", "date", "partition day");
}

TEST_F(GlueTest, PagingTokensAreFollowedWithSmallMaxResults)
{
    const AwsTest::AwsFront front;
    // This client goes around the recording front, so the requests examined at the end come from
    // the paged client alone.
    const GlueClient direct(TestKeys(), PlainHttpTo(AwsTest::AwsPeerUrl()));
    const GlueClient paged(TestKeys(), PlainHttpTo(front.Url()));

    // Other tests may add databases to the shared local Glue meanwhile, so only this suite's are compared.
    const auto whole = AllDatabaseNames(direct, 100);
    const auto inPages = AllDatabaseNames(paged, 1);
    // Rounds up to whole pages of 100: 100 names give 199 / 100 = 1 page and 101 give 2. The
    // maximum covers an empty list, which still takes one page.
    EXPECT_EQ(std::max<size_t>(1, (whole.first.size() + 99) / 100), static_cast<size_t>(whole.second));
    EXPECT_EQ(NamesWithPrefix(whole.first, s_prefix), NamesWithPrefix(inPages.first, s_prefix));
    EXPECT_EQ(2u, NamesWithPrefix(inPages.first, s_prefix).size());
    // With one name to a page, the page count must equal the name count, which also rules out an
    // extra empty page at the end.
    EXPECT_EQ(static_cast<int>(inPages.first.size()), inPages.second);

    std::vector<std::string> tableNames;
    GetTablesRequest request;
    // Five tables in pages of two come as 2, 2 and 1, so three requests and two tokens are
    // expected.
    request.WithDatabaseName(s_prefix + "_beta").WithMaxResults(2);
    std::vector<std::string> tokens;
    while (true)
    {
        const auto outcome = paged.GetTables(request);
        ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
        EXPECT_LE(outcome.GetResult().GetTableList().size(), 2u);
        for (const auto& table : outcome.GetResult().GetTableList())
        {
            tableNames.push_back(table.GetName());
        }
        if (outcome.GetResult().GetNextToken().empty())
        {
            break;
        }
        // Tokens are kept because the request bodies compared below must repeat them exactly.
        tokens.push_back(outcome.GetResult().GetNextToken());
        request.SetNextToken(tokens.back());
    }
    EXPECT_EQ((std::vector<std::string>{"t0", "t1", "t2", "t3", "t4"}), tableNames);
    // Fatal, because both tokens are indexed when the expected bodies are built.
    ASSERT_EQ(2u, tokens.size());

    std::vector<std::string> tableRequests;
    for (const auto& recorded : front.Requests())
    {
        EXPECT_EQ("application/x-amz-json-1.1", recorded.Header("content-type"));
        // The region in the signing scope comes from the default, since PlainHttpTo sets none.
        EXPECT_NE(std::string::npos, recorded.Header("authorization").find("/us-east-1/glue/aws4_request"));
        // The database listing went through the same front, so its requests are filtered out
        // before the bodies are compared.
        if (recorded.Header("x-amz-target") == "AWSGlue.GetTables")
        {
            tableRequests.push_back(recorded.body);
        }
    }
    // Bodies are compared as text, so the member order matters too. The first request has no
    // NextToken member at all, and each later one carries the token of the page before it.
    EXPECT_EQ((std::vector<std::string>{
                  "{\"DatabaseName\":\"" + s_prefix + "_beta\",\"MaxResults\":2}",
                  "{\"DatabaseName\":\"" + s_prefix + "_beta\",\"NextToken\":\"" + tokens[0] + "\",\"MaxResults\":2}",
                  "{\"DatabaseName\":\"" + s_prefix + "_beta\",\"NextToken\":\"" + tokens[1] + "\",\"MaxResults\":2}"}),
              tableRequests);
}

TEST_F(GlueTest, UnknownDatabaseGivesTheGlueErrorWithItsName)
{
    const GlueClient client(TestKeys(), PlainHttpTo(AwsTest::AwsPeerUrl()));
    const std::string missing = s_prefix + "_missing";

    const auto tables = client.GetTables(GetTablesRequest().WithDatabaseName(missing));
    const auto table = client.GetTable(GetTableRequest().WithDatabaseName(missing).WithName("events"));
    // Both calls must report the missing database in the same way, so one set of checks runs over
    // pointers to the two errors. The outcomes outlive the loop.
    for (const auto* error : {&tables.GetError(), &table.GetError()})
    {
        EXPECT_EQ(GlueErrors::ENTITY_NOT_FOUND, error->GetErrorType());
        EXPECT_EQ("EntityNotFoundException", error->GetExceptionName());
        // The message has to name the missing database, not just say that something was not found.
        EXPECT_NE(std::string::npos, error->GetMessage().find(missing)) << error->GetMessage();
        EXPECT_EQ(Aws::Http::HttpResponseCode::BAD_REQUEST, error->GetResponseCode());
        // Asking again would not make the database appear, so the error must not be retried.
        EXPECT_FALSE(error->ShouldRetry());
    }
    EXPECT_FALSE(tables.IsSuccess());
    EXPECT_FALSE(table.IsSuccess());

    const auto noTable =
        client.GetTable(GetTableRequest().WithDatabaseName(s_prefix + "_alpha").WithName("nosuch"));
    ASSERT_FALSE(noTable.IsSuccess());
    EXPECT_EQ(GlueErrors::ENTITY_NOT_FOUND, noTable.GetError().GetErrorType());
    EXPECT_NE(std::string::npos, noTable.GetError().GetMessage().find("nosuch"));
}

TEST(GlueImportStatusTest, LocalDiveroServiceReportsTheImportCompleted)
{
    const std::string text = AwsTest::ReadFile(AwsTest::ServicesDir() + "/divero/ports.json");
    const Aws::Utils::Json::JsonValue ports(text);
    // Both a readable file and an endpoint are required. Without this stop, an empty override
    // would send the client to the regional host instead of the local service.
    ASSERT_TRUE(ports.WasParseSuccessful() && !ports.View().GetString("endpoint").empty())
        << "the \"divero\" fixture is not running";
    Aws::Client::ClientConfiguration configuration;
    configuration.endpointOverride = ports.View().GetString("endpoint");
    // The scheme stays at its default here, unlike in PlainHttpTo, and the service's own
    // certificate authority file is handed to the client with it.
    configuration.caFile = ports.View().GetString("ca_file");
    configuration.region = ports.View().GetString("region");
    const GlueClient client(
        std::make_shared<Aws::Auth::SimpleAWSCredentialsProvider>(
            ports.View().GetString("access_key_id"), ports.View().GetString("secret_access_key")),
        configuration);
    const auto outcome = client.GetCatalogImportStatus(GetCatalogImportStatusRequest());
    ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetExceptionName() << ": "
                                     << outcome.GetError().GetMessage();
    EXPECT_TRUE(outcome.GetResult().GetImportStatus().GetImportCompleted());
}

TEST(GlueImportStatusTest, StandInAnswersBothStatesToAnEmptyRequest)
{
    // Both answers are tried, so a parser that always returned a fixed value would fail one of
    // them.
    for (const bool completed : {true, false})
    {
        const AwsTest::AwsFront front({"--import-completed", completed ? "true" : "false"});
        const GlueClient client(TestKeys(), PlainHttpTo(front.Url()));
        const auto outcome = client.GetCatalogImportStatus(GetCatalogImportStatusRequest());
        ASSERT_TRUE(outcome.IsSuccess()) << outcome.GetError().GetMessage();
        EXPECT_EQ(completed, outcome.GetResult().GetImportStatus().GetImportCompleted());
        EXPECT_EQ("aws-front", outcome.GetResult().GetImportStatus().GetImportedBy());
        // Allows one minute between the peer's time and the local clock. That is tight enough to
        // catch seconds being read as milliseconds.
        EXPECT_NEAR(static_cast<double>(Aws::Utils::DateTime::Now().Millis()),
                    static_cast<double>(outcome.GetResult().GetImportStatus().GetImportTime().Millis()),
                    60000.0);
        const auto requests = front.Requests();
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ("AWSGlue.GetCatalogImportStatus", requests[0].Header("x-amz-target"));
        // A request with no members must still be sent as an empty JSON object, not as an empty
        // body.
        EXPECT_EQ("{}", requests[0].body);
    }
}

TEST(GlueNetworkTest, UnreachableEndpointIsANetworkError)
{
    Aws::Client::ClientConfiguration configuration = PlainHttpTo("http://127.0.0.1:9");
    // With no retries and no delay between them, the test gets its answer from the first failed
    // connection.
    configuration.retryStrategy = std::make_shared<Aws::Client::DefaultRetryStrategy>(0, 0);
    const GlueClient client(TestKeys(), configuration);
    const auto outcome = client.GetDatabases(GetDatabasesRequest().WithMaxResults(1));
    ASSERT_FALSE(outcome.IsSuccess());
    // A core error must reach the caller under its counterpart in the Glue enum, even though no
    // server replied.
    EXPECT_EQ(GlueErrors::NETWORK_CONNECTION, outcome.GetError().GetErrorType());
}

TEST(GlueModelTest, MissingMembersReadAsEmpty)
{
    // The storage descriptor is left out, the partition key has only a name, and an unknown member
    // is added. None of this may disturb the members that are present.
    const Aws::Utils::Json::JsonValue payload(
        "{\"Table\":{\"Name\":\"t\",\"PartitionKeys\":[{\"Name\":\"p\"}]},\"Unknown\":[1,2]}");
    ASSERT_TRUE(payload.WasParseSuccessful());
    const Aws::Glue::Model::GetTableResult result(
        Aws::ZazireWebServiceResult<Aws::Utils::Json::JsonValue>(payload, {}));
    EXPECT_EQ("t", result.GetTable().GetName());
    // Reading through the absent descriptor gives an empty column list, so callers need no
    // presence check first.
    EXPECT_TRUE(result.GetTable().GetStorageDescriptor().GetColumns().empty());
    ASSERT_EQ(1u, result.GetTable().GetPartitionKeys().size());
    ExpectColumn(result.GetTable().GetPartitionKeys()[0], "p", "", "");
}

TEST(GlueModelTest, RequestsSerializeOnlyWhatIsSet)
{
    // An unset page size must be left out, not sent as zero.
    EXPECT_EQ("{}", GetDatabasesRequest().SerializePayload());
    EXPECT_EQ("{\"NextToken\":\"n\",\"MaxResults\":5}",
              GetDatabasesRequest().WithNextToken("n").WithMaxResults(5).SerializePayload());
    // The quote inside the database name must be escaped, or the payload would end the string
    // early and no longer be valid JSON.
    EXPECT_EQ("{\"DatabaseName\":\"d\\\"q\",\"Name\":\"t\"}",
              GetTableRequest().WithDatabaseName("d\"q").WithName("t").SerializePayload());
    const auto headers = GetTablesRequest().GetHeaders();
    // Header names are looked up in lower case, and a missing one makes the lookup throw, which
    // fails the test.
    EXPECT_EQ("AWSGlue.GetTables", headers.at("x-amz-target"));
    EXPECT_EQ("application/x-amz-json-1.1", headers.at("content-type"));
}
}  // namespace

namespace
{
TEST(GlueEndpointTest, OverrideElseRegionalHost)
{
    struct Case
    {
        std::string endpointOverride;
        Aws::Http::Scheme scheme;
        std::string region;
        std::string expected;
    };
    // The STS endpoint variable is set to show that it does not reach the Glue client.
    AwsTest::ScopedEnvironment environment;
    environment.Set("AWS_ENDPOINT_URL_STS", "http://sts.test:1");
    // An override without a scheme takes the configured one, while an override with its own scheme
    // keeps it: the second case stays on HTTP although HTTPS is configured. With no override the
    // host is built from the region, an empty region counts as us-east-1, and a region in China
    // gets the longer domain ending.
    for (const Case& c :
         {Case{"glue.test:8443", Aws::Http::Scheme::HTTPS, "us-east-1", "https://glue.test:8443/"},
          Case{"http://glue.test:1", Aws::Http::Scheme::HTTPS, "us-east-1", "http://glue.test:1/"},
          Case{"", Aws::Http::Scheme::HTTPS, "eu-west-1", "https://glue.eu-west-1.amazonaws.com/"},
          Case{"", Aws::Http::Scheme::HTTP, "", "http://glue.us-east-1.amazonaws.com/"},
          Case{"", Aws::Http::Scheme::HTTPS, "cn-northwest-1",
               "https://glue.cn-northwest-1.amazonaws.com.cn/"}})
    {
        Aws::Client::ClientConfiguration configuration;
        configuration.endpointOverride = c.endpointOverride;
        configuration.scheme = c.scheme;
        configuration.region = c.region;
        // Only the client's endpoint is read and no request is sent, so the hosts need not exist.
        EXPECT_EQ(c.expected, GlueClient(TestKeys(), configuration).GetEndpoint().GetURIString());
    }
}
}  // namespace
