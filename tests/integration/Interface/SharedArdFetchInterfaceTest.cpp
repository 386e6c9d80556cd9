// Two statements that share one explicit ARD: while one fetches into the columns bound there, the other
// binds and unbinds them (SQLBindCol on its own handle, SQLSetDescField on the descriptor). Those calls
// wait for the fetch, so each column of each fetched row lands whole in the buffers of one binding, the
// one before a change or the one after it, or in none when it was unbound: never the value through one
// binding's data pointer with the length through another's, nor in a type the buffer was not bound with.
#include "fakes/DSI/FakeBulkQuery.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeBulkQuery;

namespace
{

const int ROWS = 8;
// Executions the fetching statement makes, each read to its end, row by row.
const int ROUNDS = 150;
// A hang check with room for a loaded machine.
const auto HANG_LIMIT = std::chrono::seconds(120);

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

const SQLLEN UNWRITTEN_LENGTH = -77;
const unsigned char UNWRITTEN_BYTE = 0xEE;

// One binding of both columns: column 1 as an integer (binding 0) or as text (binding 1), column 2 as
// text. The fetching thread owns the buffers; the binding thread only hands their addresses to the driver.
struct Binding
{
    SQLINTEGER m_number = 0;
    char m_numberText[16] = {};
    SQLLEN m_numberLength = 0;
    char m_text[16] = {};
    SQLLEN m_textLength = 0;

    void Clear()
    {
        std::memset(&m_number, UNWRITTEN_BYTE, sizeof(m_number));
        std::memset(m_numberText, UNWRITTEN_BYTE, sizeof(m_numberText));
        std::memset(m_text, UNWRITTEN_BYTE, sizeof(m_text));
        m_numberLength = UNWRITTEN_LENGTH;
        m_textLength = UNWRITTEN_LENGTH;
    }
};

bool IsUnwritten(const void* in_bytes, std::size_t in_size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(in_bytes);
    for (std::size_t i = 0; i < in_size; ++i)
    {
        if (UNWRITTEN_BYTE != bytes[i])
        {
            return false;
        }
    }
    return true;
}

// What column in_column of row in_row left in one binding's buffers: "" (nothing), "whole", or what is
// torn.
std::string Landed(const Binding& in_binding, int in_index, int in_column, int in_row)
{
    const bool isNumber = (1 == in_column);
    const void* data = isNumber ? ((0 == in_index) ? static_cast<const void*>(&in_binding.m_number)
                                                   : static_cast<const void*>(in_binding.m_numberText))
                                : static_cast<const void*>(in_binding.m_text);
    const std::size_t size = isNumber ? ((0 == in_index) ? sizeof(in_binding.m_number) : sizeof(in_binding.m_numberText))
                                      : sizeof(in_binding.m_text);
    const SQLLEN length = isNumber ? in_binding.m_numberLength : in_binding.m_textLength;
    const bool isDataWritten = !IsUnwritten(data, size);
    const bool isLengthWritten = (UNWRITTEN_LENGTH != length);
    if (!isDataWritten && !isLengthWritten)
    {
        return "";
    }
    const std::string number = std::to_string(in_row);
    const std::string text = "r" + std::to_string(in_row);
    std::string expected;
    SQLLEN expectedLength = 0;
    if (isNumber && (0 == in_index))
    {
        if (in_binding.m_number != in_row)
        {
            return "the integer " + std::to_string(in_binding.m_number);
        }
        expectedLength = sizeof(SQLINTEGER);
    }
    else
    {
        expected = isNumber ? number : text;
        const char* written = isNumber ? in_binding.m_numberText : in_binding.m_text;
        if ((nullptr == std::memchr(written, '\0', size)) || (expected != written))
        {
            return "the text \"" + std::string(written, strnlen(written, size)) + "\"";
        }
        expectedLength = static_cast<SQLLEN>(expected.size());
    }
    if (!isLengthWritten)
    {
        return "the value without its length";
    }
    if (length != expectedLength)
    {
        return "the length " + std::to_string(length);
    }
    return "whole";
}

class SharedArdFetchInterfaceTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        m_handles.Connect();
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc, &m_ard));
        for (SQLHSTMT* stmt : {&m_fetching, &m_binding})
        {
            ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, stmt));
            ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(*stmt, SQL_ATTR_APP_ROW_DESC, m_ard, 0));
        }
    }

    void TearDown() override
    {
        Api().SQLFreeHandle(SQL_HANDLE_STMT, m_fetching);
        Api().SQLFreeHandle(SQL_HANDLE_STMT, m_binding);
        Api().SQLFreeHandle(SQL_HANDLE_DESC, m_ard);
    }

    SQLRETURN Bind(int in_index, int in_column)
    {
        Binding& binding = m_bindings[in_index];
        if (2 == in_column)
        {
            return Api().SQLBindCol(m_binding, 2, SQL_C_CHAR, binding.m_text, sizeof(binding.m_text),
                                    &binding.m_textLength);
        }
        if (0 == in_index)
        {
            return Api().SQLBindCol(m_binding, 1, SQL_C_SLONG, &binding.m_number, 0, &binding.m_numberLength);
        }
        return Api().SQLBindCol(m_binding, 1, SQL_C_CHAR, binding.m_numberText, sizeof(binding.m_numberText),
                                &binding.m_numberLength);
    }

    // One change of the shared ARD's bindings, the in_round-th: a column bound through one binding or the
    // other, unbound, or every column unbound through the descriptor.
    SQLRETURN Change(long in_round)
    {
        const int column = 1 + static_cast<int>(in_round % 2);
        switch ((in_round / 2) % 5)
        {
            case 0:
            case 1:
                return Bind(0, column);
            case 2:
                return Bind(1, column);
            case 3:
                return Api().SQLBindCol(m_binding, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, nullptr, 0, nullptr);
            default:
                return Api().SQLSetDescField(m_ard, 0, SQL_DESC_COUNT, reinterpret_cast<SQLPOINTER>(0), 0);
        }
    }

    Handles m_handles;
    SQLHDESC m_ard = SQL_NULL_HDESC;
    SQLHSTMT m_fetching = SQL_NULL_HSTMT;
    SQLHSTMT m_binding = SQL_NULL_HSTMT;
    Binding m_bindings[2];
};

TEST_P(SharedArdFetchInterfaceTest, BindingCallsOfTheOtherStatementWaitForTheFetch)
{
    std::vector<std::string> numbers;
    std::vector<std::string> texts;
    for (int row = 1; row <= ROWS; ++row)
    {
        numbers.push_back(std::to_string(row));
        texts.push_back("r" + std::to_string(row));
    }
    const std::string query = FakeBulkQuery::QueryFor({{"INTEGER", numbers}, {"VARCHAR(8)", texts}}, GetParam());
    ASSERT_EQ(SQL_SUCCESS, Bind(0, 1));
    ASSERT_EQ(SQL_SUCCESS, Bind(0, 2));
    std::atomic<bool> isFetching{true};
    std::future<std::string> binder = std::async(std::launch::async,
                                                 [&]() -> std::string
                                                 {
                                                     long round = 0;
                                                     for (; isFetching.load(); ++round)
                                                     {
                                                         const SQLRETURN result = Change(round);
                                                         if (SQL_SUCCESS != result)
                                                         {
                                                             return "change " + std::to_string(round) + " answered " +
                                                                    std::to_string(result) + " " +
                                                                    ReadDiagRec(SQL_HANDLE_STMT, m_binding).m_state + " " + ReadDiagRec(SQL_HANDLE_STMT, m_binding).m_message;
                                                         }
                                                     }
                                                     return "";
                                                 });
    std::string wrong;
    long landed = 0;
    for (int round = 0; (round < ROUNDS) && wrong.empty(); ++round)
    {
        const SQLRETURN executed = Api().SQLExecDirect(m_fetching, Text(query), SQL_NTS);
        if (SQL_SUCCESS != executed)
        {
            wrong = "the execution answered " + std::to_string(executed) + " " +
                    ReadDiagRec(SQL_HANDLE_STMT, m_fetching).m_message;
            break;
        }
        for (int row = 1; (row <= ROWS) && wrong.empty(); ++row)
        {
            m_bindings[0].Clear();
            m_bindings[1].Clear();
            const SQLRETURN fetched = Api().SQLFetch(m_fetching);
            if (SQL_SUCCESS != fetched)
            {
                wrong = "the fetch of row " + std::to_string(row) + " answered " + std::to_string(fetched) + " " +
                        ReadDiagRec(SQL_HANDLE_STMT, m_fetching).m_message;
                break;
            }
            for (int column = 1; column <= 2; ++column)
            {
                int wholes = 0;
                for (int index = 0; index < 2; ++index)
                {
                    const std::string what = Landed(m_bindings[index], index, column, row);
                    if (what == "whole")
                    {
                        ++wholes;
                    }
                    else if (!what.empty())
                    {
                        wrong = "row " + std::to_string(row) + ", column " + std::to_string(column) + ": binding " +
                                std::to_string(index) + " holds " + what;
                    }
                }
                if (1 < wholes)
                {
                    wrong = "row " + std::to_string(row) + ", column " + std::to_string(column) +
                            " landed in both bindings";
                }
                landed += wholes;
            }
        }
        EXPECT_EQ(SQL_SUCCESS, Api().SQLCloseCursor(m_fetching));
    }
    isFetching = false;
    ASSERT_EQ(std::future_status::ready, binder.wait_for(HANG_LIMIT)) << "the binding calls hang";
    EXPECT_EQ("", binder.get());
    EXPECT_EQ("", wrong);
    std::printf("%ld columns of %d rows landed whole\n", landed, ROUNDS * ROWS);
}

// Column at a time, and row by row (the result refuses the bulk path).
INSTANTIATE_TEST_SUITE_P(Fetches, SharedArdFetchInterfaceTest, ::testing::Values("", "REFUSE"),
                         [](const ::testing::TestParamInfo<const char*>& in_info)
                         { return std::string(in_info.index == 0 ? "ColumnAtATime" : "RowByRow"); });

}  // namespace
