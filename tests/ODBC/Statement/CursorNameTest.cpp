// Cursor names: reserved prefixes, the data source's length limit, refused names kept out, truncated reads.
#include "StatementTestSupport.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "Support/AttributeData.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

namespace
{

// Sets cursor names through the statement and compares three views of them: the return code, the
// diagnostic record, and the name that reached the fake data source. SetName sends a name as wide
// units, and NameSeen reads what the data source was last told. A refused name must leave that
// value, and the one SQLGetCursorNameW returns, as they were.
class CursorNameTest : public OdbcTest::StatementTest
{
protected:
    SQLRETURN SetName(const std::string& in_name)
    {
        std::vector<unsigned char> name = OdbcTest::ToSqlWChar(in_name);
        // The units carry no terminator, so the length has to be passed. The vector must live
        // until the call returns.
        return Stmt().SQLSetCursorNameW(reinterpret_cast<SQLWCHAR*>(name.data()),
                                        static_cast<SQLSMALLINT>(in_name.size()));
    }

    std::string NameSeen()
    {
        return FakeStmt().GetCursorNameSeen().GetAsAnsiString(Orlek::Support::ENC_UTF8);
    }
};

TEST_F(CursorNameTest, TheReservedPrefixesAreRefusedOnlyAtTheStartAndInUpperCase)
{
    struct Case
    {
        const char* m_name;
        bool m_isAccepted;
    };
    for (const Case& c :
         {Case{"SQL_CURx", false}, Case{"SQLCURx", false}, Case{"sql_curx", true}, Case{"xSQL_CUR", true}})
    {
        // Taken in each round, because an accepted name changes what a later refusal must leave
        // alone.
        const std::string before = NameSeen();
        EXPECT_EQ(c.m_isAccepted ? SQL_SUCCESS : SQL_ERROR, SetName(c.m_name)) << c.m_name;
        if (c.m_isAccepted)
        {
            EXPECT_EQ(c.m_name, NameSeen());
        }
        else
        {
            ExpectStmtRecord(1, "34000", "CursorNameBeginWithReservedPrefix");
            EXPECT_EQ(before, NameSeen()) << "the data source hears only accepted names";
        }
    }
}

TEST_F(CursorNameTest, TheDataSourcesLengthLimitComesFirst)
{
    // 18 is exactly the length of the name accepted below; its neighbour with an added "s" has 19
    // characters and is refused.
    Conn().GetDSIConnection().SetProperty(Orlek::DSI::DSI_CONN_MAX_CURSOR_NAME_LEN,
                                          Orlek::Support::AttributeData::MakeNewUInt16AttributeData(18));
    ASSERT_EQ(SQL_SUCCESS, SetName("abcdefghijklmnopqr"));
    // The second name has 7 + 12 = 19 characters and a reserved prefix as well. Its record is
    // CursorNameTooLong, which shows that the length is tested before the prefix.
    for (const char* name : {"abcdefghijklmnopqrs", "SQL_CURabcdefghijkl"})
    {
        EXPECT_EQ(SQL_ERROR, SetName(name)) << name;
        ExpectStmtRecord(1, "34000", "CursorNameTooLong");
    }
    EXPECT_EQ("abcdefghijklmnopqr", NameSeen());
    OdbcTest::WideBuffer read(32);
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLGetCursorNameW(read.Data(), 32, nullptr));
    EXPECT_EQ("abcdefghijklmnopqr", read.Text()) << "a refused name keeps the old one";
}

TEST_F(CursorNameTest, AShortBufferGetsTheNameCutWithTheFullLength)
{
    ASSERT_EQ(SQL_SUCCESS, SetName("Cursor123"));
    // Four units hold three characters and the NUL, so "Cursor123" comes back as "Cur" while the
    // length still says 9.
    OdbcTest::WideBuffer read(4);
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Stmt().SQLGetCursorNameW(read.Data(), 4, &length));
    ExpectStmtRecord(1, "01004", "StrRightTruncWarn");
    EXPECT_EQ("Cur", read.Text());
    EXPECT_EQ(9, length);
}

}  // namespace
