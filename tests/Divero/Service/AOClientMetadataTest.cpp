// The wrapper's metadata requests against the local service: DESCRIBE output in both forms, odd names under
// Query, and the sources' refusals of backward moves and of columns they do not serve.
#include "AOServiceHarness.h"

#include "DSI/DSIException.h"
#include "DSI/DSITypes.h"
#include "Divero/AOErrorMatchers.h"
#include "Divero/DataEngine/Metadata/AOTablesMetadataSource.h"
#include "Divero/DataEngine/Metadata/AOTypeInfoMetadataSource.h"
#include "Support/AutoPtr.h"
#include "Support/SqlData.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

using namespace Orlek;
using Divero::AOColumnMetadata;

namespace
{
// The two helpers work as a pair: ScriptDescribe picks the table name, stores it in m_table and
// returns the script that answers for it, then Describe asks for that same table. A test must
// therefore install the script before it calls Describe, and keep it alive until the call returns.
class AOClientMetadata : public DiveroTest::AOServiceHarness
{
protected:
    // A DESCRIBE of a table of this test alone, answered by the script's rows.
    std::string ScriptDescribe(const std::string& in_rows, const std::string& in_extra)
    {
        // The first two characters of the unique name are dropped and a letter is put in front. A
        // name such as "d-12-3" would give "t12-3", and the loop below turns that into "t12_3".
        m_table = "t" + LocalDivero::UniqueName("d").substr(2);
        for (char& c : m_table)
        {
            // The name goes unescaped into backquotes and into JSON, so only letters, digits and
            // underscores are kept. The cast matters because isalnum is undefined for negative
            // char values.
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        // The script is JSON assembled by concatenation. in_rows must be a complete array, and
        // in_extra, when not empty, must begin with a comma because it follows the rows directly.
        return R"({"match": "DESCRIBE `default`.`)" + m_table +
               R"(`", "queued_seconds": 0, "running_seconds": 0, "columns": ["col_name:string", "data_type:string", "comment:string"], "rows": )" +
               in_rows + in_extra + "}";
    }

    // Name, type name, ordinal, remarks and column size of each column.
    std::vector<std::vector<std::string>> Describe()
    {
        std::unique_ptr<Divero::AOClient> client = MakeClient();
        Support::AutoVector<AOColumnMetadata> columns;
        client->GetColumnsMetadataWithQuery("default", m_table, columns);
        std::vector<std::vector<std::string>> described;
        for (const AOColumnMetadata* column : columns)
        {
            // Each column is flattened to strings, copied before the vector releases its objects,
            // so a test can compare the whole table at once. The catalog is the same for each
            // column and is checked here instead.
            described.push_back(
                {DiveroTest::Utf8Of(column->m_columnName), DiveroTest::Utf8Of(column->m_typeName),
                 std::to_string(column->m_ordinalPosition), DiveroTest::Utf8Of(column->m_remarks),
                 std::to_string(column->m_columnSize)});
            EXPECT_EQ("AwsDataCatalog", DiveroTest::Utf8Of(column->m_catalogName));
        }
        return described;
    }

    // Set by ScriptDescribe and read by Describe; empty until then.
    std::string m_table;
};
}  // namespace

TEST_F(AOClientMetadata, TabSeparatedLinesStopAtTheFirstNamelessOneAndMalformedOnesAreSkipped)
{
    // Six lines at two a page make three pages, so the numbering and the stop have to hold across
    // page boundaries. The \t sequences stay literal in the raw string and become tabs when the
    // JSON is parsed.
    const LocalDivero::Script script(
        LocalDivero::UniqueName("describe"),
        ScriptDescribe(
            R"j([["a   \tint   \tfirst one"], ["b\tstring"], ["c\tvarchar(10)\t"], ["d\tarray<int>\t two\tthree"], [" \t \t"], ["e\tint\tafter"]])j",
            R"(, "page_size": 2)"));
    // Line b has only two fields, so it is skipped without using up an ordinal and c becomes 2.
    // Padding around a's name and type is removed, while d's remark keeps its leading space and
    // inner tab. The blank name ends the list, so e never appears.
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"a", "integer", "1", "first one", "-1"},
                                                     {"c", "varchar", "2", "", "10"},
                                                     {"d", "array", "3", " two\tthree", "65535"}}),
              Describe());
    const std::vector<std::string> warnings = m_log.Texts(Support::LOG_WARNING);
    // Only b is reported; the nameless line ends the list silently. The assertion also guards the
    // index below.
    ASSERT_EQ(1u, warnings.size()) << m_log.Dump();
    EXPECT_EQ("The column metadata returned from server was malformed: b\tstring", warnings[0]);
}

TEST_F(AOClientMetadata, ThreeValueLinesGiveNameTypeAndComment)
{
    // The raw strings use the delimiter j because "varchar(300000)" contains a parenthesis
    // followed by a quote, which would end a plain raw string early.
    const LocalDivero::Script script(
        LocalDivero::UniqueName("describe"),
        ScriptDescribe(
            R"j([["x", "bigint", "key"], ["y", "varchar(300000)", ""], ["z", "decimal(12,3)", "money"]])j",
            ""));
    // The rows have as many values as the result has columns: the three-value form.
    m_settings.m_stringColumnLength = 100;
    // The declared 300000 is reported for y, not the configured 100, and its type turns from
    // varchar into string. The precision 12 of z does not appear as a column size, which stays -1.
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"x", "bigint", "1", "key", "-1"},
                                                     {"y", "string", "2", "", "300000"},
                                                     {"z", "decimal", "3", "money", "-1"}}),
              Describe());
}

TEST_F(AOClientMetadata, AThreeValueRowWithTwoValuesFailsTheRequest)
{
    const LocalDivero::Script script(LocalDivero::UniqueName("describe"),
                                     ScriptDescribe(R"([["x", "bigint", "key"], ["y", "int"]])", ""));
    // The first row fits the three columns; the second lacks its comment and fails the whole
    // request instead of being skipped like a malformed tabbed line. The execution id differs from
    // run to run, so only its label is looked for.
    const std::string text = DiveroTest::ThrownText([&] { Describe(); }, "HY000", "AODiveroClientError");
    EXPECT_NE(std::string::npos, text.find("[Execution ID: ")) << text;
}

TEST_F(AOClientMetadata, AnOddSchemaNameIsSentAsItStandsAndTheServiceAnswers)
{
    std::unique_ptr<Divero::AOClient> client = MakeClient();
    DiveroTest::ExpectError(
        [&] {
            client->GetTables(Divero::AOCatalog{"AwsDataCatalog", ""}, "we`ird");
        },
        "42000", "AODiveroClientError");
    const std::vector<Aws::Utils::Json::JsonValue> starts = LoggedBodies("StartQueryExecution");
    // One logged start shows that the name reached the service, so the 42000 error is a reply to
    // the query and not a check made beforehand.
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ("SHOW TABLES IN `we`ird`", starts[0].View().GetString("QueryString"));
}

TEST_F(AOClientMetadata, TheCatalogApiListsSchemasWithTheirCatalogAndTablesPageByPage)
{
    m_settings.m_metadataRetrievalMethod = Divero::AO_METADATA_PROXY_API;
    // The id is supplied here and must come back in each schema's m_catalogId, as checked for the
    // second one below.
    const Divero::AOCatalog catalog{"AwsDataCatalog", "123456789012"};
    // Smaller pages leave every list whole, so other tests listing the schema at the same time see no change.
    const LocalDivero::Script paging(
        LocalDivero::UniqueName("paging"),
        R"({"operation": "GetTables", "request": {"NamespaceName": "default"}, "page_size": 2})");
    std::unique_ptr<Divero::AOClient> client = MakeClient();
    Support::AutoVector<Divero::AOSchemaMetadata> schemas;
    client->GetSchemas(catalog, schemas);
    ASSERT_EQ(2u, schemas.size());
    EXPECT_EQ("sales", schemas[1]->m_schemaName);
    EXPECT_EQ("AwsDataCatalog", schemas[1]->m_catalogName);
    EXPECT_EQ(catalog.m_id, schemas[1]->m_catalogId);
    Support::AutoVector<Divero::AOTableMetadata> tables;
    client->GetTablesMetadata(catalog, "default", tables);
    // The bound is a minimum: further tables are tolerated after the three named ones, and the
    // indexes below stay valid.
    ASSERT_LE(3u, tables.size());
    EXPECT_EQ("events", tables[0]->m_tableName);
    EXPECT_EQ("numbers", tables[1]->m_tableName);
    EXPECT_EQ("sample", tables[2]->m_tableName);
    EXPECT_EQ("TABLE", tables[2]->m_tableType);
    const std::vector<Aws::Utils::Json::JsonValue> requests = LoggedBodies("GetTables");
    // Three tables at two a page need at least two requests. The first has no token, and the
    // second carries the one that continues the list.
    ASSERT_LE(2u, requests.size());
    EXPECT_FALSE(requests[0].View().KeyExists("NextToken"));
    EXPECT_TRUE(requests[1].View().KeyExists("NextToken"));
}

TEST_F(AOClientMetadata, SourcesMoveOnlyForwardAndServeOnlyTheirColumns)
{
    m_settings.m_metadataRetrievalMethod = Divero::AO_METADATA_PROXY_API;
    std::unique_ptr<Divero::AOClient> client = MakeClient();
    // The source receives a plain pointer to the client, which is declared earlier and so outlives
    // it.
    Divero::AOTablesMetadataSource tables(nullptr, {}, client.get(), Divero::AOClient::ShouldContinue());
    std::vector<DSI::DSIMetadataFilter*> noFilters;
    tables.PassdownFilters(noFilters);
    // Before the first row a value is NULL.
    Support::SqlTypeMetadataFactory typeFactory;
    Support::AutoPtr<Support::SqlTypeMetadata> textType(
        typeFactory.CreateNewSqlTypeMetadata(SQL_WVARCHAR, false, Support::TDW_BUFFER_OWNED));
    Support::SqlDataFactory values;
    // The value is built from textType, which is declared first and therefore destroyed after it.
    Support::AutoPtr<Support::SqlData> value(values.CreateNewSqlData(textType.Get()));
    EXPECT_FALSE(tables.GetMetadata(DSI::DSI_TAG_TABLE_NAME, value.Get(), 0, -1));
    EXPECT_TRUE(value->IsNull());
    DiveroTest::ExpectError([&] { tables.Move(DSI::DSI_DIR_PRIOR, 0); }, "HY000",
                            "AOResultSetTraverseDirNotSupported");
    // The refused backward move leaves the source usable: the first row can still be reached.
    ASSERT_TRUE(tables.Move(DSI::DSI_DIR_NEXT, 0));
    const std::vector<std::string> tag = {"10"};
    // The source now stands on a row, so the refusal is due to the column alone. The null value
    // shows that the column is checked before anything is written; the error names the tag by its
    // number, as text.
    DiveroTest::ExpectError([&] { tables.GetMetadata(DSI::DSI_TAG_COLUMN_NAME, nullptr, 0, -1); }, "",
                            "InvalidColumnNum", &tag);

    // The type list takes the log and the settings but no client.
    Divero::AOTypeInfoMetadataSource types({}, &m_log, &m_settings);
    DiveroTest::ExpectError([&] { types.Move(DSI::DSI_DIR_FIRST, 0); }, "HY000",
                            "AOResultSetTraverseDirNotSupported");
    ASSERT_TRUE(types.Move(DSI::DSI_DIR_NEXT, 0));
    const std::vector<std::string> tableNameTag = {"2"};
    DiveroTest::ExpectError([&] { types.GetMetadata(DSI::DSI_TAG_TABLE_NAME, nullptr, 0, -1); }, "",
                            "InvalidColumnNum", &tableNameTag);
    DiveroTest::ExpectError(
        [&]
        {
            // The data type restriction is converted to a number during construction, so "twelve"
            // makes the constructor itself throw, before any Move.
            Divero::AOTypeInfoMetadataSource({{DSI::DSI_TAG_DATA_TYPE, Support::orlek_wstring("twelve")}},
                                             nullptr, &m_settings);
        },
        "", "StrToNumConvFailed");
}
