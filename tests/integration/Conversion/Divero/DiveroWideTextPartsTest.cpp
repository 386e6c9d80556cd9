// Wide text with characters beyond the basic plane, read through a driver manager and the Divero library
// in pieces smaller than the value: every truncated piece fills its buffer less the terminator, a
// surrogate pair split across two pieces where it must be, so that the pieces assemble exactly.
#include "integration/Conversion/Divero/LocalDivero.h"
#include "integration/Conversion/Support/ConversionCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ConversionTest;
using InterfaceTest::Api;
using InterfaceTest::WideWidth;

namespace
{

// U+1F600, a surrogate pair in UTF-16.
const std::string PAIR = "\xF0\x9F\x98\x80";

// The SQLWCHAR units of the buffers: 4 to 16 bytes under unixODBC.
const SQLLEN SMALLEST_UNITS = 2;
// A piece of n units carries n - 1 units of text, so where SQLWCHAR is two bytes the smallest size
// brings one half of a pair at a time.
const SQLLEN LARGEST_UNITS = 8;

// The fault's own values, and runs of pairs after 0 to 7 other characters,
// so that a pair starts at every unit offset of every piece size.
std::vector<std::string> Values()
{
    std::vector<std::string> values = {"a" + PAIR, PAIR + PAIR + PAIR + PAIR};
    for (int lead = 0; lead < 8; ++lead)
    {
        std::string value(static_cast<std::size_t>(lead), 'x');
        for (int i = 0; i < 5; ++i)
        {
            // The single y after the second and fourth pair shifts the later pairs by one unit, so
            // one value has pairs at both odd and even offsets. With lead 1 the value is x, two
            // pairs, y, two pairs, y, one pair: 13 UTF-16 units.
            value += PAIR + std::string(static_cast<std::size_t>(i % 2), 'y');
        }
        values.push_back(value);
    }
    return values;
}

std::string Units(const std::string& in_bytes, std::size_t in_count)
{
    // The count is in SQLWCHAR units and the string in bytes. A count past the end gives the whole
    // string, as substr clamps it.
    return in_bytes.substr(0, in_count * WideWidth());
}

bool IsTerminator(const unsigned char* in_at)
{
    // The whole unit must be zero, not just its first byte, so WideWidth() bytes have to be
    // readable at in_at. Both strings are built with a length because a plain C string would stop
    // at the first zero.
    return std::string(reinterpret_cast<const char*>(in_at), WideWidth()) == std::string(WideWidth(), '\0');
}

// Reads column 1 of the current row in pieces of in_units SQLWCHARs as an application does: a piece
// that answers 01004 holds its buffer less the terminator, the last one what its indicator says.
std::string ReadInPieces(SQLHSTMT in_stmt, SQLLEN in_units)
{
    // SQLGetData takes its buffer length in bytes even for SQL_C_WCHAR. Three units of two bytes
    // give a length of 6 and a filled of 4.
    const SQLLEN length = in_units * static_cast<SQLLEN>(WideWidth());
    const SQLLEN filled = length - static_cast<SQLLEN>(WideWidth());
    const unsigned char GUARD = 0xEE;
    std::string assembled;
    // The bound ends the loop if SQL_NO_DATA never comes. The longest of Values() has 19 UTF-16
    // units, so even one unit a piece stays far below it.
    for (int piece = 0; piece < 1000; ++piece)
    {
        // The 8 bytes after length are not announced to the driver and must still hold GUARD after
        // the call. A new buffer for each piece keeps text of the last piece from passing as text
        // of this one.
        std::vector<unsigned char> buffer(static_cast<std::size_t>(length) + 8, GUARD);
        // -99 is neither SQL_NULL_DATA nor SQL_NO_TOTAL, so an indicator the call left unset fails
        // the checks below.
        SQLLEN indicator = -99;
        const SQLRETURN result = Calls().SQLGetData(in_stmt, 1, SQL_C_WCHAR, buffer.data(), length, &indicator);
        if (SQL_NO_DATA == result)
        {
            return assembled;
        }
        for (std::size_t i = static_cast<std::size_t>(length); i < buffer.size(); ++i)
        {
            EXPECT_EQ(GUARD, buffer[i]) << "piece " << piece << " wrote past its buffer";
        }
        if (SQL_SUCCESS == result)
        {
            EXPECT_LE(indicator, filled) << "piece " << piece;
            // EXPECT_LE does not leave the function, so this test keeps append from reading
            // outside the buffer. It also catches the negative indicator of a null, and the marker
            // makes the caller's comparison fail.
            if ((indicator < 0) || (indicator > filled))
            {
                return assembled + "<bad indicator>";
            }
            assembled.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(indicator));
            EXPECT_TRUE(IsTerminator(buffer.data() + indicator)) << "piece " << piece;
            // The last piece does not end the loop: one more call has to answer SQL_NO_DATA, and
            // any text repeated there would show in the result.
            continue;
        }
        if (SQL_SUCCESS_WITH_INFO != result)
        {
            ADD_FAILURE() << "piece " << piece << ": " << result << " " << FirstDiagnostic(in_stmt).m_state;
            return assembled + "<error>";
        }
        EXPECT_EQ("01004", FirstDiagnostic(in_stmt).m_state) << "piece " << piece;
        // What is left is more than the piece holds: its whole length, or no total.
        if (SQL_NO_TOTAL != indicator)
        {
            // A rest of exactly filled bytes would fit with its terminator and be a plain success,
            // so the comparison is strict.
            EXPECT_GT(indicator, filled) << "piece " << piece;
        }
        // The full share is taken without looking for an earlier end. A piece that stopped short
        // of a split pair would add its terminator or guard bytes here, and the assembled text
        // would differ.
        assembled.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(filled));
        EXPECT_TRUE(IsTerminator(buffer.data() + filled)) << "piece " << piece;
    }
    ADD_FAILURE() << "no SQL_NO_DATA after 1000 pieces";
    return assembled;
}

// Halves of pairs and zero bytes don't print, so values are compared as hex digits. The loop takes
// unsigned char so that a byte such as 0xF0 indexes DIGITS with 15 and 0 and not with a negative
// number.
std::string Hex(const std::string& in_bytes)
{
    static const char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : in_bytes)
    {
        hex += DIGITS[c >> 4];
        hex += DIGITS[c & 15];
    }
    return hex;
}

// A statement on a connection made with SQLDriverConnectW: unixODBC then
// reads the driver's diagnostics through its wide calls, as a wide
// application's manager does.
class WideStatement
{
public:
    WideStatement()
    {
        Api().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        // The ODBC version has to be set before a connection handle can be allocated on the
        // environment.
        Api().SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        Api().SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        InterfaceTest::WideText text(DiveroConnectionString());
        m_connected = SQL_SUCCEEDED(Api().SQLDriverConnectW(m_dbc, nullptr, text.Data(), SQL_NTS, nullptr, 0,
                                                            nullptr, SQL_DRIVER_NOPROMPT));
        // Without a connection m_stmt stays null, which is how a test learns through Handle() that
        // connecting failed.
        if (m_connected)
        {
            Api().SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt);
        }
    }

    // Handles go in the reverse order of their making: a connection can be freed only once it is
    // disconnected, and the environment only once its connection is gone.
    ~WideStatement()
    {
        if (SQL_NULL_HSTMT != m_stmt)
        {
            Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        }
        if (m_connected)
        {
            Api().SQLDisconnect(m_dbc);
        }
        Api().SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        Api().SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }

    // The object owns its three handles, and a copy would free them a second time.
    WideStatement(const WideStatement&) = delete;
    WideStatement& operator=(const WideStatement&) = delete;

    SQLHSTMT Handle() const { return m_stmt; }

    // The raw return code is handed back because one caller expects SQL_ERROR.
    SQLRETURN ExecDirect(const std::string& in_query)
    {
        InterfaceTest::WideText text(in_query);
        return Api().SQLExecDirectW(m_stmt, text.Data(), SQL_NTS);
    }

private:
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    bool m_connected = false;
};

// The streamed result and the paged one.
const char* const READ_PATHS[] = {"", "UseResultsetStreaming=0;"};

TEST(DiveroWideTextPartsTest, SqlGetDataPartsFillTheirBuffersAndAssembleExactly)
{
    for (const char* path : READ_PATHS)
    {
        // The path can simply be appended because the connection string ends in a semicolon.
        Statement statement(DiveroConnectionString() + path);
        for (const std::string& value : Values())
        {
            const ScriptedValue scripted("varchar", value.c_str());
            const std::string expected = WideBytes(value);
            for (SQLLEN units = SMALLEST_UNITS; units <= LARGEST_UNITS; ++units)
            {
                SCOPED_TRACE(std::string(path) + " " + value + " in " + std::to_string(units) + " units");
                // The same scripted query runs again for each size, so each read starts at the
                // first unit of the value.
                ASSERT_TRUE(SQL_SUCCEEDED(statement.ExecDirect(scripted.Query())))
                    << FirstDiagnostic(statement.Handle()).m_message;
                ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(statement.Handle()));
                EXPECT_EQ(Hex(expected), Hex(ReadInPieces(statement.Handle(), units)));
                statement.Reset();
            }
        }
    }
}

// A bound column gets the first piece: the buffer less its terminator, and the whole length.
TEST(DiveroWideTextPartsTest, BoundColumnsFillTheirBuffers)
{
    Statement statement(DiveroConnectionString());
    for (const std::string& value : Values())
    {
        const ScriptedValue scripted("varchar", value.c_str());
        const std::string expected = WideBytes(value);
        for (SQLLEN units = SMALLEST_UNITS; units <= LARGEST_UNITS; ++units)
        {
            SCOPED_TRACE(value + " in " + std::to_string(units) + " units");
            const SQLLEN length = units * static_cast<SQLLEN>(WideWidth());
            std::vector<unsigned char> buffer(static_cast<std::size_t>(length), 0xEE);
            SQLLEN indicator = -99;
            ASSERT_TRUE(SQL_SUCCEEDED(statement.ExecDirect(scripted.Query())));
            ASSERT_EQ(SQL_SUCCESS,
                      Calls().SQLBindCol(statement.Handle(), 1, SQL_C_WCHAR, buffer.data(), length, &indicator));
            const SQLRETURN result = Api().SQLFetch(statement.Handle());
            // The comparison is strict because the terminator needs room too. In two-byte units
            // "a" and a pair take 6 bytes: a buffer of 3 units truncates them, one of 4 holds them
            // whole.
            if (static_cast<SQLLEN>(expected.size()) < length)
            {
                EXPECT_EQ(SQL_SUCCESS, result);
                EXPECT_EQ(static_cast<SQLLEN>(expected.size()), indicator);
            }
            else
            {
                EXPECT_EQ(SQL_SUCCESS_WITH_INFO, result);
                EXPECT_EQ("01004", FirstDiagnostic(statement.Handle()).m_state);
                EXPECT_EQ(static_cast<SQLLEN>(expected.size()), indicator);
                const std::string held(reinterpret_cast<const char*>(buffer.data()),
                                       static_cast<std::size_t>(length) - WideWidth());
                // With "a" and a pair in 3 units the buffer must hold the a and the first half of
                // the pair, not the a alone.
                EXPECT_EQ(Hex(Units(expected, static_cast<std::size_t>(units) - 1)), Hex(held));
                EXPECT_TRUE(IsTerminator(buffer.data() + length - WideWidth()));
            }
            statement.Reset();
        }
    }
}

// A column's name and a diagnostic's message, cut in every buffer from a unit before their first
// pair to well past it, hold the first units of the whole text.
TEST(DiveroWideTextPartsTest, NamesAndMessagesFillTheirBuffers)
{
    const std::string name = "n" + PAIR + PAIR + "z" + PAIR;
    const std::string reason = "SYNTAX_ERROR: line 1:8: " + PAIR + "x" + PAIR + PAIR + " cannot be resolved";
    const std::string nameQuery = LocalDivero::UniqueSql("SELECT 1 AS named");
    const std::string failQuery = LocalDivero::UniqueSql("SELECT 1 AS failed");
    // The name and the reason go into the JSON as they are, so they must not contain a quote, a
    // backslash or a control character.
    const LocalDivero::Script nameScript(
        LocalDivero::UniqueName("widename"),
        "{\"match\": \"" + nameQuery + "\", \"queued_seconds\": 0, \"running_seconds\": 0, \"columns\": [{\"name\": \"" +
            name + "\", \"type\": \"integer\"}], \"rows\": [[\"1\"]]}");
    const LocalDivero::Script failScript(LocalDivero::UniqueName("widefail"),
                                         "{\"match\": \"" + failQuery +
                                             "\", \"queued_seconds\": 0, \"running_seconds\": 0, \"fail\": \"" +
                                             reason + "\"}");
    WideStatement statement;
    ASSERT_TRUE(SQL_NULL_HSTMT != statement.Handle()) << "no connection";

    ASSERT_TRUE(SQL_SUCCEEDED(statement.ExecDirect(nameQuery))) << FirstDiagnostic(statement.Handle()).m_message;
    const std::string wholeName = WideBytes(name);
    const SQLSMALLINT nameUnits = static_cast<SQLSMALLINT>(wholeName.size() / WideWidth());
    // The name has 8 UTF-16 units, so sizes 2 to 8 truncate it and 9 is the first with room for
    // the terminator.
    for (SQLSMALLINT units = 2; units <= nameUnits + 1; ++units)
    {
        SCOPED_TRACE("name in " + std::to_string(units) + " units");
        std::vector<unsigned char> buffer((static_cast<std::size_t>(units) + 2) * WideWidth(), 0xEE);
        SQLSMALLINT length = -1;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        // Unlike SQLGetData, this call counts its buffer and the returned length in characters, so
        // both are compared in units without WideWidth().
        const SQLRETURN result =
            Api().SQLDescribeColW(statement.Handle(), 1, reinterpret_cast<SQLWCHAR*>(buffer.data()), units, &length,
                                  &type, &size, &digits, &nullable);
        EXPECT_EQ(units > nameUnits ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO, result);
        EXPECT_EQ(nameUnits, length);
        // At the last size units - 1 equals nameUnits; the minimum keeps the comparison within the
        // name at any size.
        const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(units) - 1, nameUnits);
        EXPECT_EQ(Hex(Units(wholeName, kept)),
                  Hex(std::string(reinterpret_cast<const char*>(buffer.data()), kept * WideWidth())));
        EXPECT_TRUE(IsTerminator(buffer.data() + kept * WideWidth()));
    }
    // The cursor of the first query must be closed before the same statement can execute another.
    ASSERT_EQ(SQL_SUCCESS, Calls().SQLFreeStmt(statement.Handle(), SQL_CLOSE));

    // The failed call leaves its record on the statement. SQLGetDiagRecW neither removes nor
    // replaces it, so the loop below can read it again at each size, provided no other call on the
    // handle comes between.
    ASSERT_EQ(SQL_ERROR, statement.ExecDirect(failQuery));
    std::vector<unsigned char> whole(4096 * WideWidth(), 0);
    SQLWCHAR state[6 * 4] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT wholeUnits = 0;
    // Plain success means that 4096 units were enough, which makes this text and wholeUnits the
    // reference for the cut reads.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetDiagRecW(SQL_HANDLE_STMT, statement.Handle(), 1, state, &native,
                                                reinterpret_cast<SQLWCHAR*>(whole.data()), 4096, &wholeUnits));
    const std::string message(reinterpret_cast<const char*>(whole.data()),
                              static_cast<std::size_t>(wholeUnits) * WideWidth());
    const std::string firstPair = WideBytes(PAIR);
    std::size_t pairAt = message.find(firstPair);
    // This must stop the test before the division, which would turn npos into a number that looks
    // like a position.
    ASSERT_NE(std::string::npos, pairAt) << "the message holds the service's reason: " << Hex(message);
    pairAt /= WideWidth();
    // The first size keeps just the text before the pair, the next adds its first half. The last
    // keeps 9 UTF-16 units from the pair on: pair, x, two pairs and two characters of the ending,
    // so each size still truncates.
    for (std::size_t units = pairAt + 1; units <= pairAt + 10; ++units)
    {
        SCOPED_TRACE("message in " + std::to_string(units) + " units");
        std::vector<unsigned char> buffer((units + 2) * WideWidth(), 0xEE);
        SQLSMALLINT length = -1;
        const SQLRETURN result =
            Api().SQLGetDiagRecW(SQL_HANDLE_STMT, statement.Handle(), 1, state, &native,
                                 reinterpret_cast<SQLWCHAR*>(buffer.data()), static_cast<SQLSMALLINT>(units), &length);
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO, result);
        EXPECT_EQ(wholeUnits, length);
        EXPECT_EQ(Hex(Units(message, units - 1)),
                  Hex(std::string(reinterpret_cast<const char*>(buffer.data()), (units - 1) * WideWidth())));
        EXPECT_TRUE(IsTerminator(buffer.data() + (units - 1) * WideWidth()));
    }
}

}  // namespace
