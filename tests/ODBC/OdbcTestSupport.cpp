// What the ODBC layer's tests share: the driver manager beside them, a
// fixture that starts the driver over the fake data source, and wide buffers.
#include "OdbcTestSupport.h"

#include "DSI/IEnvironment.h"
#include "Support/AutoPtr.h"
#include "Support/ComponentId.h"
#include "Support/IMessageSource.h"
#include "Support/OrlekSettingReader.h"
#include "fakes/DSI/FakeDataSource.h"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

namespace OdbcTest
{

namespace
{

#ifdef ODBC_TEST_IODBC_LIBRARY
// iODBC has no development files beside unixODBC's: its runtime is loaded
// into the global scope before the first call, where detection finds it.
class IODBCRuntime : public ::testing::Environment
{
public:
    // gtest runs this after main has started and before the first test, so a library that cannot
    // be loaded stops the run early with the loader's own words.
    void SetUp() override
    {
        if (nullptr == dlopen(ODBC_TEST_IODBC_LIBRARY, RTLD_NOW | RTLD_GLOBAL))
        {
            throw std::runtime_error(std::string("cannot load iODBC: ") + dlerror());
        }
    }
};

// Registration happens while statics are initialised, ahead of RUN_ALL_TESTS. gtest takes
// ownership of the object, so nothing here deletes it.
const ::testing::Environment* const s_iodbc = ::testing::AddGlobalTestEnvironment(new IODBCRuntime());
#endif

}  // namespace

bool IsUnixODBC()
{
#if defined(ODBC_TEST_IODBC_LIBRARY) || defined(ODBC_TEST_NO_DRIVER_MANAGER)
    return false;
#else
    return true;
#endif
}

// Without a driver manager the driver keeps the four-byte default.
std::size_t SqlWCharSize()
{
    return IsUnixODBC() ? 2 : 4;
}

// The 0xAB filling exposes units that were not written: at width two such a unit reads as 0xABAB,
// which Text shows as a question mark, so a missing terminator cannot pass for a zero.
WideBuffer::WideBuffer(std::size_t in_units) : m_bytes(in_units * SqlWCharSize(), 0xAB) {}

std::uint32_t WideBuffer::Unit(std::size_t in_index) const
{
    std::uint32_t unit = 0;
    for (std::size_t i = 0; i < SqlWCharSize(); ++i)
    {
        // Bytes are joined lowest first: 41 00 gives 0x41. An index past the buffer makes at()
        // throw std::out_of_range.
        unit |= static_cast<std::uint32_t>(m_bytes.at(in_index * SqlWCharSize() + i)) << (8 * i);
    }
    return unit;
}

std::string WideBuffer::Text() const
{
    std::string text;
    // The bound admits whole units only, so a buffer without a NUL ends at its size.
    for (std::size_t i = 0; (i + 1) * SqlWCharSize() <= m_bytes.size(); ++i)
    {
        const std::uint32_t unit = Unit(i);
        if (0 == unit)
        {
            break;
        }
        // A unit from 0x80 up becomes a single question mark, so two different non-ASCII texts can
        // compare equal.
        text += (unit < 0x80) ? static_cast<char>(unit) : '?';
    }
    return text;
}

// Each character becomes its byte and then width minus one zero bytes: "A" is 41 00 at width two
// and 41 00 00 00 at width four. Callers must pass the length themselves.
std::vector<unsigned char> ToSqlWChar(const std::string& in_ascii)
{
    std::vector<unsigned char> bytes;
    for (char c : in_ascii)
    {
        bytes.push_back(static_cast<unsigned char>(c));
        bytes.insert(bytes.end(), SqlWCharSize() - 1, 0);
    }
    return bytes;
}

DiagRecordRead ReadDiagRec(Orlek::ODBC::DiagManager& io_diagnostics, SQLSMALLINT in_record,
                           SQLSMALLINT in_bufferChars)
{
    // Five characters of SQLSTATE and the NUL.
    WideBuffer state(6);
    WideBuffer text(static_cast<std::size_t>(in_bufferChars));
    DiagRecordRead read;
    // -99 stays in place if the call writes nothing, which lets a test tell an untouched output
    // from a zero.
    read.m_native = -99;
    read.m_length = -99;
    read.m_result = io_diagnostics.SQLGetDiagRecW(in_record, state.Data(), &read.m_native, text.Data(),
                                                  in_bufferChars, &read.m_length);
    // After a failed call the buffers may still hold their filling, so both texts stay empty.
    if (SQL_SUCCEEDED(read.m_result))
    {
        read.m_state = state.Text();
        read.m_text = text.Text();
    }
    return read;
}

std::vector<std::string> ReadStates(Orlek::ODBC::DiagManager& io_diagnostics)
{
    std::vector<std::string> states;
    // Diagnostic records count from 1, and SQL_NO_DATA is the one result that ends the walk.
    for (SQLSMALLINT record = 1;; ++record)
    {
        const DiagRecordRead read = ReadDiagRec(io_diagnostics, record);
        if (SQL_NO_DATA == read.m_result)
        {
            return states;
        }
        states.push_back(read.m_state);
    }
}

void DriverTest::SetUp()
{
    UseSettings({});
}

void DriverTest::UseSettings(std::vector<std::pair<std::string, std::string>> in_extraSettings)
{
    const char* messages = std::getenv("DIVERO_MESSAGES_DIR");
    in_extraSettings.emplace_back("ERRORMESSAGESPATH", (nullptr == messages) ? "" : messages);
    in_extraSettings.emplace_back("LogPath", m_files.GetPath());
    // The old settings must be gone before the new ones are built. A single reset(new ...) would
    // construct the new object first and run the old destructor after it.
    m_settings.reset();
    m_settings.reset(new Orlek::DSI::Fake::ScopedDriverSettings(in_extraSettings));
}

void DriverTest::TearDown()
{
    // Environments go first, while the settings and the fake data source's configuration they ran
    // with are still in place.
    FreeAllEnvs();
    Orlek::DSI::Fake::FakeDataSourceConfig::Reset();
    m_settings.reset();
}

SQLHANDLE DriverTest::AllocEnv()
{
    SQLHANDLE handle = nullptr;
    const SQLRETURN result = Orlek::ODBC::Driver::GetDriver()->CreateEnvironment(&handle);
    EXPECT_EQ(SQL_SUCCESS, result);
    // Only a handle that was really created is kept for FreeAllEnvs.
    if (SQL_SUCCESS == result)
    {
        m_environments.push_back(handle);
    }
    return handle;
}

void DriverTest::FreeEnv(SQLHANDLE in_handle)
{
    for (std::vector<SQLHANDLE>::iterator it = m_environments.begin(); it != m_environments.end(); ++it)
    {
        if (*it == in_handle)
        {
            // The handle leaves the list before it is freed, so FreeAllEnvs cannot free it twice
            // and its loop ends even if the driver refuses. erase invalidates the iterator, hence
            // the break.
            m_environments.erase(it);
            break;
        }
    }
    Orlek::Support::AutoPtr<Orlek::ODBC::Driver> driver;
    EXPECT_EQ(SQL_SUCCESS, Orlek::ODBC::Driver::GetDriver()->FreeEnvironment(in_handle, driver));
}

void DriverTest::FreeAllEnvs()
{
    while (!m_environments.empty())
    {
        FreeEnv(m_environments.back());
    }
}

Orlek::ODBC::Environment& DriverTest::Env(SQLHANDLE in_handle)
{
    Orlek::ODBC::Environment* environment = Orlek::ODBC::Driver::GetEnvironment(in_handle, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get();
    if (nullptr == environment)
    {
        // gtest reports the exception as a failure of the test, where a null reference would bring
        // down the program.
        throw std::runtime_error("no such environment");
    }
    return *environment;
}

std::string DriverTest::MessageFor(const std::string& in_key, const std::vector<std::string>& in_params)
{
    std::vector<Orlek::Support::orlek_wstring> params;
    for (const std::string& param : in_params)
    {
        params.emplace_back(param.c_str());
    }
    Orlek::Support::orlek_wstring text;
    std::int32_t native = 0;
    // Needs at least one allocated environment, since the message source is reached through the
    // first; with none, at() throws.
    Env(m_environments.at(0))
        .GetDSIEnvironment()
        .GetMessageSource()
        ->LoadMessage("en-US", Orlek::Support::orlek_wstring(in_key.c_str()), Orlek::Support::ODBC_ERROR,
                      params, text, native);
    return text.GetAsAnsiString(Orlek::Support::ENC_UTF8);
}

void EnvironmentTest::SetUp()
{
    // The settings must be in force before AllocEnv asks for the driver.
    DriverTest::SetUp();
    m_env = AllocEnv();
}

}  // namespace OdbcTest
