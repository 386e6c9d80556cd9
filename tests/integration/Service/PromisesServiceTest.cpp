// What the Divero driver promises through a driver manager, against the local Divero service: a statement
// attribute it accepts takes effect or answers 01S02 and reads back the value in effect, SQL_ATTR_NOSCAN
// sends the text as written, SQLGetInfo advertises no escape that the driver refuses, and a parameter or
// column number that no descriptor can count is refused without changing anything.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Service/ServiceTestSupport.h"

#include <string>
#include <vector>

using namespace InterfaceTest;

namespace
{

class PromisesServiceTest : public OwnPathServiceTest
{
protected:
    PromisesServiceTest() : OwnPathServiceTest("promises") {}

    void SetUp() override
    {
        OwnPathServiceTest::SetUp();
        Reconnect("");
    }

    SQLULEN ReadAttr(SQLINTEGER in_attribute)
    {
        SQLULEN value = 0;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_stmt, in_attribute, &value, sizeof(value), nullptr));
        return value;
    }

    SQLRETURN SetAttrValue(SQLINTEGER in_attribute, SQLULEN in_value)
    {
        return Api().SQLSetStmtAttr(m_stmt, in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0);
    }

    // The query texts this test's statements started at the service.
    std::vector<std::string> StartedTexts() const
    {
        std::vector<std::string> texts;
        for (const Aws::Utils::Json::JsonValue& start :
             LocalDivero::LoggedAt(m_basePath + "/", "ZazireDivero.StartQueryExecution"))
        {
            texts.push_back(
                Aws::Utils::Json::JsonValue(start.View().GetString("body")).View().GetString("QueryString"));
        }
        return texts;
    }

    // The first column of the statement's only row, as text.
    std::string OnlyValue()
    {
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt)) << Record().m_message;
        SQLCHAR text[64] = {0};
        SQLLEN length = 0;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 1, SQL_C_CHAR, text, sizeof(text), &length))
            << Record().m_message;
        EXPECT_EQ(SQL_NO_DATA, Api().SQLFetch(m_stmt));
        return reinterpret_cast<char*>(text);
    }
};

}  // namespace

// Divero's own LIKE ... ESCAPE, which the escape rewriting refuses, reaches the service as written with
// SQL_NOSCAN_ON: of "a_b" and "ab", only "a_b" starts with a literal underscore.
TEST_F(PromisesServiceTest, NoScanSendsTheTextAsWritten)
{
    const std::string sql = LocalDivero::UniqueSql(
        "SELECT COUNT(*) FROM (SELECT 'a_b' AS s UNION ALL SELECT 'ab' AS s) t WHERE s LIKE 'a!_%' ESCAPE "
        "'!'");
    EXPECT_EQ(SQL_ERROR, ExecDirect(sql));
    ExpectState("22025");
    EXPECT_TRUE(StartedTexts().empty()) << "a refused escape reached the service";

    ASSERT_EQ(SQL_SUCCESS, SetAttrValue(SQL_ATTR_NOSCAN, SQL_NOSCAN_ON)) << Record().m_message;
    EXPECT_EQ(static_cast<SQLULEN>(SQL_NOSCAN_ON), ReadAttr(SQL_ATTR_NOSCAN));
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << Record().m_message;
    EXPECT_EQ("1", OnlyValue());
    EXPECT_EQ(std::vector<std::string>{sql}, StartedTexts());

    // Off again, the escape is refused again.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE));
    ASSERT_EQ(SQL_SUCCESS, SetAttrValue(SQL_ATTR_NOSCAN, SQL_NOSCAN_OFF)) << Record().m_message;
    EXPECT_EQ(SQL_ERROR, ExecDirect(sql));
    ExpectState("22025");
}

// The driver truncates nothing and always writes bound buffers: a maximum length and SQL_RD_OFF answer
// 01S02 and read back what is in effect, and the value comes back whole.
TEST_F(PromisesServiceTest, AnAttributeThatCannotTakeEffectAnswers01S02AndReadsBackTheValueInEffect)
{
    struct Case
    {
        const char* name;
        SQLINTEGER attribute;
        SQLULEN value;
        SQLULEN inEffect;
    };
    const Case cases[] = {
        {"SQL_ATTR_MAX_LENGTH 3", SQL_ATTR_MAX_LENGTH, 3, 0},
        {"SQL_ATTR_MAX_LENGTH 65536", SQL_ATTR_MAX_LENGTH, 65536, 0},
        {"SQL_ATTR_RETRIEVE_DATA off", SQL_ATTR_RETRIEVE_DATA, SQL_RD_OFF, SQL_RD_ON},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SetAttrValue(c.attribute, c.value));
        ExpectState("01S02");
        EXPECT_EQ(c.inEffect, ReadAttr(c.attribute));
    }
    // A value that is none of the attribute's is refused.
    EXPECT_EQ(SQL_ERROR, SetAttrValue(SQL_ATTR_RETRIEVE_DATA, 7));
    ExpectState("HY024");
    EXPECT_EQ(static_cast<SQLULEN>(SQL_RD_ON), ReadAttr(SQL_ATTR_RETRIEVE_DATA));

    ASSERT_EQ(SQL_SUCCESS, ExecDirect(LocalDivero::UniqueSql("SELECT 'row 1234'"))) << Record().m_message;
    SQLCHAR bound[32] = {0};
    SQLLEN length = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 1, SQL_C_CHAR, bound, sizeof(bound), &length));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt)) << Record().m_message;
    EXPECT_STREQ("row 1234", reinterpret_cast<char*>(bound));
    EXPECT_EQ(8, length);
}

// The escapes the driver refuses are not advertised.
TEST_F(PromisesServiceTest, InfoAnswersAdvertiseNoRefusedEscape)
{
    struct TextCase
    {
        const char* name;
        SQLUSMALLINT infoType;
        const char* expected;
    };
    const TextCase texts[] = {
        {"SQL_OUTER_JOINS", SQL_OUTER_JOINS, "N"},
        {"SQL_LIKE_ESCAPE_CLAUSE", SQL_LIKE_ESCAPE_CLAUSE, "N"},
        {"SQL_PROCEDURES", SQL_PROCEDURES, "N"},
    };
    for (const TextCase& c : texts)
    {
        SCOPED_TRACE(c.name);
        SQLCHAR value[16] = {0};
        SQLSMALLINT length = 0;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetInfo(m_handles.m_dbc, c.infoType, value, sizeof(value), &length));
        EXPECT_STREQ(c.expected, reinterpret_cast<char*>(value));
    }
    struct MaskCase
    {
        const char* name;
        SQLUSMALLINT infoType;
        SQLUINTEGER expected;
    };
    const MaskCase masks[] = {
        {"SQL_OJ_CAPABILITIES", SQL_OJ_CAPABILITIES, 0},
        {"SQL_CONVERT_GUID", SQL_CONVERT_GUID, 0},
    };
    for (const MaskCase& c : masks)
    {
        SCOPED_TRACE(c.name);
        SQLUINTEGER value = 12345;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetInfo(m_handles.m_dbc, c.infoType, &value, sizeof(value), nullptr));
        EXPECT_EQ(c.expected, value);
    }
    // What they would promise is refused.
    for (const char* sql :
         {"SELECT 1 FROM {oj (SELECT 1 AS a) x LEFT OUTER JOIN (SELECT 1 AS a) y ON x.a = y.a}",
          "SELECT 1 WHERE 'a' LIKE 'a' {escape '!'}", "{call p(1)}"})
    {
        SCOPED_TRACE(sql);
        EXPECT_EQ(SQL_ERROR, ExecDirect(sql));
        ExpectState("22025");
    }
}

// SQL_DESC_COUNT is an SQLSMALLINT: parameter and column numbers above 32,767 are refused with 07009 and
// leave the descriptors as they were, so that later executions are not refused with 07002.
TEST_F(PromisesServiceTest, ARecordNumberNoDescriptorCanCountIsRefused)
{
    SQLINTEGER value = 7;
    SQLLEN indicator = 0;
    for (const SQLUSMALLINT number : {SQLUSMALLINT(32768), SQLUSMALLINT(65535)})
    {
        SCOPED_TRACE(number);
        EXPECT_EQ(SQL_ERROR, Api().SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER,
                                                    0, 0, &value, 0, &indicator));
        // iODBC gives a parameter's 07009 its ODBC 2 name for SQLBindParameter, "invalid parameter number".
        const std::string state = Record().m_state;
        EXPECT_TRUE(("07009" == state) || ("S1093" == state)) << state;
        EXPECT_EQ(SQL_ERROR, Api().SQLBindCol(m_stmt, number, SQL_C_SLONG, &value, 0, &indicator));
        ExpectState("07009");
    }
    for (const SQLINTEGER descriptor :
         {SQL_ATTR_APP_PARAM_DESC, SQL_ATTR_IMP_PARAM_DESC, SQL_ATTR_APP_ROW_DESC})
    {
        SQLHDESC handle = SQL_NULL_HDESC;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_stmt, descriptor, &handle, 0, nullptr));
        SQLSMALLINT count = -1;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetDescField(handle, 0, SQL_DESC_COUNT, &count, 0, nullptr));
        EXPECT_EQ(0, count) << descriptor;
    }
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(LocalDivero::UniqueSql("SELECT 3"))) << Record().m_message;
    EXPECT_EQ("3", OnlyValue());
}
