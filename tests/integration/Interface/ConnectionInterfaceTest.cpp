// Connecting, connection attributes, information and browsing through the exported interface.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace InterfaceTest;

namespace
{

// Longer than any 16-bit length can count.
const std::size_t LONG_TEXT = 40000;

// ODBC takes its input text through non-const pointers, hence the cast. The result points into
// in_text, so the string must outlive the call and stay unchanged. c_str() supplies the terminator
// that SQL_NTS relies on, and non-ASCII characters pass as the bytes the string holds.
SQLCHAR* Narrow(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

// Starts each test with handles of its own that are not yet connected. Tests about connecting call
// the driver on m_dbc themselves and set m_isConnected by hand where the connection is left open;
// the others call Connect() first.
class ConnectionInterfaceTest : public ::testing::Test
{
protected:
    Handles m_handles;
};

}  // namespace

TEST_F(ConnectionInterfaceTest, ConnectsThroughTheDsnAndDisconnects)
{
    const std::string text = "DSN=" + DataSourceName() + ";";
    SQLCHAR out[512] = {0};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLDriverConnect(m_handles.m_dbc, nullptr, Narrow(text), SQL_NTS, out, sizeof(out),
                                                  &length, SQL_DRIVER_NOPROMPT))
        << ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc).m_message;
    const std::string completed = reinterpret_cast<char*>(out);
    EXPECT_NE(std::string::npos, completed.find("DSN=" + DataSourceName())) << completed;
    // The returned length counts the bytes of the completed text without its terminator, so it
    // equals the size of the string read back.
    EXPECT_EQ(static_cast<SQLSMALLINT>(completed.size()), length);
    EXPECT_EQ(SQL_SUCCESS, Api().SQLDisconnect(m_handles.m_dbc));
}

// Connects twice on one handle with the same text, first in the ANSI form and then in the wide
// one, and compares the completed strings. The disconnect between them is needed because a
// connected handle cannot connect again.
TEST_F(ConnectionInterfaceTest, AnsiAndWideDriverConnectGiveTheSameNonAsciiText)
{
    const std::string text = "DSN=" + DataSourceName() + ";Greeting=Grüße Ωmega";
    SQLCHAR narrow[512] = {0};
    SQLSMALLINT narrowLength = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(Api().SQLDriverConnect(m_handles.m_dbc, nullptr, Narrow(text), SQL_NTS, narrow,
                                                     sizeof(narrow), &narrowLength, SQL_DRIVER_NOPROMPT)));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLDisconnect(m_handles.m_dbc));

    WideText input(text);
    WideText output(511);
    SQLSMALLINT wideLength = 0;
    // SQLDriverConnectW counts its buffer in characters, so 511 is passed as it is, unlike the
    // byte counts that SQLGetInfoW and SQLGetConnectAttrW take.
    ASSERT_TRUE(SQL_SUCCEEDED(Api().SQLDriverConnectW(m_handles.m_dbc, nullptr, input.Data(), SQL_NTS,
                                                      output.Data(), 511, &wideLength, SQL_DRIVER_NOPROMPT)));
    m_handles.m_isConnected = true;
    const std::string narrowText = reinterpret_cast<char*>(narrow);
    EXPECT_NE(std::string::npos, output.Utf8().find("Grüße Ωmega")) << output.Utf8();
    if (!IsAnsiReachingTheDriver())
    {
        // iODBC narrows the driver's wide text itself, one byte per character counted.
        EXPECT_EQ(0u, output.Utf8().find(narrowText)) << narrowText;
        return;
    }
    EXPECT_EQ(narrowText, output.Utf8());
    // Bytes on the narrow side, characters on the wide one: ü, ß and Ω take two bytes each.
    EXPECT_EQ(static_cast<SQLSMALLINT>(narrowText.size()), narrowLength);
    // "Grüße Ωmega" has 11 characters in 14 bytes, which is the difference of 3 between the two
    // lengths.
    EXPECT_EQ(narrowLength - 3, wideLength);
}

TEST_F(ConnectionInterfaceTest, AnsiDriverConnectIntoAShortBufferCutsAndReportsTheFullLength)
{
    const std::string text = "DSN=" + DataSourceName() + ";";
    SQLCHAR out[16];
    // The filler makes a write past the stated length visible: the call is told 8 of the 16 bytes,
    // so out[7] takes the terminator and out[8] must still be 'x'.
    std::fill(out, out + sizeof(out), 'x');
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Api().SQLDriverConnect(m_handles.m_dbc, nullptr, Narrow(text), SQL_NTS, out, 8,
                                                            &length, SQL_DRIVER_NOPROMPT));
    m_handles.m_isConnected = true;
    // Eight bytes hold seven characters and the terminator.
    EXPECT_EQ(std::string("DSN=Fak"), reinterpret_cast<char*>(out));
    EXPECT_EQ('x', out[8]);
    if (IsAnsiReachingTheDriver())
    {
        // A lower bound rather than an exact value, since the completed connection string may hold
        // more than the text passed in. The point is that the length is that of the uncut text,
        // not the 7 characters that fitted.
        EXPECT_LE(static_cast<SQLSMALLINT>(text.size()), length);
        EXPECT_EQ("01004", ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc).m_state);
    }
}

TEST_F(ConnectionInterfaceTest, AnsiDriverODBCVersionIntoThreeBytesIsCutWithItsFullLength)
{
    m_handles.Connect();
    SQLCHAR value[8] = {0};
    SQLSMALLINT length = 0;
    // The driver is told 3 bytes although the array has 8: "03" and its terminator fit, while the
    // length still reports the 5 characters of "03.80".
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO,
              Api().SQLGetInfo(m_handles.m_dbc, SQL_DRIVER_ODBC_VER, value, 3, &length));
    EXPECT_EQ(std::string("03"), reinterpret_cast<char*>(value));
    if (!IsAnsiReachingTheDriver())
    {
        return;
    }
    EXPECT_EQ(5, length);
    const DiagRecord record = ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc);
    EXPECT_EQ("01004", record.m_state);
    EXPECT_NE(std::string::npos, record.m_message.find("String data, right truncated.")) << record.m_message;
}

TEST_F(ConnectionInterfaceTest, WideAndAnsiInformationAgree)
{
    m_handles.Connect();
    SQLCHAR narrow[64] = {0};
    SQLSMALLINT narrowLength = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetInfo(m_handles.m_dbc, SQL_DRIVER_ODBC_VER, narrow, sizeof(narrow),
                                            &narrowLength));
    WideText wide(63);
    SQLSMALLINT wideLength = 0;
    // SQLGetInfoW measures in bytes both ways, so the room for 63 characters is multiplied by the
    // width of a wide character, and the 5 characters of the answer come back as 5 times that
    // width: 10 for two-byte characters, 20 for four-byte ones.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetInfoW(m_handles.m_dbc, SQL_DRIVER_ODBC_VER, wide.Data(),
                                             static_cast<SQLSMALLINT>(63 * WideWidth()), &wideLength));
    EXPECT_EQ(std::string("03.80"), reinterpret_cast<char*>(narrow));
    EXPECT_EQ("03.80", wide.Utf8());
    EXPECT_EQ(5, narrowLength);
    EXPECT_EQ(static_cast<SQLSMALLINT>(5 * WideWidth()), wideLength);
}

TEST_F(ConnectionInterfaceTest, AnUnknownConnectionAttributeIsRefusedWithItsNumber)
{
    m_handles.Connect();
    SQLUINTEGER value = 1;
    EXPECT_EQ(SQL_ERROR, Api().SQLSetConnectAttr(m_handles.m_dbc, 99999, &value, SQL_IS_UINTEGER));
    const DiagRecord record = ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc);
    EXPECT_EQ("HY092", record.m_state);
    EXPECT_NE(std::string::npos, record.m_message.find("99999")) << record.m_message;
    // Exactly one record: the refusal must not be reported a second time on its way to the
    // application.
    EXPECT_EQ(1, DiagRecordCount(SQL_HANDLE_DBC, m_handles.m_dbc));
}

TEST_F(ConnectionInterfaceTest, StringAttributesReadTheSameInBothForms)
{
    m_handles.Connect();
    // Six characters but seven bytes in UTF-8, because Ü takes two. A length counted in the wrong
    // unit therefore shows: the wide form must report 6 times the character width, the narrow form
    // 7.
    const std::string catalog = "Ümlaut";
    ASSERT_TRUE(SQL_SUCCEEDED(Api().SQLSetConnectAttr(m_handles.m_dbc, SQL_ATTR_CURRENT_CATALOG, Narrow(catalog),
                                                      SQL_NTS)))
        << ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc).m_message;
    SQLCHAR narrow[64] = {0};
    SQLINTEGER narrowLength = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetConnectAttr(m_handles.m_dbc, SQL_ATTR_CURRENT_CATALOG, narrow,
                                                   sizeof(narrow), &narrowLength));
    WideText wide(63);
    SQLINTEGER wideLength = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetConnectAttrW(m_handles.m_dbc, SQL_ATTR_CURRENT_CATALOG, wide.Data(),
                                                    static_cast<SQLINTEGER>(63 * WideWidth()), &wideLength));
    EXPECT_EQ(catalog, wide.Utf8());
    EXPECT_EQ(static_cast<SQLINTEGER>(6 * WideWidth()), wideLength);
    if (!IsAnsiReachingTheDriver())
    {
        // When the manager narrows the wide text itself, the end may be missing, so the narrow
        // value only has to be a beginning of the catalog name.
        EXPECT_EQ(0u, catalog.find(reinterpret_cast<char*>(narrow)));
        return;
    }
    EXPECT_EQ(catalog, reinterpret_cast<char*>(narrow));
    EXPECT_EQ(static_cast<SQLINTEGER>(catalog.size()), narrowLength);
}

TEST_F(ConnectionInterfaceTest, BrowseConnectCompletesWithTheDsn)
{
    const std::string text = "DSN=" + DataSourceName();
    SQLCHAR out[512] = {0};
    SQLSMALLINT length = 0;
    const SQLRETURN result =
        Api().SQLBrowseConnect(m_handles.m_dbc, Narrow(text), SQL_NTS, out, sizeof(out), &length);
    ASSERT_TRUE(SQL_SUCCEEDED(result)) << ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc).m_message;
    m_handles.m_isConnected = true;
    EXPECT_EQ(static_cast<SQLSMALLINT>(std::string(reinterpret_cast<char*>(out)).size()), length);
    EXPECT_EQ(SQL_SUCCESS, Api().SQLDisconnect(m_handles.m_dbc));
    // Cleared along with the disconnect so that the flag keeps matching the real state of the
    // handle.
    m_handles.m_isConnected = false;
}

TEST_F(ConnectionInterfaceTest, FunctionsAreAnsweredOnceConnected)
{
    m_handles.Connect();
    SQLUSMALLINT supported = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetFunctions(m_handles.m_dbc, SQL_API_SQLGETINFO, &supported));
    EXPECT_EQ(SQL_TRUE, supported);
    // Committing succeeds although this test has run no statement on the connection.
    EXPECT_EQ(SQL_SUCCESS, Api().SQLEndTran(SQL_HANDLE_DBC, m_handles.m_dbc, SQL_COMMIT));
}

// Block GetData is reached through SQLSetPos only: a client that reads the bit calls it.
TEST_F(ConnectionInterfaceTest, BlockGetDataIsOfferedOnlyWithSQLSetPos)
{
    m_handles.Connect();
    SQLUSMALLINT hasSetPos = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetFunctions(m_handles.m_dbc, SQL_API_SQLSETPOS, &hasSetPos));
    SQLUINTEGER extensions = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetInfo(m_handles.m_dbc, SQL_GETDATA_EXTENSIONS, &extensions,
                                            sizeof(extensions), nullptr));
    // Compares two truth values, so the test holds in both directions: with SQLSetPos the block
    // bit must be set, without it the bit must be clear.
    EXPECT_EQ(SQL_TRUE == hasSetPos, 0 != (extensions & SQL_GD_BLOCK)) << extensions;
    // The block bit is masked out first, which lets the same exact comparison serve whether or not
    // SQLSetPos is there.
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND),
              extensions & ~static_cast<SQLUINTEGER>(SQL_GD_BLOCK))
        << "the other extensions stay";
}

// Puts a key behind a 40,000 character value and checks that it still takes effect. A length
// squeezed into 16 bits would lose or garble everything after the filler, and FakeCatalogName with
// it.
TEST_F(ConnectionInterfaceTest, KeysAfterAValueLongerThan32767CharactersAreRead)
{
    // The key the fake data source acts on comes after the long value.
    const std::string text =
        "DSN=" + DataSourceName() + ";Filler=" + std::string(LONG_TEXT, 'f') + ";FakeCatalogName=N";
    WideText wide(text);
    struct Case
    {
        const char* name;
        // The lambdas capture text and wide by reference, so they may run only while both are in
        // scope, as they are in the loop below.
        std::function<SQLRETURN()> connect;
    };
    // No output buffer: nothing is cut, so nothing is reported as cut. (A manager may hand the driver a
    // buffer of its own instead: unixODBC does so for the ANSI call, 2048 bytes, and then returns the
    // driver's 01004 for it; iODBC for both calls.)
    const Case cases[] = {
        {"SQLDriverConnect",
         [&]() {
             return Api().SQLDriverConnect(m_handles.m_dbc, nullptr, Narrow(text), SQL_NTS, nullptr, 0, nullptr,
                                           SQL_DRIVER_NOPROMPT);
         }},
        {"SQLDriverConnectW",
         [&]() {
             return Api().SQLDriverConnectW(m_handles.m_dbc, nullptr, wide.Data(), SQL_NTS, nullptr, 0, nullptr,
                                            SQL_DRIVER_NOPROMPT);
         }},
        {"SQLBrowseConnect",
         [&]() { return Api().SQLBrowseConnect(m_handles.m_dbc, Narrow(text), SQL_NTS, nullptr, 0, nullptr); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool isWide = std::string("SQLDriverConnectW") == c.name;
        if ((!IsDirect() && (std::string("SQLBrowseConnect") == c.name)) || (("iODBC" == ManagerName()) && isWide))
        {
            // The managers browse with their own text: unixODBC hands on the DSN alone, iODBC
            // an output buffer that the completed text cannot fit (SQL_NEED_DATA). iODBC's own
            // buffer for the wide call does not hold the 8192 units it names.
            continue;
        }
        const SQLRETURN result = c.connect();
        ASSERT_TRUE(SQL_SUCCEEDED(result)) << ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc).m_message;
        // Plain SQL_SUCCESS is demanded only where no manager puts a buffer of its own in between;
        // for the ANSI call through a manager, SQL_SUCCESS_WITH_INFO is accepted too.
        if (IsDirect() || (isWide && !("iODBC" == ManagerName())))
        {
            EXPECT_EQ(SQL_SUCCESS, result) << ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc).m_state;
        }
        SQLCHAR catalogs[4] = {0};
        EXPECT_EQ(SQL_SUCCESS,
                  Api().SQLGetInfo(m_handles.m_dbc, SQL_CATALOG_NAME, catalogs, sizeof(catalogs), nullptr));
        // "N" can only be read back if the key after the filler was parsed, so this is the real
        // proof that the string was read to its end.
        EXPECT_STREQ("N", reinterpret_cast<char*>(catalogs));
        // Frees the handle for the next case, which connects on it again.
        ASSERT_EQ(SQL_SUCCESS, Api().SQLDisconnect(m_handles.m_dbc));
    }
}

// Checks that the error for a malformed string gives a position and does not quote the text found
// there, since that text could be part of a password.
TEST_F(ConnectionInterfaceTest, AMalformedConnectionStringNamesOnlyThePositionOfItsFault)
{
    // The fault's offset in the tail; "Hidden" stands where a secret's tail can.
    struct Case
    {
        std::string tail;
        std::size_t faultInTail;
    };
    // The offsets count from 0. In order: a brace that is never closed, reported at the brace; a
    // key without "="; text after a closing brace; and two keys without "=", of which the first is
    // reported.
    const Case cases[] = {
        {"Flag={Hidden", 5},
        {"PWD=Ab;Hidden", 7},
        {"PWD={Ab}Hidden", 8},
        {"PWD=Ab;Hidden;UID", 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tail);
        const std::string head = "DSN=" + DataSourceName() + ";";
        const std::string text = head + c.tail;
        // A refused connection leaves the handle unconnected, so the cases share it without a
        // disconnect.
        ASSERT_EQ(SQL_ERROR, Api().SQLDriverConnect(m_handles.m_dbc, nullptr, Narrow(text), SQL_NTS, nullptr, 0,
                                                    nullptr, SQL_DRIVER_NOPROMPT));
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR message[512] = {0};
        ASSERT_TRUE(SQL_SUCCEEDED(Api().SQLGetDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc, 1, state, &native, message,
                                                      sizeof(message), nullptr)));
        const std::string shown = reinterpret_cast<char*>(message);
        EXPECT_STREQ("HY000", reinterpret_cast<char*>(state));
        EXPECT_EQ(3073, native) << shown;
        // The message counts characters from 1 over the whole string. With a head of 10
        // characters, an offset of 7 in the tail is character 18.
        const std::string position = std::to_string(head.size() + c.faultInTail + 1);
        EXPECT_NE(std::string::npos, shown.find("Invalid connection string at character " + position + ":"))
            << shown;
        EXPECT_EQ(std::string::npos, shown.find("Hidden")) << shown;
    }
}

TEST_F(ConnectionInterfaceTest, AnsiNativeSqlLongerThan32767BytesComesWhole)
{
    m_handles.Connect();
    const std::string text = "SELECT '" + std::string(LONG_TEXT, 'n') + "'";
    // Room for the text and its terminator: 8 + 40,000 + 1 = 40,009 bytes of text in a buffer of
    // 40,010. Filled with 'x', the buffer holds no zero byte at first, so the string read back
    // ends only where the call put a terminator.
    std::vector<SQLCHAR> out(text.size() + 1, 'x');
    SQLINTEGER length = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLNativeSql(m_handles.m_dbc, Narrow(text), SQL_NTS, out.data(),
                                              static_cast<SQLINTEGER>(out.size()), &length))
        << ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc).m_state;
    EXPECT_EQ(text, reinterpret_cast<char*>(out.data()));
    EXPECT_EQ(static_cast<SQLINTEGER>(text.size()), length);
    // One byte short: cut by one character, and the full length told.
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, Api().SQLNativeSql(m_handles.m_dbc, Narrow(text), SQL_NTS, out.data(),
                                                        static_cast<SQLINTEGER>(text.size()), &length));
    // In 40,009 bytes the terminator takes the last one, leaving 40,008 characters: the closing
    // quote is what gets lost.
    EXPECT_EQ(text.substr(0, text.size() - 1), reinterpret_cast<char*>(out.data()));
    EXPECT_EQ(static_cast<SQLINTEGER>(text.size()), length);
}
