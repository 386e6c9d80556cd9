// What the conversion checks through a driver manager share: the calls that bind and read values, a
// statement, read cells rendered as text.
#include "integration/Conversion/Support/ConversionCalls.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

using namespace InterfaceTest;

namespace ConversionTest
{

namespace
{

// The interface's library is loaded already (RTLD_LOCAL): opening it again
// hands back the same one, whose further functions are looked up here.
ConversionApi LoadCalls()
{
    // Runs first, so that the library has been loaded through Api() before it is opened here.
    Api();
    // The handle is not closed, which keeps the functions looked up from it valid after this
    // function returns.
    void* library = dlopen(ODBC_INTERFACE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (nullptr == library)
    {
        throw std::runtime_error(std::string("cannot load ") + ODBC_INTERFACE_LIBRARY);
    }
    ConversionApi api;
// One name serves as the member, as the declared function that gives the pointer its type, and as
// the symbol to look up. A further function needs a member of the same name in ConversionApi and a
// line in this list.
#define CONVERSION_FUNCTION(Name) api.Name = reinterpret_cast<decltype(&::Name)>(dlsym(library, #Name));
    CONVERSION_FUNCTION(SQLBindCol)
    CONVERSION_FUNCTION(SQLBindParameter)
    CONVERSION_FUNCTION(SQLDescribeParam)
    CONVERSION_FUNCTION(SQLFreeStmt)
    CONVERSION_FUNCTION(SQLGetData)
    CONVERSION_FUNCTION(SQLGetStmtAttr)
    CONVERSION_FUNCTION(SQLParamData)
    CONVERSION_FUNCTION(SQLPutData)
    CONVERSION_FUNCTION(SQLSetDescField)
#undef CONVERSION_FUNCTION
    return api;
}

// High half first, in capitals and without separators: the bytes 0x01 0xAB give "01AB".
std::string Hex(const unsigned char* in_bytes, std::size_t in_count)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < in_count; ++i)
    {
        text += DIGITS[in_bytes[i] >> 4];
        text += DIGITS[in_bytes[i] & 0x0F];
    }
    return text;
}

// Copies instead of casting the pointer, since a byte buffer need not be aligned for T. The buffer
// must hold at least sizeof(T) bytes, which is up to the length the caller reads with.
template <typename T>
T As(const std::vector<unsigned char>& in_buffer)
{
    T value;
    std::memcpy(&value, in_buffer.data(), sizeof(T));
    return value;
}

// Declared apart from its definition because GCC does not take an attribute in this place on a
// definition. The attribute has the compiler check the arguments against the format.
std::string Format(const char* in_format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* in_format, ...)
{
    // Longer output is cut to 159 characters and still ends in a terminator.
    char text[160];
    va_list arguments;
    va_start(arguments, in_format);
    std::vsnprintf(text, sizeof(text), in_format, arguments);
    va_end(arguments);
    return text;
}

// Type and sign are printed as their numbers, then the fields. Five hours with sign 0 read
// "INTERVAL 4 0 0 5:0:0.0", SQL_IS_HOUR being 4.
std::string RenderInterval(const SQL_INTERVAL_STRUCT& in_value)
{
    const std::string head = Format("INTERVAL %d %d ", static_cast<int>(in_value.interval_type),
                                    static_cast<int>(in_value.interval_sign));
    // intval is a union, so the interval type decides which of its members may be read.
    if ((SQL_IS_YEAR == in_value.interval_type) || (SQL_IS_MONTH == in_value.interval_type) ||
        (SQL_IS_YEAR_TO_MONTH == in_value.interval_type))
    {
        return head + Format("%u-%u", in_value.intval.year_month.year, in_value.intval.year_month.month);
    }
    const SQL_DAY_SECOND_STRUCT& fields = in_value.intval.day_second;
    return head +
           Format("%u %u:%u:%u.%u", fields.day, fields.hour, fields.minute, fields.second, fields.fraction);
}

std::string RenderNumeric(const SQL_NUMERIC_STRUCT& in_value)
{
    unsigned __int128 magnitude = 0;
    // The bytes are stored lowest first, so the loop starts at the last one: 0x39, 0x30 and zeros
    // give 0x3039, which is 12345. The 128 bits take all 16 bytes.
    for (int i = SQL_MAX_NUMERIC_LEN - 1; i >= 0; --i)
    {
        magnitude = (magnitude << 8) | in_value.val[i];
    }
    std::string digits;
    // The body runs at least once, so zero gives "0" and not an empty text. Digits come out lowest
    // first and are therefore put in front.
    do
    {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (0 != magnitude);
    // The scale is shown but not applied: -123.45 with precision 5 and scale 2 reads
    // "5,2,0,12345".
    return Format("%d,%d,%d,", in_value.precision, in_value.scale, in_value.sign) + digits;
}

// The units up to the first NUL (or the buffer's end) as UTF-8.
std::string RenderWide(const std::vector<unsigned char>& in_buffer)
{
    // The division drops an incomplete unit at the end: 50 bytes at a width of four are 12 units,
    // with two bytes left out.
    const std::size_t units = in_buffer.size() / WideWidth();
    WideText text(units);
    std::memcpy(text.Data(), in_buffer.data(), units * WideWidth());
    return text.Utf8();
}

}  // namespace

ConversionApi& Calls()
{
    // Loaded on the first call and kept for the rest of the run. If LoadCalls throws, the variable
    // counts as not initialised and the next call tries again.
    static ConversionApi s_calls = LoadCalls();
    return s_calls;
}

// Reads record 1 alone. Without a record the state and message keep their initial values, so it
// can be asked after a success too. Ask before the next call on the same statement, which replaces
// the records.
Diagnostic FirstDiagnostic(SQLHSTMT in_stmt)
{
    Diagnostic diagnostic;
    SQLCHAR state[6] = {0};
    SQLCHAR message[1024] = {0};
    SQLSMALLINT length = 0;
    // SQL_SUCCEEDED also accepts the warning for a message longer than the buffer, which then
    // arrives cut.
    if (SQL_SUCCEEDED(Api().SQLGetDiagRec(SQL_HANDLE_STMT, in_stmt, 1, state, &diagnostic.m_native, message,
                                          sizeof(message), &length)))
    {
        diagnostic.m_state = reinterpret_cast<char*>(state);
        diagnostic.m_message = reinterpret_cast<char*>(message);
    }
    return diagnostic;
}

SQLINTEGER OtherWideEncoding()
{
    const SQLINTEGER UTF16_LE = 1;
    const SQLINTEGER UTF32_LE = 3;
    // A manager with two-byte units gets the number for UTF-32, any other the one for UTF-16.
    return (2 == WideWidth()) ? UTF32_LE : UTF16_LE;
}

std::string WideBytes(const std::string& in_utf8)
{
    WideText text(in_utf8);
    std::string bytes;
    const char* data = reinterpret_cast<const char*>(text.Data());
    // Whole units are compared because a single zero byte is common inside one: "a" in
    // little-endian UTF-16 is 61 00. The terminator is left out of the result, and a NUL inside
    // the text would end it early.
    for (std::size_t i = 0; std::string(data + i, WideWidth()) != std::string(WideWidth(), '\0');
         i += WideWidth())
    {
        bytes.append(data + i, WideWidth());
    }
    return bytes;
}

std::string Render(SQLSMALLINT in_cType, const std::vector<unsigned char>& in_buffer, SQLLEN in_indicator)
{
    // For NULL the buffer holds no value, so the indicator is checked before anything is read from
    // it.
    if (SQL_NULL_DATA == in_indicator)
    {
        return "NULL";
    }
    switch (in_cType)
    {
        case SQL_C_CHAR:
            // strnlen keeps the search inside the buffer when the value has no terminator.
            return std::string(reinterpret_cast<const char*>(in_buffer.data()),
                               strnlen(reinterpret_cast<const char*>(in_buffer.data()), in_buffer.size()));
        case SQL_C_WCHAR:
            return RenderWide(in_buffer);
        case SQL_C_BINARY:
        case SQL_C_DEFAULT:
            // The bytes written: the whole buffer when the value was longer or its length unknown.
            return Hex(in_buffer.data(),
                       (SQL_NO_TOTAL == in_indicator)
                           ? in_buffer.size()
                           : std::min<std::size_t>(in_buffer.size(), std::max<SQLLEN>(in_indicator, 0)));
        case SQL_C_BIT:
        case SQL_C_UTINYINT:
            return std::to_string(As<unsigned char>(in_buffer));
        case SQL_C_STINYINT:
        case SQL_C_TINYINT:
            return std::to_string(As<signed char>(in_buffer));
        case SQL_C_SSHORT:
        case SQL_C_SHORT:
            return std::to_string(As<std::int16_t>(in_buffer));
        case SQL_C_USHORT:
            return std::to_string(As<std::uint16_t>(in_buffer));
        case SQL_C_SLONG:
        case SQL_C_LONG:
            return std::to_string(As<std::int32_t>(in_buffer));
        case SQL_C_ULONG:
            return std::to_string(As<std::uint32_t>(in_buffer));
        case SQL_C_SBIGINT:
            return std::to_string(As<std::int64_t>(in_buffer));
        case SQL_C_UBIGINT:
            return std::to_string(As<std::uint64_t>(in_buffer));
        case SQL_C_FLOAT:
            // Nine significant digits here and 17 for a double below are enough to tell any two
            // different values of the type apart.
            return Format("%.9g", As<float>(in_buffer));
        case SQL_C_DOUBLE:
            return Format("%.17g", As<double>(in_buffer));
        case SQL_C_NUMERIC:
            return RenderNumeric(As<SQL_NUMERIC_STRUCT>(in_buffer));
        case SQL_C_TYPE_DATE:
        {
            const SQL_DATE_STRUCT value = As<SQL_DATE_STRUCT>(in_buffer);
            return Format("%04d-%02u-%02u", value.year, value.month, value.day);
        }
        case SQL_C_TYPE_TIME:
        {
            const SQL_TIME_STRUCT value = As<SQL_TIME_STRUCT>(in_buffer);
            return Format("%02u:%02u:%02u", value.hour, value.minute, value.second);
        }
        case SQL_C_TYPE_TIMESTAMP:
        {
            const SQL_TIMESTAMP_STRUCT value = As<SQL_TIMESTAMP_STRUCT>(in_buffer);
            // The fraction counts nanoseconds, hence nine digits with leading zeros: half a second
            // is .500000000.
            return Format("%04d-%02u-%02u %02u:%02u:%02u.%09u", value.year, value.month, value.day,
                          value.hour, value.minute, value.second, value.fraction);
        }
        case SQL_C_GUID:
        {
            const SQLGUID value = As<SQLGUID>(in_buffer);
            // The first two bytes of Data4 form the fourth group and the other six the last one,
            // which gives the usual 8-4-4-4-12 digits.
            return Format("%08X-%04X-%04X-", value.Data1, value.Data2, value.Data3) + Hex(value.Data4, 2) +
                   "-" + Hex(value.Data4 + 2, 6);
        }
        default:
            break;
    }
    // The interval codes follow one another, so a range check stands in for thirteen case labels.
    if ((in_cType >= SQL_C_INTERVAL_YEAR) && (in_cType <= SQL_C_INTERVAL_MINUTE_TO_SECOND))
    {
        return RenderInterval(As<SQL_INTERVAL_STRUCT>(in_buffer));
    }
    // Fails the running test without ending it; the empty text is returned so that the caller can
    // go on.
    ADD_FAILURE() << "no rendering for C type " << in_cType;
    return std::string();
}

Statement::Statement()
{
    m_handles.Connect();
    // EXPECT and not ASSERT, because ASSERT returns from the function with an expression, which a
    // constructor does not allow.
    EXPECT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_stmt));
}

Statement::Statement(const std::string& in_connectionString)
{
    SQLCHAR out[1024] = {0};
    SQLSMALLINT length = 0;
    const SQLRETURN result = Api().SQLDriverConnect(
        m_handles.m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_connectionString.c_str())),
        SQL_NTS, out, sizeof(out), &length, SQL_DRIVER_NOPROMPT);
    EXPECT_TRUE(SQL_SUCCEEDED(result)) << ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc).m_message;
    // This constructor connects without m_handles.Connect(), so it records the outcome itself. A
    // connection made with a warning counts as connected.
    m_handles.m_isConnected = SQL_SUCCEEDED(result);
    EXPECT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_stmt));
}

Statement::~Statement()
{
    // The destructor's body runs before the members are destroyed, so the statement is freed ahead
    // of the connection in m_handles.
    Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
}

SQLRETURN Statement::ExecDirect(const std::string& in_query)
{
    return Api().SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_query.c_str())),
                               SQL_NTS);
}

SQLRETURN Statement::Prepare(const std::string& in_query)
{
    return Api().SQLPrepare(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_query.c_str())), SQL_NTS);
}

CellRead Statement::GetData(SQLUSMALLINT in_column, SQLSMALLINT in_cType, SQLLEN in_length)
{
    CellRead read;
    // A guard byte past the buffer shows any write beyond it.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(in_length) + 1, 0xEE);
    // The call is told the length without the guard byte, so a correct write leaves 0xEE in place.
    read.m_result =
        Calls().SQLGetData(m_stmt, in_column, in_cType, buffer.data(), in_length, &read.m_indicator);
    EXPECT_EQ(0xEE, buffer.back()) << "written past the buffer";
    // The guard byte goes before rendering; otherwise bytes of unknown total length would show an
    // extra EE.
    buffer.pop_back();
    read.m_diagnostic = FirstDiagnostic(m_stmt);
    read.m_text = SQL_SUCCEEDED(read.m_result) ? Render(in_cType, buffer, read.m_indicator) : std::string();
    return read;
}

// Reads through a bound column instead of SQLGetData: the binding comes first, then the fetch
// fills the buffer. A negative encoding leaves the descriptor as the binding set it.
CellRead Statement::BindAndFetch(SQLUSMALLINT in_column, SQLSMALLINT in_cType, SQLLEN in_length,
                                 SQLINTEGER in_descriptorEncoding)
{
    const SQLSMALLINT DESCRIPTOR_ENCODING = 16386;
    CellRead read;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(in_length) + 1, 0xEE);
    EXPECT_EQ(SQL_SUCCESS,
              Calls().SQLBindCol(m_stmt, in_column, in_cType, buffer.data(), in_length, &read.m_indicator));
    if (in_descriptorEncoding >= 0)
    {
        SQLHDESC ard = SQL_NULL_HDESC;
        EXPECT_EQ(SQL_SUCCESS, Calls().SQLGetStmtAttr(m_stmt, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr));
        // The field takes an integer, which travels in the pointer argument itself and not behind
        // an address.
        EXPECT_EQ(SQL_SUCCESS, Calls().SQLSetDescField(
                                   ard, static_cast<SQLSMALLINT>(in_column), DESCRIPTOR_ENCODING,
                                   reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(in_descriptorEncoding)),
                                   SQL_IS_INTEGER))
            << FirstDiagnostic(m_stmt).m_message;
    }
    read.m_result = Api().SQLFetch(m_stmt);
    EXPECT_EQ(0xEE, buffer.back()) << "written past the buffer";
    buffer.pop_back();
    read.m_diagnostic = FirstDiagnostic(m_stmt);
    read.m_text = SQL_SUCCEEDED(read.m_result) ? Render(in_cType, buffer, read.m_indicator) : std::string();
    // The buffer and the indicator are local, so a later fetch would write into memory that is
    // gone if the column stayed bound. This comes after the diagnostics are read, since the call
    // replaces them.
    Calls().SQLFreeStmt(m_stmt, SQL_UNBIND);
    return read;
}

SQLRETURN Statement::Echo(SQLSMALLINT in_cType, SQLSMALLINT in_sqlType, SQLULEN in_columnSize,
                          SQLSMALLINT in_digits, void* in_value, SQLLEN in_length)
{
    // Kept in a member because the indicator is read at execution through its address. The value
    // itself is not copied here and has to live until then.
    m_echoLength = in_length;
    const SQLRETURN bound = Calls().SQLBindParameter(m_stmt, 1, SQL_PARAM_INPUT, in_cType, in_sqlType,
                                                     in_columnSize, in_digits, in_value, 0, &m_echoLength);
    return SQL_SUCCEEDED(bound) ? ExecDirect("ECHO ?") : bound;
}

void Statement::ExpectFirstCell(const FetchExpectation& in_expected, ReadMode in_mode)
{
    const bool isWide = SQL_C_WCHAR == in_expected.m_cType;
    // Expected lengths of wide text count units: 5 units become 10 bytes or 20, depending on the
    // manager's width.
    const SQLLEN length =
        isWide ? in_expected.m_length * static_cast<SQLLEN>(WideWidth()) : in_expected.m_length;
    CellRead read;
    if (ReadMode::GET_DATA == in_mode)
    {
        // SQLGetData needs a current row, whereas BindAndFetch does its own fetch and must not be
        // preceded by one here, or it would read the second row.
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt)) << FirstDiagnostic(m_stmt).m_message;
        read = GetData(1, in_expected.m_cType, length);
    }
    else
    {
        read = BindAndFetch(1, in_expected.m_cType, length);
    }
    EXPECT_EQ(in_expected.m_result, read.m_result)
        << read.m_diagnostic.m_state << " " << read.m_diagnostic.m_message;
    EXPECT_EQ(in_expected.m_state, read.m_diagnostic.m_state) << read.m_diagnostic.m_message;
    // After a failure there is no text to compare; result and state have been checked already.
    if (SQL_SUCCEEDED(read.m_result))
    {
        EXPECT_EQ(in_expected.m_text, read.m_text);
    }
    // A value cut to fit may report its whole length as unknown, which ODBC allows.
    const bool isTotalUnknown = (SQL_NO_TOTAL == read.m_indicator) && ("01004" == read.m_diagnostic.m_state);
    if ((NO_INDICATOR != in_expected.m_indicator) && !isTotalUnknown)
    {
        // Positive lengths are scaled to bytes like the buffer length. Zero and negative values
        // such as SQL_NULL_DATA are not lengths in units and stay as they are.
        const SQLLEN indicator = isWide && (in_expected.m_indicator > 0)
                                     ? in_expected.m_indicator * static_cast<SQLLEN>(WideWidth())
                                     : in_expected.m_indicator;
        EXPECT_EQ(indicator, read.m_indicator);
    }
}

const char* NameOf(ReadMode in_mode)
{
    return (ReadMode::GET_DATA == in_mode) ? "GetData" : "BindCol";
}

// Drops the cursor, the column bindings and the parameter bindings but keeps the handle. Closing
// without an open cursor is no error for SQLFreeStmt, so this also works on a fresh statement.
void Statement::Reset()
{
    Calls().SQLFreeStmt(m_stmt, SQL_CLOSE);
    Calls().SQLFreeStmt(m_stmt, SQL_UNBIND);
    Calls().SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
}

}  // namespace ConversionTest
