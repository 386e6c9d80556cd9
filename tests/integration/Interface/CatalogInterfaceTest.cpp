// Catalog functions through the exported interface: the argument checks answer before the data source is
// asked.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace InterfaceTest;

namespace
{

// Calls catalog functions on a connected statement and looks at two kinds of evidence: the return
// code and SQLSTATE where the arguments are refused, and the text of the driver log where the call
// goes through. The log is read as a whole, so a test either searches it for a table name of its
// own or compares EntriesLogged before and after a call. Statement attributes outlast a call,
// which makes the order of steps inside a test matter. A cursor that a call may have opened is
// closed before the statement is used again.
class CatalogInterfaceTest : public ConnectedStatementTest
{
};

// How many calls the driver log shows entering under in_name.
std::size_t EntriesLogged(const std::string& in_name)
{
    const std::string log = DriverLog();
    // The colon right after the name keeps the two forms apart: a search for SQLTables does not
    // count the lines of SQLTablesW.
    const std::string line = "CInterface::" + in_name + ": +++++ enter +++++";
    std::size_t count = 0;
    for (std::size_t at = log.find(line); std::string::npos != at; at = log.find(line, at + 1))
    {
        ++count;
    }
    return count;
}

TEST_F(CatalogInterfaceTest, NullNamesAreRefusedWhereTheFunctionNeedsThem)
{
    // With SQL_ATTR_METADATA_ID on, the names are identifiers rather than patterns, so the null
    // table name below is an error and not "all tables".
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, SQL_ATTR_METADATA_ID,
                                                reinterpret_cast<SQLPOINTER>(SQL_TRUE), SQL_IS_UINTEGER));
    EXPECT_EQ(SQL_ERROR, Api().SQLColumns(m_stmt, Text("c"), SQL_NTS, Text("s"), SQL_NTS, nullptr, 0,
                                          Text("x"), SQL_NTS));
    ExpectState("HY009");
    // This needs no identifier mode to fail: SQLForeignKeys must have a primary key table or a
    // foreign key table, and here both are null.
    EXPECT_EQ(SQL_ERROR, Api().SQLForeignKeys(m_stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
                                              0, nullptr, 0));
    ExpectState("HY009");
}

// The connection log names the arguments the data engine was handed.
TEST_F(CatalogInterfaceTest, ANullCatalogBecomesTheCurrentCatalogUnlessNamesAreIdentifiers)
{
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLSetConnectAttr(m_handles.m_dbc, SQL_ATTR_CURRENT_CATALOG, Text("main"), SQL_NTS));
    Api().SQLColumns(m_stmt, nullptr, 0, Text("s"), SQL_NTS, Text("null_catalog_pattern"), SQL_NTS, nullptr,
                     0);
    Api().SQLFreeStmt(m_stmt, SQL_CLOSE);
    // Switched on only after the first call, which needs pattern mode for its null catalog to turn
    // into "main".
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, SQL_ATTR_METADATA_ID,
                                                reinterpret_cast<SQLPOINTER>(SQL_TRUE), SQL_IS_UINTEGER));
    Api().SQLColumns(m_stmt, nullptr, 0, Text("s"), SQL_NTS, Text("null_catalog_identifier"), SQL_NTS,
                     Text("x"), SQL_NTS);
    const std::string log = DriverLog();
    EXPECT_NE(std::string::npos, log.find("SQLColumns(\"main\", \"s\", \"null_catalog_pattern\", NULL)"));
    EXPECT_NE(std::string::npos, log.find("SQLColumns(NULL, \"s\", \"null_catalog_identifier\", \"x\")"));
}

TEST_F(CatalogInterfaceTest, ANegativeAnsiNameLengthIsRefused)
{
    // -5 is neither a length nor SQL_NTS, which is -3 and the one negative value a name length may
    // have.
    EXPECT_EQ(SQL_ERROR, Api().SQLColumns(m_stmt, nullptr, 0, nullptr, 0, Text("t"), -5, nullptr, 0));
    ExpectState("HY090");
}

// SQLColumnsW and SQLSpecialColumnsW are logged under their ANSI names; the other wide exports under their
// own.
TEST_F(CatalogInterfaceTest, WideCatalogCallsAreLoggedUnderTheirExportNamesButTwo)
{
    struct Case
    {
        const char* m_logged;
        const char* m_notLogged;
        std::function<SQLRETURN(SQLHSTMT, SQLWCHAR*)> m_call;
    };
    const Case cases[] = {
        {"SQLColumns", "SQLColumnsW",
         [](SQLHSTMT in_stmt, SQLWCHAR* in_table)
         { return Api().SQLColumnsW(in_stmt, nullptr, 0, nullptr, 0, in_table, SQL_NTS, nullptr, 0); }},
        {"SQLSpecialColumns", "SQLSpecialColumnsW",
         [](SQLHSTMT in_stmt, SQLWCHAR* in_table)
         {
             return Api().SQLSpecialColumnsW(in_stmt, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, in_table,
                                             SQL_NTS, SQL_SCOPE_SESSION, SQL_NULLABLE);
         }},
        {"SQLTablesW", "SQLTables",
         [](SQLHSTMT in_stmt, SQLWCHAR* in_table)
         { return Api().SQLTablesW(in_stmt, nullptr, 0, nullptr, 0, in_table, SQL_NTS, nullptr, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_notLogged);
        // Both counts are taken before the call because the log may already hold such lines; only
        // the difference of one, or of none, says anything about this call.
        const std::size_t logged = EntriesLogged(c.m_logged);
        const std::size_t notLogged = EntriesLogged(c.m_notLogged);
        WideText table("t");
        EXPECT_TRUE(SQL_SUCCEEDED(c.m_call(m_stmt, table.Data())));
        Api().SQLFreeStmt(m_stmt, SQL_CLOSE);
        EXPECT_EQ(logged + 1, EntriesLogged(c.m_logged));
        EXPECT_EQ(notLogged, EntriesLogged(c.m_notLogged));
    }
}

}  // namespace
