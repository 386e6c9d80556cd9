/*
 * Feeds JSON literals to the result and shape classes and checks what their getters return. Whole
 * results are built through Response, which imitates a successful service answer, while single
 * shapes are built through Read. Together the tests pin how two spellings of member names,
 * enumeration names, absent or null members, unexpected types and large or fractional numbers are
 * read. A recurring distinction is between a member that is present but unreadable, which counts
 * as set, and one that is absent or null, which does not.
 */
#include <gtest/gtest.h>

#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/ZazireWebServiceResult.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"

using namespace Aws::Divero::Model;
using Aws::Utils::Json::JsonValue;

namespace
{
// The header collection is empty, so whatever a result reports in these tests comes from the body
// alone.
Aws::ZazireWebServiceResult<JsonValue> Response(const std::string& in_body)
{
    JsonValue payload(in_body);
    EXPECT_TRUE(payload.WasParseSuccessful()) << in_body;
    return Aws::ZazireWebServiceResult<JsonValue>(payload, Aws::Http::HeaderValueCollection(),
                                                  Aws::Http::HttpResponseCode::OK);
}

// Works for a shape that can be constructed from a JSON view. The parsed document is local and is
// destroyed on return, so the shape must own copies of what it read and keep no view into the
// document.
template <typename Shape>
Shape Read(const std::string& in_json)
{
    JsonValue value(in_json);
    EXPECT_TRUE(value.WasParseSuccessful()) << in_json;
    return Shape(value.View());
}

// The first row repeats the column names as data, and the second row ends with an empty object,
// which stands for a cell without a value.
const char* const UPPER_PAGE = R"J({"UpdateCount":0,"NextToken":"t2","ResultSet":{
  "Rows":[{"Data":[{"VarCharValue":"id"},{"VarCharValue":"name"}]},{"Data":[{"VarCharValue":"1"},{}]}],
  "ResultSetMetadata":{"ColumnInfo":[
    {"CatalogName":"hive","SchemaName":"s","TableName":"t","Name":"id","Label":"id","Type":"integer",
     "Precision":10,"Scale":0,"Nullable":"NOT_NULL","CaseSensitive":false},
    {"CatalogName":"hive","SchemaName":"s","TableName":"t","Name":"name","Label":"name","Type":"varchar",
     "Precision":255,"Scale":0,"Nullable":"NULLABLE","CaseSensitive":true}]}}})J";

// Holds the same data as UPPER_PAGE. Only the member names inside the rows and below
// ResultSetMetadata change to lower camel case; ResultSet, Rows and the top-level names keep their
// capitals in both.
const char* const LOWER_PAGE = R"J({"UpdateCount":0,"NextToken":"t2","ResultSet":{
  "Rows":[{"data":[{"varCharValue":"id"},{"varCharValue":"name"}]},{"data":[{"varCharValue":"1"},{}]}],
  "ResultSetMetadata":{"columnInfo":[
    {"catalogName":"hive","schemaName":"s","tableName":"t","name":"id","label":"id","type":"integer",
     "precision":10,"scale":0,"nullable":"NOT_NULL","caseSensitive":false},
    {"catalogName":"hive","schemaName":"s","tableName":"t","name":"name","label":"name","type":"varchar",
     "precision":255,"scale":0,"nullable":"NULLABLE","caseSensitive":true}]}}})J";

// Being void, this helper may use ASSERT, but a failed ASSERT leaves only the helper and the
// calling test continues. The size checks guard the indexing that follows them. The update count
// is not compared.
void ExpectSamePage(const GetQueryResultsResult& in_a, const GetQueryResultsResult& in_b)
{
    EXPECT_EQ(in_a.GetNextToken(), in_b.GetNextToken());
    const auto& rowsA = in_a.GetResultSet().GetRows();
    const auto& rowsB = in_b.GetResultSet().GetRows();
    ASSERT_EQ(rowsA.size(), rowsB.size());
    for (size_t r = 0; r < rowsA.size(); ++r)
    {
        ASSERT_EQ(rowsA[r].GetData().size(), rowsB[r].GetData().size());
        for (size_t c = 0; c < rowsA[r].GetData().size(); ++c)
        {
            // The flag is compared as well as the text, because an unset cell and a cell holding
            // an empty string give the same text.
            EXPECT_EQ(rowsA[r].GetData()[c].VarCharValueHasBeenSet(),
                      rowsB[r].GetData()[c].VarCharValueHasBeenSet());
            EXPECT_EQ(rowsA[r].GetData()[c].GetVarCharValue(), rowsB[r].GetData()[c].GetVarCharValue());
        }
    }
    const auto& colsA = in_a.GetResultSet().GetResultSetMetadata().GetColumnInfo();
    const auto& colsB = in_b.GetResultSet().GetResultSetMetadata().GetColumnInfo();
    ASSERT_EQ(colsA.size(), colsB.size());
    for (size_t c = 0; c < colsA.size(); ++c)
    {
        EXPECT_EQ(colsA[c].GetCatalogName(), colsB[c].GetCatalogName());
        EXPECT_EQ(colsA[c].GetSchemaName(), colsB[c].GetSchemaName());
        EXPECT_EQ(colsA[c].GetTableName(), colsB[c].GetTableName());
        EXPECT_EQ(colsA[c].GetName(), colsB[c].GetName());
        EXPECT_EQ(colsA[c].GetLabel(), colsB[c].GetLabel());
        EXPECT_EQ(colsA[c].GetType(), colsB[c].GetType());
        EXPECT_EQ(colsA[c].GetPrecision(), colsB[c].GetPrecision());
        EXPECT_EQ(colsA[c].GetScale(), colsB[c].GetScale());
        EXPECT_EQ(colsA[c].GetNullable(), colsB[c].GetNullable());
        EXPECT_EQ(colsA[c].GetCaseSensitive(), colsB[c].GetCaseSensitive());
    }
}
}  // namespace

TEST(ResultReading, PageInLowerAndUpperCamelSpellingReadsTheSame)
{
    GetQueryResultsResult upper(Response(UPPER_PAGE));
    GetQueryResultsResult lower(Response(LOWER_PAGE));
    ExpectSamePage(upper, lower);

    // Two pages that both read as empty would also be equal, so concrete values are checked from
    // here on, some in the upper and some in the lower page.
    ASSERT_EQ(2u, upper.GetResultSet().GetRows().size());
    EXPECT_EQ("name", upper.GetResultSet().GetRows()[0].GetData()[1].GetVarCharValue());
    // The empty object must stay distinguishable from an empty string, and the flag is what
    // carries that difference.
    EXPECT_FALSE(upper.GetResultSet().GetRows()[1].GetData()[1].VarCharValueHasBeenSet());
    const auto& columns = lower.GetResultSet().GetResultSetMetadata().GetColumnInfo();
    ASSERT_EQ(2u, columns.size());
    EXPECT_EQ("varchar", columns[1].GetType());
    EXPECT_EQ(255, columns[1].GetPrecision());
    EXPECT_EQ(ColumnNullable::NULLABLE, columns[1].GetNullable());
    EXPECT_TRUE(columns[1].GetCaseSensitive());
    EXPECT_EQ("t2", lower.GetNextToken());
}

TEST(ResultReading, DatumPrefersTheLowerCamelSpelling)
{
    struct Case
    {
        const char* json;
        bool set;
        const char* value;
    };
    // Null counts as absent: a null in the lower spelling falls through to the upper one, giving
    // "b", and a null with no alternative leaves the member unset. The number 5 is present but not
    // a string, so the member is set and its text is empty.
    const Case cases[] = {
        {R"J({"varCharValue":"a","VarCharValue":"b"})J", true, "a"},
        {R"J({"varCharValue":null,"VarCharValue":"b"})J", true, "b"},
        {R"J({"VarCharValue":"b"})J", true, "b"},
        {R"J({})J", false, ""},
        {R"J({"VarCharValue":null})J", false, ""},
        {R"J({"varCharValue":5})J", true, ""},
    };
    for (const Case& c : cases)
    {
        Datum datum = Read<Datum>(c.json);
        EXPECT_EQ(c.set, datum.VarCharValueHasBeenSet()) << c.json;
        EXPECT_EQ(c.value, datum.GetVarCharValue()) << c.json;
    }
}

TEST(ResultReading, EnumerationNamesMapToTheirOwnValues)
{
    // The two spellings are separate values, 7 with one L and 6 with two. The casts pin the
    // numbers themselves, so reordering the enumerators would fail here.
    EXPECT_EQ(7, static_cast<int>(Read<QueryExecutionStatus>(R"J({"State":"CANCELED"})J").GetState()));
    EXPECT_EQ(6, static_cast<int>(Read<QueryExecutionStatus>(R"J({"State":"CANCELLED"})J").GetState()));
    EXPECT_EQ(QueryExecutionState::SUCCEEDED,
              Read<QueryExecutionStatus>(R"J({"State":"SUCCEEDED"})J").GetState());
    // NOTNULL and NOT_NULL are distinct names too, with values 2 and 1. The lower-case member name
    // shows that spelling working for an enumeration.
    EXPECT_EQ(2, static_cast<int>(Read<ColumnInfo>(R"J({"nullable":"NOTNULL"})J").GetNullable()));
    EXPECT_EQ(1, static_cast<int>(Read<ColumnInfo>(R"J({"Nullable":"NOT_NULL"})J").GetNullable()));
    // The transposed letters in CALUSE belong to the known name. Correcting the spelling in the
    // mapper would break this line.
    EXPECT_EQ(
        2, static_cast<int>(Read<DataType>(R"J({"Searchable":"ONLY_WITH_LIKE_CALUSE"})J").GetSearchable()));
    // The same text gave 7 as a query state and gives 5 here, so a name only has meaning together
    // with its own mapper.
    EXPECT_EQ(5, static_cast<int>(Read<DataType>(R"J({"Searchable":"CANCELED"})J").GetSearchable()));
    EXPECT_EQ(CatalogType::DYNAMODB, Read<Catalog>(R"J({"CatalogType":"DYNAMODB"})J").GetCatalogType());
    EXPECT_EQ(WorkGroupState::ENABLED, Read<WorkGroupSummary>(R"J({"State":"ENABLED"})J").GetState());
    EXPECT_EQ(StatementType::UTILITY,
              Read<QueryExecution>(R"J({"StatementType":"UTILITY"})J").GetStatementType());
}

TEST(ResultReading, UnknownEnumerationNamesSurviveARoundTrip)
{
    QueryExecutionStatus status = Read<QueryExecutionStatus>(R"J({"State":"PAUSED_FOR_REVIEW"})J");
    // The number for an unknown name is not fixed by this test, which only requires it to avoid 0
    // and the range 1 to 7. The mapper must then turn that number back into the exact text.
    int value = static_cast<int>(status.GetState());
    EXPECT_NE(0, value) << "an unknown name must not read as NOT_SET";
    EXPECT_TRUE(value < 1 || value > 7) << "an unknown name must not take a known value";
    EXPECT_EQ("PAUSED_FOR_REVIEW",
              QueryExecutionStateMapper::GetNameForQueryExecutionState(status.GetState()));

    // With CLAUSE spelled correctly the name is unknown to the mapper. It is preserved as text and
    // must not be equated with the similar known value.
    DataType misspelt = Read<DataType>(R"J({"Searchable":"ONLY_WITH_LIKE_CLAUSE"})J");
    EXPECT_EQ("ONLY_WITH_LIKE_CLAUSE", SearchableMapper::GetNameForSearchable(misspelt.GetSearchable()));
    EXPECT_NE(Searchable::ONLY_WITH_LIKE_CALUSE, misspelt.GetSearchable());
}

TEST(ResultReading, AbsentMembersKeepTheirInitialValues)
{
    // An empty array is still a present member, so Rows counts as set with no elements, while the
    // metadata, which does not appear, stays unset.
    GetQueryResultsResult result(Response(R"J({"ResultSet":{"Rows":[]}})J"));
    EXPECT_EQ(0, result.GetUpdateCount());
    EXPECT_EQ("", result.GetNextToken());
    EXPECT_TRUE(result.GetResultSet().RowsHasBeenSet());
    EXPECT_FALSE(result.GetResultSet().ResultSetMetadataHasBeenSet());

    // A null token leaves the initial empty string in place and does not disturb the reading of
    // the count beside it.
    GetQueryResultsResult counted(Response(R"J({"UpdateCount":42,"NextToken":null})J"));
    EXPECT_EQ(42, counted.GetUpdateCount());
    EXPECT_EQ("", counted.GetNextToken());
}

TEST(ResultReading, LargeUpdateCountsAreReadExactly)
{
    // At 2^53 + 1 a reader that went through double would return 9007199254740992.
    GetQueryResultsResult result(Response(R"J({"UpdateCount":9007199254740993})J"));
    EXPECT_EQ(9007199254740993LL, result.GetUpdateCount());
    // The fraction is cut off, not rounded: 12.9 gives 12 and not 13.
    GetQueryResultsResult fractional(Response(R"J({"UpdateCount":12.9})J"));
    EXPECT_EQ(12, fractional.GetUpdateCount());
}

TEST(ResultReading, MembersOfAnUnexpectedTypeReadAsEmpty)
{
    // Precision is a string in DataType, although ColumnInfo reads its own as an integer. A JSON
    // number here is not converted to text: the member is marked as set and its value stays empty.
    EXPECT_EQ("10", Read<DataType>(R"J({"Precision":"10"})J").GetPrecision());
    DataType numeric = Read<DataType>(R"J({"Precision":10})J");
    EXPECT_TRUE(numeric.PrecisionHasBeenSet());
    EXPECT_EQ("", numeric.GetPrecision());

    // A string where an object is expected marks Status as set, but there are no members to read
    // inside it, so the state remains unset. Checking StatusHasBeenSet alone does not prove that a
    // state arrived.
    QueryExecution execution = Read<QueryExecution>(R"J({"Status":"RUNNING"})J");
    EXPECT_TRUE(execution.StatusHasBeenSet());
    EXPECT_FALSE(execution.GetStatus().StateHasBeenSet());
}

TEST(ResultReading, TimestampsAreSecondsSinceTheEpochToTheMillisecond)
{
    EXPECT_EQ(1500, Read<WorkGroupSummary>(R"J({"CreationTime":1.5})J").GetCreationTime().Millis());
    // 1.0019 seconds are 1001.9 milliseconds, and the remainder is dropped, giving 1001 where
    // rounding would give 1002.
    EXPECT_EQ(1001, Read<WorkGroupSummary>(R"J({"CreationTime":1.0019})J").GetCreationTime().Millis());
    // A whole number without a decimal point is accepted as well and is likewise multiplied by
    // 1000.
    EXPECT_EQ(1700000000000LL, Read<Table>(R"J({"CreateTime":1700000000})J").GetCreateTime().Millis());
}

TEST(ResultReading, NestedListsAndMapsOfATable)
{
    // The J delimiter is essential in this literal: the type decimal(10,2) is followed by a quote,
    // and that pair of characters would end a raw string without a delimiter.
    GetTableResult result(Response(R"J({"Table":{"Name":"orders","TableType":"EXTERNAL_TABLE",
      "Parameters":{"k":"v"},
      "PartitionKeys":[{"Name":"dt","Type":"date"}],
      "StorageDescriptor":{"Columns":[{"Name":"id","Type":"bigint","Comment":"key"},{"Name":"total","Type":"decimal(10,2)"}],
        "BucketColumns":["id"],"SortColumns":[{"Column":"id","Ordering":1}],"Compressed":true,"NumberOfBuckets":4}}})J"));
    // The references here and below point into result, which has to stay alive until the last
    // check.
    const Table& table = result.GetTable();
    EXPECT_EQ("orders", table.GetName());
    EXPECT_EQ("v", table.GetParameters().at("k"));
    ASSERT_EQ(1u, table.GetPartitionKeys().size());
    EXPECT_EQ("date", table.GetPartitionKeys()[0].GetType());
    const StorageDescriptor& storage = table.GetStorageDescriptor();
    ASSERT_EQ(2u, storage.GetColumns().size());
    EXPECT_EQ("decimal(10,2)", storage.GetColumns()[1].GetType());
    // Only the first column has a comment, so a flag leaking from one list element to the next
    // would show up here.
    EXPECT_FALSE(storage.GetColumns()[1].CommentHasBeenSet());
    EXPECT_EQ(StringList{"id"}, storage.GetBucketColumns());
    EXPECT_EQ(1, storage.GetSortColumns()[0].GetOrdering());
    EXPECT_TRUE(storage.GetCompressed());
    EXPECT_EQ(4, storage.GetNumberOfBuckets());
}

TEST(ResultReading, QueryExecutionWithStatusAndStatistics)
{
    GetQueryExecutionResult result(Response(R"J({"QueryExecution":{"QueryExecutionId":"q1","Query":"SELECT 1",
      "StatementType":"DML","Status":{"State":"FAILED","StateChangeReason":"SYNTAX_ERROR: line 1",
      "SubmissionDateTime":1700000000.25},"Statistics":{"DataScannedInBytes":123456789012},"WorkGroup":"primary"}})J"));
    const QueryExecution& execution = result.GetQueryExecution();
    EXPECT_EQ("q1", execution.GetQueryExecutionId());
    EXPECT_EQ(QueryExecutionState::FAILED, execution.GetStatus().GetState());
    EXPECT_EQ("SYNTAX_ERROR: line 1", execution.GetStatus().GetStateChangeReason());
    // The quarter second survives as 250 milliseconds.
    EXPECT_EQ(1700000000250LL, execution.GetStatus().GetSubmissionDateTime().Millis());
    // The byte count exceeds the 32-bit range, so a narrower integer on the way would corrupt it.
    EXPECT_EQ(123456789012LL, execution.GetStatistics().GetDataScannedInBytes());
    EXPECT_EQ("primary", execution.GetWorkGroup());
    // A result that never saw a response can be walked down to the state without checks in
    // between. The chained temporaries live until the end of the full expression.
    EXPECT_EQ(QueryExecutionState::NOT_SET,
              GetQueryExecutionResult().GetQueryExecution().GetStatus().GetState());
}

TEST(ResultReading, ResultsWithoutMembersReadNothing)
{
    // Passing means that construction tolerates a member the result does not know. The cast to
    // void only keeps the unused variable from raising a warning.
    StopQueryExecutionResult stopped(Response(R"J({"Unexpected":1})J"));
    (void)stopped;
    GetCatalogsResult catalogs(
        Response(R"J({"Catalogs":[{"CatalogName":"c1","CatalogType":"GLUE"},{"CatalogName":"c2"}]})J"));
    ASSERT_EQ(2u, catalogs.GetCatalogs().size());
    EXPECT_EQ(CatalogType::GLUE, catalogs.GetCatalogs()[0].GetCatalogType());
    // The second entry names no type and must not inherit GLUE from the entry before it.
    EXPECT_EQ(CatalogType::NOT_SET, catalogs.GetCatalogs()[1].GetCatalogType());
}
