/*
 * Builds request objects, serializes them and checks the JSON body or the headers they would send,
 * without any network traffic. Most bodies go through Parse and are compared by their set of
 * member names, so key order is irrelevant while a missing or surplus member fails. The recurring
 * rule is that a member is written because its setter ran, whatever its value. Two request types
 * also fill in an identifier of their own before the caller sets anything.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "ServiceClients/Divero/Model/DiveroRequests.h"

using namespace Aws::Divero::Model;
using Aws::Utils::Json::JsonValue;
using Aws::Utils::Json::JsonView;

namespace
{
// EXPECT is used because the ASSERT macros can only return from void functions. Unparsable text is
// therefore reported here with its content, and the calling test still runs on.
JsonValue Parse(const std::string& in_text)
{
    JsonValue value(in_text);
    EXPECT_TRUE(value.WasParseSuccessful()) << in_text;
    return value;
}

// Collects only the top level of the object. Nested shapes need a call of their own on the inner
// view.
std::set<std::string> MemberNames(const JsonView& in_object)
{
    std::set<std::string> names;
    for (const auto& entry : in_object.GetAllObjects())
    {
        names.insert(entry.first);
    }
    return names;
}

// The local static compiles the expression once, on first use. It accepts upper-case hexadecimal
// only, so a generator switched to lower case would fail these tests.
const std::regex& UuidPattern()
{
    static const std::regex s_pattern("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    return s_pattern;
}
}  // namespace

TEST(RequestSerialization, StartQueryExecutionWithOnlyQueryStringSendsQueryAndFreshToken)
{
    StartQueryExecutionRequest request;
    request.SetQueryString("SELECT 1");
    JsonValue body = Parse(request.SerializePayload());

    // The exact set proves that the unset members are left out rather than sent as null or empty.
    EXPECT_EQ((std::set<std::string>{"QueryString", "ClientRequestToken"}), MemberNames(body.View()));
    EXPECT_EQ("SELECT 1", body.View().GetString("QueryString"));
    std::string token = body.View().GetString("ClientRequestToken");
    // 32 hexadecimal digits plus 4 hyphens make 36 characters.
    EXPECT_EQ(36u, token.size());
    EXPECT_TRUE(std::regex_match(token, UuidPattern())) << token;
    EXPECT_TRUE(request.ClientRequestTokenHasBeenSet());
    EXPECT_FALSE(request.QueryExecutionContextHasBeenSet());
}

TEST(RequestSerialization, StartQueryExecutionTokenIsFreshPerRequestAndKeptByCopies)
{
    StartQueryExecutionRequest first;
    StartQueryExecutionRequest second;
    // The tokens already differ before anything is serialized, so they are drawn when the request
    // is constructed and not by SerializePayload.
    EXPECT_NE(first.GetClientRequestToken(), second.GetClientRequestToken());

    StartQueryExecutionRequest copy(first);
    StartQueryExecutionRequest assigned;
    assigned = first;
    // The move takes from a separate copy, because first must keep its token for the comparisons
    // below.
    StartQueryExecutionRequest temporary(first);
    StartQueryExecutionRequest moved(std::move(temporary));
    EXPECT_EQ(first.GetClientRequestToken(), copy.GetClientRequestToken());
    EXPECT_EQ(first.GetClientRequestToken(), assigned.GetClientRequestToken());
    EXPECT_EQ(first.GetClientRequestToken(), moved.GetClientRequestToken());
    // Serializing the copy must write the token it took over. Drawing a new one at this point
    // would pass the getter checks above but fail here.
    EXPECT_EQ(first.GetClientRequestToken(),
              Parse(copy.SerializePayload()).View().GetString("ClientRequestToken"));
}

TEST(RequestSerialization, StopQueryExecutionPresetsAnIdThatTheCallerReplaces)
{
    StopQueryExecutionRequest request;
    // The flag is true although no setter has run, so it cannot tell whether the caller supplied
    // an id. Without the setter call below, the generated UUID would be the id in the request.
    EXPECT_TRUE(request.QueryExecutionIdHasBeenSet());
    EXPECT_TRUE(std::regex_match(request.GetQueryExecutionId(), UuidPattern()));
    request.SetQueryExecutionId("q-1");
    JsonValue body = Parse(request.SerializePayload());
    EXPECT_EQ((std::set<std::string>{"QueryExecutionId"}), MemberNames(body.View()));
    EXPECT_EQ("q-1", body.View().GetString("QueryExecutionId"));
}

TEST(RequestSerialization, RequestsWithoutMembersSendExactlyAnEmptyObject)
{
    // These compare the raw text, so even added whitespace would fail.
    EXPECT_EQ("{}", GetCatalogsRequest().SerializePayload());
    EXPECT_EQ("{}", GetAccountConfigurationRequest().SerializePayload());
    EXPECT_EQ("{}", GetExecutionEnginesRequest().SerializePayload());
    // No id is preset here, unlike in StopQueryExecutionRequest, so an untouched request has
    // nothing to write.
    EXPECT_EQ("{}", GetQueryExecutionRequest().SerializePayload());
}

TEST(RequestSerialization, EveryRequestHasItsTargetContentTypeAndVersionHeaders)
{
    struct Case
    {
        // The unique_ptr makes Case move-only. The cases are pushed one at a time because an
        // initializer list for the vector would have to copy them.
        std::unique_ptr<Aws::Divero::DiveroRequest> request;
        std::string name;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<GetCatalogsRequest>(), "GetCatalogs"});
    cases.push_back({std::make_unique<StartQueryExecutionRequest>(), "StartQueryExecution"});
    cases.push_back({std::make_unique<UpdateQueryExecutionStatsRequest>(), "UpdateQueryExecutionStats"});
    cases.push_back({std::make_unique<BatchGetNamedQueryRequest>(), "BatchGetNamedQuery"});
    for (const Case& c : cases)
    {
        // The whole collection is compared, so an additional header fails as well. For the first
        // case the target is ZazireDivero.GetCatalogs.
        Aws::Http::HeaderValueCollection expected{{"X-Amz-Target", "ZazireDivero." + c.name},
                                                  {"content-type", "application/x-amz-json-1.1"},
                                                  {"x-amz-api-version", "2016-04-27"}};
        EXPECT_EQ(expected, c.request->GetHeaders()) << c.name;
        EXPECT_EQ(c.name, c.request->GetServiceRequestName());
    }
}

TEST(RequestSerialization, NestedShapesCarryOnlyTheirSetMembers)
{
    StartQueryExecutionRequest request;
    request.SetQueryString("SELECT 2");
    // Only the database is set on this context, so the check on its member names below expects
    // Database and nothing else.
    QueryExecutionContext context;
    context.SetDatabase("sales");
    request.SetQueryExecutionContext(context);
    ResultConfiguration results;
    results.SetOutputLocation("s3://bucket/out/");
    EncryptionConfiguration encryption;
    encryption.SetEncryptionOption(EncryptionOption::SSE_KMS);
    encryption.SetKmsKey("key-1");
    results.SetEncryptionConfiguration(encryption);
    request.SetResultConfiguration(results);
    // Setting an untouched configuration still counts as setting it. The body must carry
    // QueryConfiguration as an empty object instead of dropping the key.
    request.SetQueryConfiguration(QueryConfiguration());
    request.SetWorkGroup("primary");

    JsonValue body = Parse(request.SerializePayload());
    JsonView view = body.View();
    EXPECT_EQ((std::set<std::string>{"QueryString", "ClientRequestToken", "QueryExecutionContext",
                                     "ResultConfiguration", "QueryConfiguration", "WorkGroup"}),
              MemberNames(view));
    EXPECT_EQ((std::set<std::string>{"Database"}), MemberNames(view.GetObject("QueryExecutionContext")));
    EXPECT_EQ("sales", view.GetObject("QueryExecutionContext").GetString("Database"));
    JsonView encryptionView = view.GetObject("ResultConfiguration").GetObject("EncryptionConfiguration");
    EXPECT_EQ("SSE_KMS", encryptionView.GetString("EncryptionOption"));
    EXPECT_EQ("key-1", encryptionView.GetString("KmsKey"));
    EXPECT_TRUE(view.GetObject("QueryConfiguration").IsObject());
    EXPECT_TRUE(MemberNames(view.GetObject("QueryConfiguration")).empty());
    EXPECT_EQ("primary", view.GetString("WorkGroup"));
}

TEST(RequestSerialization, MembersOfEveryTypeTravelAsTheirJsonType)
{
    DeleteWorkGroupRequest deleteFalse;
    // False is a value like any other once it is set. A serializer that skipped false would lose
    // the caller's explicit choice, while the default request further down must omit the key.
    deleteFalse.SetRecursiveDeleteOption(false);
    JsonValue deleteBody = Parse(deleteFalse.SerializePayload());
    ASSERT_TRUE(deleteBody.View().KeyExists("RecursiveDeleteOption"));
    // Checks the JSON type separately, so that the string "false" would not pass as a boolean.
    EXPECT_TRUE(deleteBody.View().GetObject("RecursiveDeleteOption").IsBool());
    EXPECT_FALSE(deleteBody.View().GetBool("RecursiveDeleteOption"));
    EXPECT_FALSE(
        Parse(DeleteWorkGroupRequest().SerializePayload()).View().KeyExists("RecursiveDeleteOption"));

    UpdateWorkGroupRequest update;
    update.SetState(WorkGroupState::DISABLED);
    JsonValue updateBody = Parse(update.SerializePayload());
    EXPECT_EQ((std::set<std::string>{"State"}), MemberNames(updateBody.View()));
    EXPECT_EQ("DISABLED", updateBody.View().GetString("State"));

    CreateWorkGroupRequest create;
    Tag tag;
    tag.SetKey("team");
    // The tag has a key but no value, so its array element must contain Key alone: list elements
    // follow the same rule as nested objects.
    create.SetTags({tag});
    JsonValue createBody = Parse(create.SerializePayload());
    auto tags = createBody.View().GetArray("Tags");
    ASSERT_EQ(1u, tags.GetLength());
    EXPECT_EQ((std::set<std::string>{"Key"}), MemberNames(tags[0]));

    CreateCatalogRequest catalog;
    catalog.SetCatalogType(CatalogType::HIVE);
    // A map becomes a JSON object whose keys are the map's own keys, in contrast to the tag list,
    // which becomes an array.
    catalog.SetParameters({{"a", "1"}, {"b", "2"}});
    JsonValue catalogBody = Parse(catalog.SerializePayload());
    EXPECT_EQ("HIVE", catalogBody.View().GetString("CatalogType"));
    EXPECT_EQ("2", catalogBody.View().GetObject("Parameters").GetString("b"));

    UntagResourceRequest untag;
    untag.SetTagKeys({"x", "y"});
    JsonValue untagBody = Parse(untag.SerializePayload());
    auto keys = untagBody.View().GetArray("TagKeys");
    ASSERT_EQ(2u, keys.GetLength());
    EXPECT_EQ("y", keys[1].AsString());

    GetQueryResultsRequest page;
    page.SetMaxResults(1000);
    JsonValue pageBody = Parse(page.SerializePayload());
    // The type check rules out the number being sent as a string.
    EXPECT_TRUE(pageBody.View().GetObject("MaxResults").IsIntegerType());
    EXPECT_EQ(1000, pageBody.View().GetInteger("MaxResults"));
}

TEST(RequestSerialization, LongMembersAreWrittenExactly)
{
    UpdateQueryExecutionStatsRequest stats;
    // This is 2^53 + 1, the first positive integer a double cannot hold. A detour through double
    // would turn it into 9007199254740992.
    stats.SetRunQuerySubmittedTimeInMillis(9007199254740993LL);
    JsonValue body = Parse(stats.SerializePayload());
    EXPECT_EQ(9007199254740993LL, body.View().GetInt64("RunQuerySubmittedTimeInMillis"));
}

TEST(RequestSerialization, AnUnsetEnumerationValueIsWrittenAsTheEmptyName)
{
    EncryptionConfiguration encryption;
    // Calling the setter marks the member as set even when the value is NOT_SET, so the key
    // appears in the JSON with the empty name.
    encryption.SetEncryptionOption(EncryptionOption::NOT_SET);
    JsonValue json = encryption.Jsonize();
    ASSERT_TRUE(json.View().KeyExists("EncryptionOption"));
    EXPECT_EQ("", json.View().GetString("EncryptionOption"));
}
