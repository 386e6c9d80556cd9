// The test library's own results through the manager: plain queries and catalog functions answer described rows.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace InterfaceTest;

namespace
{

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

// A connection whose data source answers every query with two rows of two
// text cells, scripted through the connection string.
class FakeResultsInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override { Connect(More()); }

    // The rows are the process's: the next test finds none again.
    void TearDown() override
    {
        if (SQL_NULL_HSTMT != m_stmt)
        {
            Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        }
        Handles reset;
        reset.Connect("FakeRows=;");
    }

    // Further connection-string keys of a fixture.
    virtual std::string More() { return std::string(); }

    void Connect(const std::string& in_more)
    {
        m_handles.Connect("FakeRows=alpha,1|beta,22;" + in_more);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_stmt));
    }

    // Every row left, each cell read as text; the cursor is closed then.
    std::vector<std::vector<std::string>> FetchAll(SQLSMALLINT in_columns)
    {
        std::vector<std::vector<std::string>> rows;
        SQLRETURN result = SQL_SUCCESS;
        while (SQL_SUCCESS == (result = Api().SQLFetch(m_stmt)))
        {
            std::vector<std::string> row;
            for (SQLUSMALLINT column = 1; column <= in_columns; ++column)
            {
                char cell[32] = {0};
                SQLLEN length = 0;
                EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, column, SQL_C_CHAR, cell, sizeof(cell), &length));
                row.push_back(cell);
            }
            rows.push_back(row);
        }
        EXPECT_EQ(SQL_NO_DATA, result) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLCloseCursor(m_stmt));
        return rows;
    }

    Handles m_handles;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

const std::vector<std::vector<std::string>> EXPECTED_ROWS = {{"alpha", "1"}, {"beta", "22"}};

// The data source reports no catalogs (SQL_CATALOG_NAME "N").
class FakeResultsWithoutCatalogsInterfaceTest : public FakeResultsInterfaceTest
{
protected:
    std::string More() override { return "FakeCatalogName=N;"; }
};

}  // namespace

TEST_F(FakeResultsInterfaceTest, APlainSelectGivesItsRowsInDescribedTextColumns)
{
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(m_stmt, Text("SELECT name, n FROM t"), SQL_NTS))
        << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
    SQLSMALLINT columns = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLNumResultCols(m_stmt, &columns));
    ASSERT_EQ(2, columns);
    SQLCHAR name[16] = {0};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLDescribeCol(m_stmt, 2, name, sizeof(name), &nameLength, &type, &size, nullptr, nullptr));
    EXPECT_STREQ("C2", reinterpret_cast<char*>(name));
    EXPECT_TRUE((SQL_WVARCHAR == type) || (SQL_VARCHAR == type)) << type;
    EXPECT_EQ(2u, size) << "as long as the longest cell";
    EXPECT_EQ(EXPECTED_ROWS, FetchAll(columns));
}

TEST_F(FakeResultsInterfaceTest, ACatalogFunctionGivesItsRowsToo)
{
    ASSERT_EQ(SQL_SUCCESS, Api().SQLTables(m_stmt, nullptr, 0, nullptr, 0, Text("t"), SQL_NTS, nullptr, 0))
        << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
    EXPECT_EQ(EXPECTED_ROWS, FetchAll(2));
}

// Without catalogs a null catalog reaches the data engine as null, whether
// names are patterns or identifiers; a named one is refused before it.
TEST_F(FakeResultsWithoutCatalogsInterfaceTest, ANullCatalogReachesTheDataEngineAsNull)
{
    SQLCHAR catalogs[4] = {0};
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLGetInfo(m_handles.m_dbc, SQL_CATALOG_NAME, catalogs, sizeof(catalogs), nullptr));
    ASSERT_STREQ("N", reinterpret_cast<char*>(catalogs));
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLSetConnectAttr(m_handles.m_dbc, SQL_ATTR_CURRENT_CATALOG, Text("main"), SQL_NTS));

    ASSERT_EQ(SQL_SUCCESS, Api().SQLColumns(m_stmt, nullptr, 0, Text("s"), SQL_NTS, Text("no_catalog_pattern"),
                                            SQL_NTS, nullptr, 0))
        << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
    EXPECT_EQ(EXPECTED_ROWS, FetchAll(2));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, SQL_ATTR_METADATA_ID,
                                                reinterpret_cast<SQLPOINTER>(SQL_TRUE), SQL_IS_UINTEGER));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLColumns(m_stmt, nullptr, 0, Text("s"), SQL_NTS, Text("no_catalog_identifier"),
                                            SQL_NTS, Text("x"), SQL_NTS))
        << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
    Api().SQLFreeStmt(m_stmt, SQL_CLOSE);
    const std::string log = DriverLog();
    EXPECT_NE(std::string::npos, log.find("SQLColumns(NULL, \"s\", \"no_catalog_pattern\", NULL)"));
    EXPECT_NE(std::string::npos, log.find("SQLColumns(NULL, \"s\", \"no_catalog_identifier\", \"x\")"));

    EXPECT_EQ(SQL_ERROR, Api().SQLColumns(m_stmt, Text("c"), SQL_NTS, Text("s"), SQL_NTS, Text("t"), SQL_NTS,
                                          Text("x"), SQL_NTS));
    EXPECT_EQ("HYC00", ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state);
}
