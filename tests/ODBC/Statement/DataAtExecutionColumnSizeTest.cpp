// Values sent in pieces at execution stay within their column's size in total: bytes and hex text by their
// bytes, text into a wide column by its characters whatever bytes or code units each takes.
#include "StatementTestSupport.h"

#include "ODBC/Connection/Connection.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>

namespace
{

using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::Support::EncodingType;
using Orlek::Support::orlek_wstring;

struct PiecesCase
{
    const char* m_name;
    SQLSMALLINT m_cType;
    SQLSMALLINT m_sqlType;
    SQLULEN m_columnSize;
    // Bytes, or UTF-8 text: SQL_C_CHAR pieces are given as they are (the
    // application's encoding is UTF-8), SQL_C_WCHAR pieces in the driver
    // manager's wide encoding.
    std::vector<std::string> m_pieces;
    // The piece that fails with 22001, or -1; and what the data source was
    // pushed: bytes, or text in the column's encoding when text goes to text.
    int m_failingPiece;
    std::string m_pushed;
    EncodingType m_wideColumnEncoding = Orlek::Support::ENC_UTF16_LE;
    SQLLEN m_atExecution = SQL_DATA_AT_EXEC;
};

std::ostream& operator<<(std::ostream& io_stream, const PiecesCase& in_case)
{
    return io_stream << in_case.m_name;
}

const EncodingType UTF8 = Orlek::Support::ENC_UTF8;
const EncodingType UTF16 = Orlek::Support::ENC_UTF16_LE;
// "é", "ü" take two bytes in UTF-8 and one UTF-16 unit; "😀" four bytes and a surrogate pair.
#define E_ACUTE "\xC3\xA9"
#define U_UMLAUT "\xC3\xBC"
#define SMILE "\xF0\x9F\x98\x80"

// clang-format off
const PiecesCase CASES[] = {
    {"BytesFillingTheColumn", SQL_C_BINARY, SQL_VARBINARY, 4, {"ab", "cd"}, -1, "abcd"},
    {"BytesBeyondTheColumn", SQL_C_BINARY, SQL_VARBINARY, 3, {"ab", "cd"}, 1, "ab"},
    {"BytesBeyondANarrowTextColumn", SQL_C_BINARY, SQL_VARCHAR, 3, {"ab", "c", "d"}, 2, "abc"},
    {"HexTextBeyondTheColumn", SQL_C_CHAR, SQL_VARBINARY, 2, {"0A", "FF", "01"}, 2, "\x0A\xFF"},
    {"BytesIntoALongColumn", SQL_C_BINARY, SQL_LONGVARBINARY, 1000, {"ab", "cd", "ef"}, -1, "abcdef"},
    // A wide column of 3 characters in UTF-16 takes 6 bytes of SQL_C_BINARY, in UTF-8 3.
    {"BytesFillingAWideColumn", SQL_C_BINARY, SQL_WVARCHAR, 3, {"abcd", "ef"}, -1, "abcdef"},
    {"BytesBeyondAWideColumn", SQL_C_BINARY, SQL_WVARCHAR, 3, {"abcd", "ef", "g"}, 2, "abcdef"},
    {"BytesBeyondAUtf8WideColumn", SQL_C_BINARY, SQL_WCHAR, 3, {"ab", "cd"}, 1, "ab", UTF8},
    // Text into a wide column counts characters; refused, a piece pushes nothing.
    {"TextFillingAWideColumn", SQL_C_CHAR, SQL_WVARCHAR, 3, {"a" E_ACUTE, U_UMLAUT}, -1, "a" E_ACUTE U_UMLAUT},
    {"TextBeyondAWideColumn", SQL_C_CHAR, SQL_WVARCHAR, 3, {"a" E_ACUTE, U_UMLAUT "x"}, 1, ""},
    {"TextFillingAUtf8WideColumn", SQL_C_CHAR, SQL_WVARCHAR, 3, {"a" E_ACUTE, U_UMLAUT}, -1,
     "a" E_ACUTE U_UMLAUT, UTF8},
    {"TextBeyondAUtf8WideColumn", SQL_C_CHAR, SQL_WCHAR, 3, {"a" E_ACUTE, U_UMLAUT "x"}, 1, "", UTF8},
    {"ACharacterCutBetweenPiecesCountsOnce", SQL_C_CHAR, SQL_WVARCHAR, 2, {"\xF0\x9F", "\x98\x80" E_ACUTE}, -1,
     SMILE E_ACUTE, UTF8},
    {"ACharacterCutBetweenPiecesBeyondTheColumn", SQL_C_CHAR, SQL_WVARCHAR, 2,
     {"\xF0\x9F", "\x98\x80" E_ACUTE "x"}, 1, "", UTF8},
    {"WideTextWithSurrogatePairsFillingAWideColumn", SQL_C_WCHAR, SQL_WVARCHAR, 3, {"a" SMILE, E_ACUTE}, -1,
     "a" SMILE E_ACUTE},
    {"WideTextWithSurrogatePairsBeyondAWideColumn", SQL_C_WCHAR, SQL_WVARCHAR, 3, {"a" SMILE, E_ACUTE "x"}, 1,
     ""},
    {"WideTextFillingAUtf8WideColumn", SQL_C_WCHAR, SQL_WLONGVARCHAR, 3, {SMILE SMILE, SMILE}, -1,
     SMILE SMILE SMILE, UTF8},
    {"WideTextBeyondAUtf8WideColumn", SQL_C_WCHAR, SQL_WLONGVARCHAR, 3, {SMILE SMILE, SMILE "a"}, 1, "", UTF8},
    // Long data declares no size: nothing to hold it to.
    {"LongWideTextWithoutSize", SQL_C_WCHAR, SQL_WLONGVARCHAR, 0, {SMILE "abc", E_ACUTE "def", SMILE}, -1,
     SMILE "abc" E_ACUTE "def" SMILE, UTF16, SQL_LEN_DATA_AT_EXEC(0)},
    {"LongTextWithoutSizeIntoAUtf8WideColumn", SQL_C_CHAR, SQL_WLONGVARCHAR, 0, {SMILE "abc", E_ACUTE "def"}, -1,
     SMILE "abc" E_ACUTE "def", UTF8, SQL_LEN_DATA_AT_EXEC(0)},
};
// clang-format on

class DataAtExecutionColumnSizeTest : public OdbcTest::StatementTest,
                                   public ::testing::WithParamInterface<PiecesCase>
{
protected:
    // A connection's type factory takes the wide columns' encoding when the
    // connection is made, after the driver has set its own.
    void SetUp() override
    {
        OdbcTest::StatementTest::SetUp();
        const EncodingType driverEncoding = orlek_wstring::s_databaseWCharEncoding;
        orlek_wstring::SetDatabaseWCharEncoding(GetParam().m_wideColumnEncoding);
        m_dbc = AllocConnection();
        orlek_wstring::SetDatabaseWCharEncoding(driverEncoding);
        ASSERT_EQ(SQL_SUCCESS, DriverConnectOn(m_dbc, "DSN=Sales"));
        m_stmt = AllocStatement();
    }

    static bool IsText(SQLSMALLINT in_sqlType)
    {
        return (SQL_CHAR == in_sqlType) || (SQL_VARCHAR == in_sqlType) || (SQL_LONGVARCHAR == in_sqlType) ||
               (SQL_WCHAR == in_sqlType) || (SQL_WVARCHAR == in_sqlType) || (SQL_WLONGVARCHAR == in_sqlType);
    }

    static std::string Encoded(const std::string& in_utf8, EncodingType in_encoding)
    {
        return orlek_wstring(in_utf8.data(), static_cast<std::int32_t>(in_utf8.size()), UTF8)
            .GetAsEncodedBytes(in_encoding);
    }

    static std::string Piece(const PiecesCase& in_case, std::size_t in_index)
    {
        const std::string& piece = in_case.m_pieces[in_index];
        return (SQL_C_WCHAR == in_case.m_cType) ? Encoded(piece, orlek_wstring::s_driverManagerEncoding)
                                                : piece;
    }

    static std::string Expected(const PiecesCase& in_case)
    {
        const bool isWide = (SQL_WCHAR == in_case.m_sqlType) || (SQL_WVARCHAR == in_case.m_sqlType) ||
                            (SQL_WLONGVARCHAR == in_case.m_sqlType);
        const bool isTextToText = (SQL_C_BINARY != in_case.m_cType) && IsText(in_case.m_sqlType);
        return (isTextToText && isWide) ? Encoded(in_case.m_pushed, in_case.m_wideColumnEncoding)
                                        : in_case.m_pushed;
    }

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

TEST_P(DataAtExecutionColumnSizeTest, APieceBeyondTheColumnFailsWithRightTruncation)
{
    const PiecesCase& c = GetParam();
    ASSERT_EQ(UTF8, Stmt().GetParentConnection()->GetAppCharEncoding());
    FakeDataSourceConfig::Get().m_numParams = 1;
    FakeDataSourceConfig::Get().m_results = {1};
    char token[4] = {};
    SQLLEN atExecution = c.m_atExecution;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, c.m_cType, c.m_sqlType, c.m_columnSize,
                                                   0, token, 0, &atExecution));
    ASSERT_EQ(SQL_NEED_DATA, ExecDirect("INSERT ?"));
    SQLPOINTER value = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, Stmt().SQLParamData(&value));
    for (std::size_t i = 0; i < c.m_pieces.size(); ++i)
    {
        std::string piece = Piece(c, i);
        const SQLRETURN result = Stmt().SQLPutData(&piece[0], static_cast<SQLLEN>(piece.size()));
        if (static_cast<int>(i) == c.m_failingPiece)
        {
            EXPECT_EQ(SQL_ERROR, result);
            EXPECT_EQ("22001", OdbcTest::ReadDiagRec(Stmt().GetDiagManager(), 1).m_state);
            // The execution is abandoned; what was pushed before stays pushed.
            EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState1>());
            break;
        }
        ASSERT_EQ(SQL_SUCCESS, result)
            << "piece " << i << ": " << OdbcTest::ReadDiagRec(Stmt().GetDiagManager(), 1).m_text;
    }
    if (c.m_failingPiece < 0)
    {
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLParamData(&value));
    }
    EXPECT_EQ(Expected(c), Pushed());
}

INSTANTIATE_TEST_SUITE_P(Pieces, DataAtExecutionColumnSizeTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<PiecesCase>& in_info)
                         { return in_info.param.m_name; });

}  // namespace
