// Parameter values through a driver manager beyond one bound buffer: bindings refused, NULL, data in parts,
// descriptor precision, several parameters.
#include "integration/Conversion/Support/ConversionCalls.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace ConversionTest;
using InterfaceTest::Api;
using InterfaceTest::ManagerName;
using InterfaceTest::WideText;
using InterfaceTest::WideWidth;

namespace
{

// A connected statement of the test library and what ECHO answered.
class ParameterExecutionTest : public ::testing::Test
{
protected:
    SQLHSTMT Stmt() { return m_statement.Handle(); }

    // The first row's value of the given column, as SQL_C_CHAR.
    std::string Received(SQLUSMALLINT in_column = 1)
    {
        // Any answer but SQL_SUCCESS, a warning included, comes back as text, so the caller's
        // comparison fails and prints the diagnostic message. A second call would read the second
        // row.
        if (SQL_SUCCESS != Api().SQLFetch(Stmt()))
        {
            return "no row: " + FirstDiagnostic(Stmt()).m_message;
        }
        const CellRead read = m_statement.GetData(in_column, SQL_C_CHAR, 200);
        return SQL_SUCCEEDED(read.m_result) ? read.m_text : "failed: " + read.m_diagnostic.m_message;
    }

    // Binds parameter 1 as a value given at execution.
    void BindAtExecution(SQLSMALLINT in_cType, SQLSMALLINT in_sqlType, SQLULEN in_columnSize,
                         SQLLEN in_indicator = SQL_DATA_AT_EXEC)
    {
        // The indicator is read when the statement is executed, after this method has returned, so
        // it lives in the fixture and not in a local variable.
        m_atExecution = in_indicator;
        // With a data-at-execution indicator the value pointer is a token that SQLParamData hands
        // back, so 1 can stand here without being an address. A failed ASSERT leaves this helper
        // but not the test that called it.
        ASSERT_EQ(SQL_SUCCESS,
                  Calls().SQLBindParameter(Stmt(), 1, SQL_PARAM_INPUT, in_cType, in_sqlType, in_columnSize, 0,
                                           reinterpret_cast<SQLPOINTER>(1), 0, &m_atExecution));
    }

    // Runs the query up to the first part of its value.
    void Begin(const std::string& in_query)
    {
        // Execution stops with SQL_NEED_DATA because the value is still owed. SQLParamData then
        // selects the parameter and answers SQL_NEED_DATA again; SQLPutData is out of sequence
        // until that call has been made.
        ASSERT_EQ(SQL_NEED_DATA, m_statement.ExecDirect(in_query)) << FirstDiagnostic(Stmt()).m_message;
        SQLPOINTER token = nullptr;
        ASSERT_EQ(SQL_NEED_DATA, Calls().SQLParamData(Stmt(), &token));
    }

    // Hands the parts in turn; answers the first SQLPutData that did not succeed, else SQL_SUCCESS.
    SQLRETURN Put(const std::vector<std::string>& in_parts)
    {
        for (const std::string& part : in_parts)
        {
            // The size is passed explicitly, so a part may contain zero bytes, as the wide text
            // and the binary parts do.
            const SQLRETURN result =
                Calls().SQLPutData(Stmt(), const_cast<char*>(part.data()), static_cast<SQLLEN>(part.size()));
            if (SQL_SUCCESS != result)
            {
                return result;
            }
        }
        return SQL_SUCCESS;
    }

    // The call after the last part says that the value is complete. With one parameter bound there
    // is none left to ask for, so it carries out the execution and returns its result.
    SQLRETURN Finish()
    {
        SQLPOINTER token = nullptr;
        return Calls().SQLParamData(Stmt(), &token);
    }

    // Bound by address in BindAtExecution. Members are destroyed in reverse order, so the
    // statement declared below goes before the indicator it points to.
    SQLLEN m_atExecution = SQL_DATA_AT_EXEC;
    Statement m_statement;
};

TEST_F(ParameterExecutionTest, ADateBoundAsAnIntegerIsRefusedAtBinding)
{
    SQL_DATE_STRUCT date = {2024, 2, 29};
    SQLLEN length = sizeof(date);
    // The refusal has to come from the binding itself; the test does not execute a query.
    EXPECT_EQ(SQL_ERROR, Calls().SQLBindParameter(Stmt(), 1, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_INTEGER, 0,
                                                  0, &date, sizeof(date), &length));
    const Diagnostic diagnostic = FirstDiagnostic(Stmt());
    EXPECT_EQ("07006", diagnostic.m_state);
    EXPECT_NE(std::string::npos, diagnostic.m_message.find("conversion is not supported"))
        << diagnostic.m_message;
}

TEST_F(ParameterExecutionTest, ANullIndicatorArrivesAsNullWhateverTheBuffer)
{
    // A valid number, so that an indicator that was overlooked would show up as "12" instead of
    // "NULL".
    SQLINTEGER value = 12;
    SQLLEN indicator = SQL_NULL_DATA;
    ASSERT_EQ(SQL_SUCCESS, Calls().SQLBindParameter(Stmt(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0,
                                                    0, &value, 0, &indicator));
    ASSERT_EQ(SQL_SUCCESS, m_statement.ExecDirect("ECHO ? INTEGER"));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(Stmt()));
    EXPECT_EQ("NULL", m_statement.GetData(1, SQL_C_SLONG, sizeof(SQLINTEGER)).m_text);
}

// Each parameter needs a different conversion: integer to BIGINT, UTF-8 text to a wide column,
// timestamp to date. Reading all three back shows that neither values nor positions get mixed up.
TEST_F(ParameterExecutionTest, SeveralParametersArriveEachAsItsOwnType)
{
    SQLINTEGER number = -42;
    char text[] = "caf\xC3\xA9";
    // The time of day is zero, so nothing is lost when the timestamp becomes a date.
    SQL_TIMESTAMP_STRUCT stamp = {2021, 3, 7, 0, 0, 0, 0};
    SQLLEN numberLength = sizeof(number);
    SQLLEN textLength = SQL_NTS;
    SQLLEN stampLength = sizeof(stamp);
    ASSERT_EQ(SQL_SUCCESS, Calls().SQLBindParameter(Stmt(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_BIGINT, 0, 0,
                                                    &number, 0, &numberLength));
    ASSERT_EQ(SQL_SUCCESS, Calls().SQLBindParameter(Stmt(), 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_WVARCHAR, 10,
                                                    0, text, sizeof(text), &textLength));
    ASSERT_EQ(SQL_SUCCESS, Calls().SQLBindParameter(Stmt(), 3, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                                    SQL_TYPE_DATE, 0, 0, &stamp, 0, &stampLength));
    ASSERT_EQ(SQL_SUCCESS, m_statement.ExecDirect("ECHO ? BIGINT, ? WVARCHAR(10), ? TYPE_DATE"))
        << FirstDiagnostic(Stmt()).m_message;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(Stmt()));
    EXPECT_EQ("-42", m_statement.GetData(1, SQL_C_CHAR, 50).m_text);
    EXPECT_EQ("caf\xC3\xA9", m_statement.GetData(2, SQL_C_WCHAR, 50).m_text);
    EXPECT_EQ("2021-03-07", m_statement.GetData(3, SQL_C_CHAR, 50).m_text);
}

TEST_F(ParameterExecutionTest, TheDataSourceDeclaresTheTypesItsTextNames)
{
    // Preparing is enough here: no value is bound and nothing is executed. The third marker names
    // no type and is expected to be described as SQL_VARCHAR.
    ASSERT_EQ(SQL_SUCCESS, m_statement.Prepare("ECHO ? NUMERIC(10,2), ? INTERVAL_DAY_TO_SECOND, ?"));
    SQLSMALLINT count = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLNumParams(Stmt(), &count));
    EXPECT_EQ(3, count);
    const SQLSMALLINT expected[] = {SQL_NUMERIC, SQL_INTERVAL_DAY_TO_SECOND, SQL_VARCHAR};
    for (SQLUSMALLINT i = 1; i <= 3; ++i)
    {
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = -1;
        SQLSMALLINT nullable = -1;
        ASSERT_EQ(SQL_SUCCESS, Calls().SQLDescribeParam(Stmt(), i, &type, &size, &digits, &nullable))
            << FirstDiagnostic(Stmt()).m_message;
        EXPECT_EQ(expected[i - 1], type) << "parameter " << i;
    }
}

// A C NUMERIC takes its precision and scale from the application descriptor.
TEST_F(ParameterExecutionTest, ANumericTakesTheScaleItsDescriptorGives)
{
    SQL_NUMERIC_STRUCT value = {};
    value.precision = 5;
    value.scale = 2;
    // In SQL_NUMERIC_STRUCT a sign of 0 means negative and 1 positive.
    value.sign = 0;
    // The magnitude is stored lowest byte first: 12345 is 0x3039, so val[0] gets 0x39 and val[1]
    // gets 0x30. With scale 2 and the negative sign this is -123.45.
    value.val[0] = 12345 & 0xFF;
    value.val[1] = 12345 >> 8;
    SQLLEN length = sizeof(value);
    ASSERT_EQ(SQL_SUCCESS, Calls().SQLBindParameter(Stmt(), 1, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_DECIMAL,
                                                    10, 2, &value, sizeof(value), &length));
    SQLHDESC apd = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, Calls().SQLGetStmtAttr(Stmt(), SQL_ATTR_APP_PARAM_DESC, &apd, 0, nullptr));
    // Binding SQL_C_NUMERIC gives the descriptor record the ODBC default scale of 0, so precision
    // and scale have to be set after the binding.
    ASSERT_EQ(SQL_SUCCESS,
              Calls().SQLSetDescField(apd, 1, SQL_DESC_PRECISION, reinterpret_cast<SQLPOINTER>(5), 0));
    ASSERT_EQ(SQL_SUCCESS,
              Calls().SQLSetDescField(apd, 1, SQL_DESC_SCALE, reinterpret_cast<SQLPOINTER>(2), 0));
    // Has to come last: in ODBC, changing a field such as the scale unbinds the record, and
    // setting the data pointer binds it again.
    ASSERT_EQ(SQL_SUCCESS, Calls().SQLSetDescField(apd, 1, SQL_DESC_DATA_PTR, &value, 0));
    ASSERT_EQ(SQL_SUCCESS, m_statement.ExecDirect("ECHO ? DECIMAL(10,2)"))
        << FirstDiagnostic(Stmt()).m_message;
    EXPECT_EQ("-123.45", Received());
}

TEST_F(ParameterExecutionTest, TextGivenAtExecutionBecomesANumber)
{
    BindAtExecution(SQL_C_CHAR, SQL_INTEGER, 0);
    Begin("ECHO ? INTEGER");
    // The blanks around the digits are accepted and do not come back with the number.
    EXPECT_EQ(SQL_SUCCESS, Put({" 1234 "}));
    EXPECT_EQ(SQL_SUCCESS, Finish());
    EXPECT_EQ("1234", Received());
}

TEST_F(ParameterExecutionTest, TextGivenAtExecutionThatIsNoIntegerFailsItsPart)
{
    BindAtExecution(SQL_C_CHAR, SQL_INTEGER, 0);
    Begin("ECHO ? INTEGER");
    // The error is expected from SQLPutData already, not from the closing SQLParamData: 12.5 has a
    // fraction that an INTEGER cannot hold.
    EXPECT_EQ(SQL_ERROR, Put({"12.5"}));
    EXPECT_EQ("22001", FirstDiagnostic(Stmt()).m_state);
}

TEST_F(ParameterExecutionTest, ANumberIsNotGivenInSeveralParts)
{
    BindAtExecution(SQL_C_CHAR, SQL_INTEGER, 0);
    Begin("ECHO ? INTEGER");
    // Joined, the parts would read 1234; the test demands an error instead. Put answers the first
    // failure without saying which part caused it.
    EXPECT_EQ(SQL_ERROR, Put({"12", "34"}));
    const std::string state = FirstDiagnostic(Stmt()).m_state;
    EXPECT_TRUE(("HY019" == state) || ("22001" == state)) << state;
}

TEST_F(ParameterExecutionTest, LongTextInPartsArrivesWhole)
{
    // SQL_LEN_DATA_AT_EXEC(0) is the form of the indicator that carries a length, here 0. Fifty
    // parts of 100 bytes come to exactly the 5000 of the column.
    BindAtExecution(SQL_C_CHAR, SQL_LONGVARCHAR, 5000, SQL_LEN_DATA_AT_EXEC(0));
    std::vector<std::string> parts;
    std::string whole;
    for (int i = 0; i < 50; ++i)
    {
        // Neighbouring parts have different letters, so a part lost or out of order changes the
        // text.
        parts.push_back(std::string(100, static_cast<char>('a' + (i % 26))));
        whole += parts.back();
    }
    Begin("ECHO ? LONGVARCHAR");
    EXPECT_EQ(SQL_SUCCESS, Put(parts));
    ASSERT_EQ(SQL_SUCCESS, Finish());
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(Stmt()));
    // Received reads with a buffer of 200 bytes; 6000 leaves room for the 5000 characters and the
    // terminator.
    EXPECT_EQ(whole, m_statement.GetData(1, SQL_C_CHAR, 6000).m_text);
}

TEST_F(ParameterExecutionTest, WideTextInPartsArrivesWhole)
{
    BindAtExecution(SQL_C_WCHAR, SQL_WVARCHAR, 20);
    Begin("ECHO ? WVARCHAR(20)");
    // The literal is split before the e because a hex escape takes in all hex digits that follow
    // it: \x9Fe would be one escape.
    EXPECT_EQ(SQL_SUCCESS, Put({WideBytes("gr\xC3\xBC"), WideBytes("\xC3\x9F"
                                                                   "e")}));
    EXPECT_EQ(SQL_SUCCESS, Finish());
    EXPECT_EQ(
        "gr\xC3\xBC\xC3\x9F"
        "e",
        Received());
}

TEST_F(ParameterExecutionTest, BytesInPartsArriveWhole)
{
    BindAtExecution(SQL_C_BINARY, SQL_VARBINARY, 8);
    Begin("ECHO ? VARBINARY(8)");
    // The length 2 is needed since a string built from the literal alone would end at the zero
    // byte. Read as SQL_C_CHAR, the four bytes become eight hex digits.
    EXPECT_EQ(SQL_SUCCESS, Put({std::string("\x01\x00", 2), "\xAB\xFF"}));
    EXPECT_EQ(SQL_SUCCESS, Finish());
    EXPECT_EQ("0100ABFF", Received());
}

TEST_F(ParameterExecutionTest, BytesInPartsBeyondTheColumnFailThePieceThatCrossesIt)
{
    BindAtExecution(SQL_C_BINARY, SQL_VARBINARY, 3);
    Begin("ECHO ? VARBINARY(3)");
    // "ab" takes two of the three bytes and "cd" would make four, so the second part crosses the
    // limit.
    EXPECT_EQ(SQL_ERROR, Put({"ab", "cd"}));
    EXPECT_EQ("22001", FirstDiagnostic(Stmt()).m_state);
}

// The driver's wide entry point keeps an execution's warning like its narrow one.
TEST_F(ParameterExecutionTest, AWarningOfTheWideExecutionReachesTheManager)
{
    if ("iODBC" == ManagerName())
    {
        GTEST_SKIP() << "iODBC asks SQLNumResultCols after every execution, which clears its records";
    }
    void* library = dlopen(ODBC_INTERFACE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library);
    // SQLExecDirectW is not among the functions that Calls() looks up, so it is taken from the
    // library by name.
    const auto execDirectW = reinterpret_cast<decltype(&::SQLExecDirectW)>(dlsym(library, "SQLExecDirectW"));
    ASSERT_NE(nullptr, execDirectW);
    // Five characters hold 123.4 of 123.456. Losing digits after the decimal point is a warning,
    // 01S07, and not an error.
    double value = 123.456;
    SQLLEN length = sizeof(value);
    ASSERT_EQ(SQL_SUCCESS, Calls().SQLBindParameter(Stmt(), 1, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_VARCHAR, 5,
                                                    0, &value, 0, &length));
    WideText query("ECHO ? VARCHAR(5)");
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, execDirectW(Stmt(), query.Data(), SQL_NTS));
    // Read before Received, whose fetch replaces the statement's diagnostic records.
    EXPECT_EQ("01S07", FirstDiagnostic(Stmt()).m_state);
    EXPECT_EQ("123.4", Received());
}

// Pieces into a wide column of the test library (UTF-16): text counts characters, however many bytes or
// UTF-16 units each takes; bytes count code units.
struct WidePiecesCase
{
    const char* m_name;
    SQLSMALLINT m_cType;
    // Used twice: as the type in the ECHO text and, by its prefix, to choose the SQL type bound. A
    // size in it has to agree with m_columnSize.
    const char* m_type;
    // For WVARCHAR(3), "ab" and "cdef" are six bytes or three UTF-16 units and fill the column; a
    // seventh byte fails. As text, "a", e acute and u umlaut are five bytes of UTF-8 but three
    // characters, and fill it too.
    SQLULEN m_columnSize;
    // UTF-8 text, given as it is for SQL_C_CHAR and SQL_C_BINARY, in the
    // manager's wide encoding for SQL_C_WCHAR.
    std::vector<std::string> m_parts;
    // SQL_SUCCESS and the value received (bytes in hex, else SQL_C_CHAR), or SQL_ERROR and 22001.
    SQLRETURN m_result;
    std::string m_received;
    SQLLEN m_atExecution = SQL_DATA_AT_EXEC;
};

std::ostream& operator<<(std::ostream& io_stream, const WidePiecesCase& in_case)
{
    return io_stream << in_case.m_name;
}

// Macros and not constants, so that they join with neighbouring literals. Ending the literal after
// the escape also keeps a following hex digit, such as the a of "abc", out of it.
#define E_ACUTE "\xC3\xA9"
#define U_UMLAUT "\xC3\xBC"
// One character, U+1F600: four bytes in UTF-8 and a surrogate pair in UTF-16.
#define SMILE "\xF0\x9F\x98\x80"

// clang-format off
const WidePiecesCase WIDE_PIECES_CASES[] = {
    {"TextFillingTheColumn", SQL_C_CHAR, "WVARCHAR(3)", 3, {"a" E_ACUTE, U_UMLAUT}, SQL_SUCCESS, "a" E_ACUTE U_UMLAUT},
    {"TextBeyondTheColumn", SQL_C_CHAR, "WVARCHAR(3)", 3, {"a" E_ACUTE, U_UMLAUT "x"}, SQL_ERROR, ""},
    {"TextWithACharacterCutBetweenParts", SQL_C_CHAR, "WCHAR(2)", 2, {"\xF0\x9F", "\x98\x80" E_ACUTE}, SQL_SUCCESS,
     SMILE E_ACUTE},
    {"WideTextWithSurrogatePairsFillingTheColumn", SQL_C_WCHAR, "WVARCHAR(3)", 3, {"a" SMILE, SMILE}, SQL_SUCCESS,
     "a" SMILE SMILE},
    {"WideTextWithSurrogatePairsBeyondTheColumn", SQL_C_WCHAR, "WVARCHAR(3)", 3, {"a" SMILE, SMILE "b"}, SQL_ERROR,
     ""},
    {"BytesFillingTheColumn", SQL_C_BINARY, "WVARCHAR(3)", 3, {"ab", "cdef"}, SQL_SUCCESS, "616263646566"},
    {"BytesBeyondTheColumn", SQL_C_BINARY, "WVARCHAR(3)", 3, {"ab", "cdef", "g"}, SQL_ERROR, ""},
    {"LongTextWithoutSize", SQL_C_WCHAR, "WLONGVARCHAR", 0, {SMILE "abc", E_ACUTE "def", SMILE}, SQL_SUCCESS,
     SMILE "abc" E_ACUTE "def" SMILE, SQL_LEN_DATA_AT_EXEC(0)},
};
// clang-format on

class WidePiecesTest : public ParameterExecutionTest, public ::testing::WithParamInterface<WidePiecesCase>
{
};

TEST_P(WidePiecesTest, PartsAreHeldToTheColumnsCharacters)
{
    const WidePiecesCase& c = GetParam();
    const std::string type = c.m_type;
    // The comparison with position 0 tests for a prefix; a type that starts with neither name is
    // bound as SQL_WLONGVARCHAR.
    const SQLSMALLINT sqlType = (0 == type.find("WCHAR"))      ? SQL_WCHAR
                                : (0 == type.find("WVARCHAR")) ? SQL_WVARCHAR
                                                               : SQL_WLONGVARCHAR;
    BindAtExecution(c.m_cType, sqlType, c.m_columnSize, c.m_atExecution);
    Begin("ECHO ? " + type);
    std::vector<std::string> parts = c.m_parts;
    if (SQL_C_WCHAR == c.m_cType)
    {
        for (std::string& part : parts)
        {
            part = WideBytes(part);
        }
    }
    const SQLRETURN result = Put(parts);
    ASSERT_EQ(c.m_result, result) << FirstDiagnostic(Stmt()).m_message;
    if (SQL_ERROR == result)
    {
        // Read before the next ExecDirect, which replaces the diagnostic records.
        EXPECT_EQ("22001", FirstDiagnostic(Stmt()).m_state);
        // The execution was abandoned: the statement runs again.
        EXPECT_EQ(SQL_NEED_DATA, m_statement.ExecDirect("ECHO ? " + type))
            << FirstDiagnostic(Stmt()).m_message;
        return;
    }
    ASSERT_EQ(SQL_SUCCESS, Finish()) << FirstDiagnostic(Stmt()).m_message;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(Stmt()));
    // Cases that send bytes are read as bytes, which Render shows in hex: "abcdef" gives
    // 616263646566.
    EXPECT_EQ(c.m_received,
              m_statement.GetData(1, (SQL_C_BINARY == c.m_cType) ? SQL_C_BINARY : SQL_C_CHAR, 200).m_text);
}

// The case names become the last part of the test names, so they must be unique and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Parts, WidePiecesTest, ::testing::ValuesIn(WIDE_PIECES_CASES),
                         [](const ::testing::TestParamInfo<WidePiecesCase>& in_info)
                         { return in_info.param.m_name; });

}  // namespace
