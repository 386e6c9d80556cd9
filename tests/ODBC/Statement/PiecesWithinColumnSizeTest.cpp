// Values sent in pieces at execution without a text stream (bytes, hex text) stay within their column's size,
// like the text pieces.
#include "StatementTestSupport.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>

namespace
{

using Orlek::DSI::Fake::FakeDataSourceConfig;

// One parameter's binding, the pieces sent for it and the outcome. With column size 3, "ab" leaves
// room for one byte, so "cd" at index 1 fails and the data source has been pushed just "ab".
struct PiecesCase
{
    const char* m_name;
    SQLSMALLINT m_cType;
    SQLSMALLINT m_sqlType;
    // For hex text the limit counts converted bytes, not characters: size 2 takes "0A" and "FF",
    // four characters in all, and refuses "01" as the third byte.
    SQLULEN m_columnSize;
    std::vector<std::string> m_pieces;
    // The piece that fails with 22001, or -1; and what the data source was pushed.
    int m_failingPiece;
    std::string m_pushed;
};

// GoogleTest finds this by the argument's namespace and prints the case name instead of the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& io_stream, const PiecesCase& in_case)
{
    return io_stream << in_case.m_name;
}

// clang-format off
const PiecesCase CASES[] = {
    {"BytesFillingTheColumn", SQL_C_BINARY, SQL_VARBINARY, 4, {"ab", "cd"}, -1, "abcd"},
    {"BytesBeyondTheColumn", SQL_C_BINARY, SQL_VARBINARY, 3, {"ab", "cd"}, 1, "ab"},
    {"BytesBeyondANarrowTextColumn", SQL_C_BINARY, SQL_VARCHAR, 3, {"ab", "c", "d"}, 2, "abc"},
    {"HexTextBeyondTheColumn", SQL_C_CHAR, SQL_VARBINARY, 2, {"0A", "FF", "01"}, 2, "\x0A\xFF"},
    {"BytesIntoALongColumn", SQL_C_BINARY, SQL_LONGVARBINARY, 1000, {"ab", "cd", "ef"}, -1, "abcdef"},
};
// clang-format on

class PiecesWithinColumnSizeTest : public OdbcTest::StatementTest,
                                   public ::testing::WithParamInterface<PiecesCase>
{
protected:
    // Joins the pushes in order, so the test does not depend on how the driver divides the bytes
    // among them.
    std::string Pushed()
    {
        std::string bytes;
        for (const Orlek::DSI::Fake::FakePush& push : FakeDataSourceConfig::Get().m_pushes)
        {
            bytes += push.m_bytes;
        }
        return bytes;
    }
};

TEST_P(PiecesWithinColumnSizeTest, APieceBeyondTheColumnFailsWithRightTruncation)
{
    const PiecesCase& c = GetParam();
    FakeDataSourceConfig::Get().m_numParams = 1;
    // One affected row lets the last SQLParamData answer SQL_SUCCESS; a zero count would be
    // SQL_NO_DATA.
    FakeDataSourceConfig::Get().m_results = {1};
    // With data at execution this address is just a token for the application; the bytes arrive
    // through SQLPutData.
    char token[4] = {};
    SQLLEN atExecution = SQL_DATA_AT_EXEC;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, c.m_cType, c.m_sqlType, c.m_columnSize,
                                                   0, token, 0, &atExecution));
    ASSERT_EQ(SQL_NEED_DATA, ExecDirect("INSERT ?"));
    SQLPOINTER value = nullptr;
    // This call selects the parameter, and it has to come before the first SQLPutData.
    ASSERT_EQ(SQL_NEED_DATA, Stmt().SQLParamData(&value));
    for (std::size_t i = 0; i < c.m_pieces.size(); ++i)
    {
        // SQLPutData takes a non-const pointer, hence the copy.
        std::string piece = c.m_pieces[i];
        const SQLRETURN result = Stmt().SQLPutData(&piece[0], static_cast<SQLLEN>(piece.size()));
        if (static_cast<int>(i) == c.m_failingPiece)
        {
            EXPECT_EQ(SQL_ERROR, result);
            EXPECT_EQ("22001", OdbcTest::ReadDiagRec(Stmt().GetDiagManager(), 1).m_state);
            break;
        }
        ASSERT_EQ(SQL_SUCCESS, result)
            << "piece " << i << ": " << OdbcTest::ReadDiagRec(Stmt().GetDiagManager(), 1).m_text;
    }
    if (c.m_failingPiece < 0)
    {
        // With no piece refused, this call ends the sequence and completes the execution.
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLParamData(&value));
    }
    // A refused piece adds nothing, not even the part that would have fitted, while the earlier
    // pieces stay pushed.
    EXPECT_EQ(c.m_pushed, Pushed());
}

// GoogleTest builds test names from these strings, so each m_name must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Pieces, PiecesWithinColumnSizeTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<PiecesCase>& in_info)
                         { return in_info.param.m_name; });

}  // namespace
