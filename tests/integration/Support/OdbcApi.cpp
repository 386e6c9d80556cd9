// The ODBC interface as the tests reach it: a library loaded at run time, its SQLWCHAR width, temporary ini
// files.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#ifdef ODBC_INTERFACE_DIVERO_SERVICE
#include "fakes/ServiceClients/LocalDivero.h"
#endif

#include <dirent.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace InterfaceTest
{

namespace
{

void WriteFile(const std::string& in_path, const std::string& in_content)
{
    // The stream's destructor flushes and closes the file, so the whole text is written when this
    // returns and the library loaded afterwards can read it.
    std::ofstream file(in_path);
    file << in_content;
}

// The DSN's keys: the local Divero service's endpoints and keys for the Divero
// driver, nothing but a description for the test library.
std::string DataSourceKeys()
{
#ifdef ODBC_INTERFACE_DIVERO_SERVICE
    const LocalDivero::Service& service = LocalDivero::Get();
    return "AwsRegion=" + service.region + "\nEndpointOverride=" + service.endpoint +
           "\nStreamingEndpointOverride=" + service.streamEndpoint + "\nTrustedCerts=" + service.caFile +
           "\nAuthenticationType=IAM Credentials\nUID=" + service.accessKeyId +
           "\nPWD=" + service.secretAccessKey +
           "\nS3OutputLocation=s3://interface-bucket/results/\nSchema=default\n";
#else
    return "Description=Fake\n";
#endif
}

// Written once, before the interface is loaded: the driver-wide settings
// (messages, a log at TRACE, UTF-8 narrow text), the driver and the DSN.
struct ProcessSetup
{
    ProcessSetup()
    {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/divero-interface-XXXXXX";
        // The slash at the end lets file names be appended to the folder as they are, here and in
        // ReadLogs().
        m_folder = std::string(mkdtemp(pattern)) + "/";
        // The environment's folder wins over the one compiled in.
        const char* messages = std::getenv("DIVERO_MESSAGES_DIR");
        messages = (nullptr == messages) ? DIVERO_MESSAGES_FOLDER : messages;
#ifdef ODBC_INTERFACE_MESSAGES_BESIDE_LIBRARY
        // No folder named, and a locale the driver has no texts for: it reads the en-US files that the
        // build put beside the library.
        (void)messages;
        const std::string messagesLine = "DriverLocale=de-DE";
#else
        const std::string messagesLine = "ERRORMESSAGESPATH=" + std::string(messages ? messages : "");
#endif
        // LogPath is the same folder that ReadLogs() searches: with another path, DriverLog() and
        // AllLogs() would find nothing.
        const std::string settings = "[Driver]\n" + messagesLine + "\nLogPath=" + m_folder +
                                     "\nLogLevel=6\nANSIENCODING=UTF-8\nODBCInstLib=" DM_LIB_DIR
                                     "/libodbcinst.so.2\n";
        WriteFile(m_folder + "orlek.ini", settings);
        WriteFile(m_folder + "odbcinst.ini", "[DiveroUnderTest]\nDriver=" ODBC_INTERFACE_DRIVER "\n");
        // The names form a chain: the DSN's Driver entry is the section name in odbcinst.ini, and
        // that section holds the path of the library under test.
        WriteFile(m_folder + "odbc.ini",
                  "[" + DataSourceName() + "]\nDriver=DiveroUnderTest\n" + DataSourceKeys());
        // The last argument, 1, replaces values inherited from the caller's environment, so that
        // ini files set up on the machine do not take the place of these.
        setenv("ORLEKINI", (m_folder + "orlek.ini").c_str(), 1);
        setenv("ORLEK_DIVERO_ODBC_INI", (m_folder + "orlek.ini").c_str(), 1);
        setenv("ODBCSYSINI", m_folder.c_str(), 1);
        setenv("ODBCINI", (m_folder + "odbc.ini").c_str(), 1);
#ifdef ODBC_INTERFACE_APP_ANSI_ENCODING
        // The application's narrow text, whatever the driver-wide setting says.
        setenv("ORLEK_APP_ANSI_ENCODING", ODBC_INTERFACE_APP_ANSI_ENCODING, 1);
#endif
        // unixODBC finds odbcinst.ini in ODBCSYSINI; iODBC is told the file.
        if ("iODBC" == ManagerName())
        {
            setenv("ODBCINSTINI", (m_folder + "odbcinst.ini").c_str(), 1);
        }
        // As applications do: the driver managers convert narrow text by the locale.
        setlocale(LC_ALL, "");
        // Comes last, so that the ini files, the variables and the locale are in place before any
        // code of the library runs.
        Load();
    }

    // A process's log at TRACE grows to hundreds of megabytes, and every test runs in a process of its
    // own: only the folder of a process with a failed test stays, for its log.
    ~ProcessSetup()
    {
        // A process that ends through std::_Exit, as ConnectCancelTest does on a hung connect,
        // never runs this destructor, so its folder stays too.
        if (::testing::UnitTest::GetInstance()->Passed())
        {
            std::error_code ignored;
            // The overload with an error code reports a failed removal without throwing; an
            // exception leaving a destructor would end the process.
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

    void Load()
    {
        // Never closed: the driver stays loaded for the life of the process.
        m_library = dlopen(ODBC_INTERFACE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (nullptr == m_library)
        {
            // Thrown out of the constructor, this leaves the static in Setup() unbuilt: the next
            // call of Setup() starts over with a new folder, and the destructor does not remove
            // the old one.
            throw std::runtime_error(std::string("cannot load ") + ODBC_INTERFACE_LIBRARY + ": " + dlerror());
        }
// Expanded once for each function the list names. The pointer's type comes from the ODBC headers
// and its value from the library; a name the library lacks stays null, so a test must not call it.
#define ODBC_FUNCTION(Name) m_api.Name = reinterpret_cast<decltype(&::Name)>(dlsym(m_library, #Name));
#include "integration/Support/ApiFunctions.def"
    }

    std::string m_folder;
    void* m_library = nullptr;
    OdbcApi m_api;
};

// The first call builds the process's setup, whether it comes through Api() or FilesFolder(). The
// constructor must therefore call neither of them, as that would enter the static's initialization
// again; it uses m_folder directly, while ManagerName() and DataSourceName() have statics of their
// own.
ProcessSetup& Setup()
{
    static ProcessSetup s_setup;
    return s_setup;
}

// Writes the lowest byte first, the order of a little-endian machine's memory: 0x20AC becomes AC
// 20 at width 2 and AC 20 00 00 at width 4. WideText::Utf8() reads the units back in the same
// order.
void AppendUnit(std::vector<unsigned char>& io_bytes, std::uint32_t in_unit, std::size_t in_width)
{
    for (std::size_t i = 0; i < in_width; ++i)
    {
        io_bytes.push_back(static_cast<unsigned char>(in_unit >> (8 * i)));
    }
}

// The text must be well-formed UTF-8: the lead byte alone decides how many bytes are taken.
std::vector<std::uint32_t> CodePoints(const std::string& in_utf8)
{
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < in_utf8.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(in_utf8[i]);
        // The lead byte gives the length, and the mask keeps its payload bits. For E2 82 AC the
        // count is 3 and the mask 0x0F, so the point grows from 0x2 to 0x82 to 0x20AC.
        const std::size_t count = (lead < 0x80) ? 1 : (lead < 0xE0) ? 2 : (lead < 0xF0) ? 3 : 4;
        std::uint32_t point = (1 == count) ? lead : (lead & (0x7F >> count));
        for (std::size_t k = 1; k < count; ++k)
        {
            point = (point << 6) | (static_cast<unsigned char>(in_utf8[i + k]) & 0x3F);
        }
        points.push_back(point);
        i += count;
    }
    return points;
}

// The reverse of CodePoints(): 0x20AC gives E2 82 AC. An unpaired surrogate is not refused but
// written as three bytes.
void AppendUtf8(std::string& io_text, std::uint32_t in_point)
{
    if (in_point < 0x80)
    {
        io_text += static_cast<char>(in_point);
    }
    else if (in_point < 0x800)
    {
        io_text += static_cast<char>(0xC0 | (in_point >> 6));
        io_text += static_cast<char>(0x80 | (in_point & 0x3F));
    }
    else if (in_point < 0x10000)
    {
        io_text += static_cast<char>(0xE0 | (in_point >> 12));
        io_text += static_cast<char>(0x80 | ((in_point >> 6) & 0x3F));
        io_text += static_cast<char>(0x80 | (in_point & 0x3F));
    }
    else
    {
        io_text += static_cast<char>(0xF0 | (in_point >> 18));
        io_text += static_cast<char>(0x80 | ((in_point >> 12) & 0x3F));
        io_text += static_cast<char>(0x80 | ((in_point >> 6) & 0x3F));
        io_text += static_cast<char>(0x80 | (in_point & 0x3F));
    }
}

// The text of every log file whose name ends in in_suffix.
std::string ReadLogs(const std::string& in_suffix)
{
    std::string text;
    DIR* folder = opendir(FilesFolder().c_str());
    if (nullptr == folder)
    {
        return text;
    }
    // readdir promises no order, so with several matching files the texts follow one another in
    // directory order, not by time.
    while (dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        // The length is compared first because the subtraction is unsigned and would wrap for a
        // name shorter than the suffix.
        if ((name.size() >= in_suffix.size()) &&
            (0 == name.compare(name.size() - in_suffix.size(), in_suffix.size(), in_suffix)))
        {
            std::ifstream file(FilesFolder() + name);
            std::stringstream content;
            content << file.rdbuf();
            text += content.str();
        }
    }
    closedir(folder);
    return text;
}

}  // namespace

const std::string& ManagerName()
{
    static const std::string s_name = ODBC_INTERFACE_MANAGER;
    return s_name;
}

bool IsDirect()
{
    return "direct" == ManagerName();
}

bool IsAnsiReachingTheDriver()
{
    return "iODBC" != ManagerName();
}

OdbcApi& Api()
{
    return Setup().m_api;
}

std::size_t WideWidth()
{
    // Decided at run time by the manager, not by sizeof(SQLWCHAR), which is fixed when the tests
    // are compiled; WideText keeps plain bytes for that reason.
    return ("unixODBC" == ManagerName()) ? 2 : 4;
}

const std::string& DataSourceName()
{
    static const std::string s_name = "FakeDSN";
    return s_name;
}

const std::string& FilesFolder()
{
    return Setup().m_folder;
}

std::string DriverLog()
{
    return ReadLogs("driver.log");
}

std::string AllLogs()
{
    return ReadLogs(".log");
}

WideText::WideText(const std::string& in_utf8)
{
    for (std::uint32_t point : CodePoints(in_utf8))
    {
        // Two bytes cannot hold a point above 0xFFFF, so it becomes a surrogate pair: 0x1F600 less
        // 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
        if ((2 == WideWidth()) && (point >= 0x10000))
        {
            AppendUnit(m_bytes, 0xD800 + ((point - 0x10000) >> 10), 2);
            AppendUnit(m_bytes, 0xDC00 + ((point - 0x10000) & 0x3FF), 2);
            continue;
        }
        AppendUnit(m_bytes, point, WideWidth());
    }
    AppendUnit(m_bytes, 0, WideWidth());
}

// An output buffer of in_units units and one more for the NUL, all zero: 10 units take 22 bytes at
// width 2 and 44 at width 4. Utf8() thus finds an end even when a call fills all in_units.
WideText::WideText(std::size_t in_units) : m_bytes((in_units + 1) * WideWidth(), 0) {}

std::string WideText::Utf8() const
{
    std::string text;
    for (std::size_t i = 0; i + WideWidth() <= m_bytes.size(); i += WideWidth())
    {
        std::uint32_t unit = 0;
        for (std::size_t k = 0; k < WideWidth(); ++k)
        {
            unit |= static_cast<std::uint32_t>(m_bytes[i + k]) << (8 * k);
        }
        if (0 == unit)
        {
            break;
        }
        // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
        // size check keeps the read of the second unit inside the buffer, and the extra step of 2
        // skips that unit.
        if ((2 == WideWidth()) && (unit >= 0xD800) && (unit < 0xDC00) && (i + 4 <= m_bytes.size()))
        {
            const std::uint32_t low = m_bytes[i + 2] | (m_bytes[i + 3] << 8);
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(text, unit);
    }
    return text;
}

std::string RecordStates(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    std::string states;
    for (SQLSMALLINT record = 1; record <= 4; ++record)
    {
        const DiagRecord read = ReadDiagRec(in_handleType, in_handle, record);
        // Any other answer ends the list, also SQL_SUCCESS_WITH_INFO for a message cut to the
        // default buffer.
        if (SQL_SUCCESS != read.m_result)
        {
            break;
        }
        states += (states.empty() ? "" : ",") + (("S1010" == read.m_state) ? std::string("HY010") : read.m_state);
    }
    return states.empty() ? "(no record)" : states;
}

DiagRecord ReadDiagRec(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_record,
                       SQLSMALLINT in_bufferLength)
{
    DiagRecord record;
    SQLCHAR state[6] = {0};
    // One byte more than the library is told of, so the message ends in a NUL whatever is written,
    // and the pointer is valid for a length of 0 too.
    std::vector<SQLCHAR> message(static_cast<std::size_t>(in_bufferLength) + 1, 0);
    SQLINTEGER native = 0;
    // No real length is negative, so a test can tell when the call left the length unwritten.
    record.m_length = -7;
    record.m_result = Api().SQLGetDiagRec(in_handleType, in_handle, in_record, state, &native, message.data(),
                                          in_bufferLength, &record.m_length);
    record.m_state = reinterpret_cast<char*>(state);
    record.m_message = reinterpret_cast<char*>(message.data());
    return record;
}

SQLINTEGER DiagRecordCount(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    // Stays -1 when the call writes no count, which sets a failed read apart from a handle with 0
    // records.
    SQLINTEGER count = -1;
    Api().SQLGetDiagField(in_handleType, in_handle, 0, SQL_DIAG_NUMBER, &count, 0, nullptr);
    return count;
}

Handles::Handles()
{
    // EXPECT rather than ASSERT, since a fatal assertion returns from its function and does not
    // compile in a constructor; after a failure the remaining steps still run.
    EXPECT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env));
    // The installed iODBC knows ODBC 3 as its newest version.
    const SQLULEN version = ("iODBC" == ManagerName()) ? SQL_OV_ODBC3 : SQL_OV_ODBC3_80;
    EXPECT_EQ(SQL_SUCCESS,
              Api().SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(version), 0));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc));
}

Handles::~Handles()
{
    // The order is ODBC's: a connection must be disconnected before it is freed, and freed before
    // its environment.
    if (m_isConnected)
    {
        Api().SQLDisconnect(m_dbc);
    }
    Api().SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    Api().SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

void Handles::Connect(const std::string& in_more)
{
    const std::string text = "DSN=" + DataSourceName() + ";" + in_more;
    SQLCHAR out[512] = {0};
    SQLSMALLINT length = 0;
    const SQLRETURN result =
        Api().SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                               SQL_NTS, out, sizeof(out), &length, SQL_DRIVER_NOPROMPT);
    // SQL_SUCCESS_WITH_INFO passes as well. On failure only Connect() is left, not its caller, and
    // m_isConnected stays false, so the destructor does not disconnect.
    ASSERT_TRUE(SQL_SUCCEEDED(result)) << ReadDiagRec(SQL_HANDLE_DBC, m_dbc).m_message;
    m_isConnected = true;
}

void ConnectedStatementTest::SetUp()
{
    m_handles.Connect();
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_stmt));
}

void ConnectedStatementTest::TearDown()
{
    // Runs before m_handles is destroyed, so the statement is freed while its connection is still
    // open.
    Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
}

void ConnectedStatementTest::ExpectState(const std::string& in_state)
{
    const std::string state = ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state;
    // Accepts the state itself or its ODBC 2 form: for HY010 also S1010. in_state needs at least
    // two characters, or substr throws.
    EXPECT_TRUE((in_state == state) || (("S1" + in_state.substr(2)) == state)) << state;
}

}  // namespace InterfaceTest
