// Catalog functions through the exported interface: the argument checks answer before the data source is
// asked.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <string>

using namespace InterfaceTest;

namespace
{

class CatalogInterfaceTest : public ConnectedStatementTest
{
};

TEST_F(CatalogInterfaceTest, NullNamesAreRefusedWhereTheFunctionNeedsThem)
{
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, SQL_ATTR_METADATA_ID,
                                                reinterpret_cast<SQLPOINTER>(SQL_TRUE), SQL_IS_UINTEGER));
    EXPECT_EQ(SQL_ERROR, Api().SQLColumns(m_stmt, Text("c"), SQL_NTS, Text("s"), SQL_NTS, nullptr, 0,
                                          Text("x"), SQL_NTS));
    ExpectState("HY009");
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
    EXPECT_EQ(SQL_ERROR, Api().SQLColumns(m_stmt, nullptr, 0, nullptr, 0, Text("t"), -5, nullptr, 0));
    ExpectState("HY090");
}

}  // namespace
