// Columns of the Divero driver read as text: the size they are described with holds the text of their widest
// values, so that a buffer sized from the description takes a whole value.
#include "integration/Service/ServiceTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

using namespace InterfaceTest;

namespace
{

// A column of a scripted result, its widest value, and the size it is described with when that is known.
struct Case
{
    const char* m_type;
    const char* m_value;
    SQLULEN m_size;  // 0: at least the value's length
};

// Read as text without Unicode types: the service's precision of a time counts its fractional digits.
const Case TIMES[] = {
    {"time", "23:59:59.999", 12},
    {"time with time zone", "23:59:59.999 +05:30", 19},
};

// Under Unicode types every column is text: a number's precision counts its digits, not its sign or point.
const Case UNICODE_TYPES[] = {
    {"time", "23:59:59.999", 12},
    {"time with time zone", "23:59:59.999 +05:30", 19},
    {"integer", "-2147483648", 11},
    {"bigint", "-9223372036854775808", 20},
    {"double", "-2.2250738585072014e-308", 0},
    {"decimal(5,5)", "-0.12345", 0},
    {"decimal(10,2)", "-12345678.90", 0},
    {"boolean", "false", 5},
    {"date", "2024-02-29", 10},
    {"timestamp", "2024-02-29 10:20:30.123", 23},
};

class TextSizeServiceTest : public OwnPathServiceTest
{
protected:
    TextSizeServiceTest() : OwnPathServiceTest("textsize") {}

    // One query of the cases' columns, whose first row holds their values and the second NULLs; each column
    // is described with a size that holds its value, and a buffer of that size plus a terminator takes it
    // whole.
    template <std::size_t N>
    void ExpectSizesHoldTheValues(const Case (&in_cases)[N])
    {
        std::string columns;
        std::string values;
        std::string nulls;
        for (std::size_t c = 0; c < N; ++c)
        {
            const std::string separator = (0 == c) ? "" : ", ";
            columns += separator + R"({"name": "c)" + std::to_string(c) + R"(", "type": ")" +
                       in_cases[c].m_type + R"("})";
            values += separator + "\"" + in_cases[c].m_value + "\"";
            nulls += separator + "null";
        }
        const std::string sql = LocalDivero::UniqueSql("SELECT widest FROM values_as_text");
        const LocalDivero::Script script(LocalDivero::UniqueName("textsize"),
                                         R"({"match": ")" + sql + R"(", "columns": [)" + columns +
                                             R"(], "rows": [[)" + values + "], [" + nulls + "]]}");
        ASSERT_EQ(SQL_SUCCESS, ExecDirect(sql)) << Record().m_message;
        std::vector<std::vector<char>> buffers;
        std::vector<SQLLEN> lengths(N, 0);
        for (std::size_t c = 0; c < N; ++c)
        {
            SCOPED_TRACE(in_cases[c].m_type);
            const SQLUSMALLINT column = static_cast<SQLUSMALLINT>(c + 1);
            SQLCHAR name[32];
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            ASSERT_EQ(SQL_SUCCESS, Api().SQLDescribeCol(m_stmt, column, name, sizeof(name), nullptr, &type,
                                                        &size, &digits, &nullable));
            const SQLULEN textLength = std::strlen(in_cases[c].m_value);
            EXPECT_LE(textLength, size);
            if (0 != in_cases[c].m_size)
            {
                EXPECT_EQ(in_cases[c].m_size, size);
            }
            for (SQLUSMALLINT field :
                 {SQL_DESC_LENGTH, SQL_DESC_DISPLAY_SIZE, SQL_DESC_OCTET_LENGTH, SQL_COLUMN_LENGTH})
            {
                SQLLEN number = 0;
                ASSERT_EQ(SQL_SUCCESS,
                          Api().SQLColAttribute(m_stmt, column, field, nullptr, 0, nullptr, &number));
                EXPECT_LE(static_cast<SQLLEN>(textLength), number) << "field " << field;
            }
            buffers.emplace_back(size + 1, '\x7f');
            ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, column, SQL_C_CHAR, buffers.back().data(),
                                                    static_cast<SQLLEN>(buffers.back().size()), &lengths[c]));
        }
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt)) << Record().m_state << " " << Record().m_message;
        for (std::size_t c = 0; c < N; ++c)
        {
            EXPECT_EQ(std::string(in_cases[c].m_value), buffers[c].data()) << in_cases[c].m_type;
            EXPECT_EQ(static_cast<SQLLEN>(std::strlen(in_cases[c].m_value)), lengths[c])
                << in_cases[c].m_type;
        }
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
        EXPECT_EQ(std::vector<SQLLEN>(N, SQL_NULL_DATA), lengths);
        EXPECT_EQ(SQL_NO_DATA, Api().SQLFetch(m_stmt));
    }
};

}  // namespace

TEST_F(TextSizeServiceTest, ATimesSizeHoldsItsFractionalDigits)
{
    Reconnect("");
    ExpectSizesHoldTheValues(TIMES);
}

TEST_F(TextSizeServiceTest, UnderUnicodeTypesEverySizeHoldsItsWidestText)
{
    Reconnect("UseSQLUnicodeTypes=1");
    ExpectSizesHoldTheValues(UNICODE_TYPES);
}
