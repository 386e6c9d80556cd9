// Catalog functions routed to Glue through a driver manager, with pages smaller than the lists: the
// driver follows Glue's paging tokens, so every database, table and column comes once.
#include "AwsCore/Credentials/AwsTestSupport.h"
#include "fakes/ServiceClients/LocalDivero.h"
#include "fakes/Support/ProcessTag.h"
#include "integration/Service/ServiceTestSupport.h"

#include <map>
#include <string>
#include <vector>

using namespace InterfaceTest;

namespace
{
// Below the databases and the tables of a database that the suite seeds.
const char* const PAGE_SIZE = "2";
const int TABLE_COLUMNS = 2;

class GlueCatalogServiceTest : public ServiceTest
{
protected:
    // Two seeds under one prefix: four databases; five tables with columns in each "_beta".
    static void SetUpTestSuite()
    {
        s_prefix = "gluepaging" + TestSupport::ProcessTag();
        for (const char* seed : {"a", "b"})
        {
            ASSERT_EQ(0, AwsTest::RunCommand({AwsTest::PythonExecutable(),
                                              AwsTest::SourceDir() + "/tests/AwsCore/Glue/seed_glue.py", "--port",
                                              std::to_string(AwsTest::AwsPeerPort()), "--prefix", s_prefix + seed,
                                              "--region", LocalDivero::Get().region, "--table-columns",
                                              std::to_string(TABLE_COLUMNS)}));
        }
    }

    // Glue is reached through the local Divero service, which passes its requests on to the local Glue.
    void SetUp() override
    {
        m_handles.Connect("MetadataRetrievalMethod=Glue;ConnectionTest=0;RowsToFetchPerBlock=" +
                          std::string(PAGE_SIZE) + ";GlueEndpointOverride=" + LocalDivero::Get().endpoint);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_stmt));
    }

    std::string Column(SQLUSMALLINT in_column)
    {
        SQLCHAR text[128] = {0};
        SQLLEN length = 0;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, in_column, SQL_C_CHAR, text, sizeof(text), &length));
        return reinterpret_cast<char*>(text);
    }

    // How often each row (the values of in_columns) comes, to the end of the result.
    std::map<std::vector<std::string>, int> CountRows(const std::vector<SQLUSMALLINT>& in_columns)
    {
        std::map<std::vector<std::string>, int> counts;
        SQLRETURN result = SQL_SUCCESS;
        while (SQL_SUCCESS == (result = Api().SQLFetch(m_stmt)))
        {
            std::vector<std::string> row;
            for (SQLUSMALLINT column : in_columns)
            {
                row.push_back(Column(column));
            }
            ++counts[row];
        }
        EXPECT_EQ(SQL_NO_DATA, result) << Record().m_message;
        return counts;
    }

    // Every table the seeds made, with its columns.
    static std::map<std::vector<std::string>, std::vector<std::string>> SeededTables()
    {
        std::map<std::vector<std::string>, std::vector<std::string>> tables;
        for (const char* seed : {"a", "b"})
        {
            const std::string prefix = s_prefix + seed;
            tables[{prefix + "_alpha", "events"}] = {"id", "payload", "day"};
            for (int t = 0; t < 5; ++t)
            {
                std::vector<std::string>& columns = tables[{prefix + "_beta", "t" + std::to_string(t)}];
                for (int c = 1; c <= TABLE_COLUMNS; ++c)
                {
                    columns.push_back("c" + std::to_string(c));
                }
            }
        }
        return tables;
    }

    static std::string s_prefix;
};

std::string GlueCatalogServiceTest::s_prefix;

TEST_F(GlueCatalogServiceTest, TablesListsEveryTableOfEveryDatabaseOnce)
{
    ASSERT_EQ(SQL_SUCCESS, Api().SQLTables(m_stmt, nullptr, 0, Text(s_prefix + "%"), SQL_NTS, Text("%"), SQL_NTS,
                                           nullptr, 0))
        << Record().m_message;
    std::map<std::vector<std::string>, int> expected;
    for (const auto& table : SeededTables())
    {
        expected[table.first] = 1;
    }
    EXPECT_EQ(expected, CountRows({2, 3}));

    // The lists really came in pages: the tables of a "_beta" in three (the four databases need two
    // pages at least, so a driver that stopped at the first page would have missed some above).
    const std::string pageSize = std::string("\"MaxResults\":") + PAGE_SIZE;
    for (const std::string& body : LocalDivero::GlueBodiesWith("GetTables", s_prefix))
    {
        EXPECT_NE(std::string::npos, body.find(pageSize)) << body;
    }
    EXPECT_EQ(3u, LocalDivero::GlueBodiesWith("GetTables", s_prefix + "a_beta\"").size());
}

TEST_F(GlueCatalogServiceTest, ColumnsListsEveryColumnOfEveryTableOnce)
{
    ASSERT_EQ(SQL_SUCCESS, Api().SQLColumns(m_stmt, nullptr, 0, Text(s_prefix + "%"), SQL_NTS, Text("%"), SQL_NTS,
                                            Text("%"), SQL_NTS))
        << Record().m_message;
    std::map<std::vector<std::string>, int> expected;
    for (const auto& table : SeededTables())
    {
        for (const std::string& column : table.second)
        {
            expected[{table.first[0], table.first[1], column}] = 1;
        }
    }
    EXPECT_EQ(expected, CountRows({2, 3, 4}));
}
}  // namespace
