// What the ODBC layer's tests share: the driver manager beside them, a
// fixture that starts the driver over the fake data source, and wide buffers.
#pragma once

#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "fakes/DSI/ScopedDriverSettings.h"

#include <gtest/gtest.h>

#include <sql.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OdbcTest
{

// The program runs beside unixODBC (two-byte SQLWCHAR) or iODBC (four-byte).
bool IsUnixODBC();
std::size_t SqlWCharSize();

// A SQLWCHAR buffer of the driver manager's width, counted in code units.
class WideBuffer
{
public:
    explicit WideBuffer(std::size_t in_units);

    SQLWCHAR* Data() { return reinterpret_cast<SQLWCHAR*>(m_bytes.data()); }
    // The code units before the first NUL, as UTF-8 (ASCII and BMP text).
    std::string Text() const;
    // Code unit i, whatever the width.
    std::uint32_t Unit(std::size_t in_index) const;
    std::size_t ByteSize() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

// Text as SQLWCHAR units of the driver manager's width, without a terminator.
std::vector<unsigned char> ToSqlWChar(const std::string& in_ascii);

struct DiagRecordRead
{
    SQLRETURN m_result;
    std::string m_state;
    SQLINTEGER m_native;
    std::string m_text;
    SQLSMALLINT m_length;
};

DiagRecordRead ReadDiagRec(Orlek::ODBC::DiagManager& io_diagnostics, SQLSMALLINT in_record,
                           SQLSMALLINT in_bufferChars = 1024);
// SQLSTATEs of every record, in the order SQLGetDiagRec returns them.
std::vector<std::string> ReadStates(Orlek::ODBC::DiagManager& io_diagnostics);

// Starts the driver over the fake data source with the repository's message
// files, and frees every environment it allocated at the end, so that each
// test begins without a driver.
class DriverTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void UseSettings(std::vector<std::pair<std::string, std::string>> in_extraSettings);
    SQLHANDLE AllocEnv();
    void FreeEnv(SQLHANDLE in_handle);
    void FreeAllEnvs();
    Orlek::ODBC::Environment& Env(SQLHANDLE in_handle);

    // The text a diagnostic with this key shows, as the message files give it.
    std::string MessageFor(const std::string& in_key, const std::vector<std::string>& in_params = {});

    Orlek::DSI::Fake::TemporaryFolder m_files;
    std::unique_ptr<Orlek::DSI::Fake::ScopedDriverSettings> m_settings;
    std::vector<SQLHANDLE> m_environments;
};

// A fixture with one environment, allocated in SetUp.
class EnvironmentTest : public DriverTest
{
protected:
    void SetUp() override;

    Orlek::ODBC::Environment& Env() { return DriverTest::Env(m_env); }
    Orlek::ODBC::DiagManager& Diag() { return Env().GetDiagManager(); }

    SQLHANDLE m_env = nullptr;
};

}  // namespace OdbcTest
