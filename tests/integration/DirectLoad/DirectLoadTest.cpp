// What the driver itself answers where a driver manager would step in first: loaded without one.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <string>

using namespace InterfaceTest;

namespace
{

// Built into the program without a driver manager only.
class DirectLoadTest : public ::testing::Test
{
protected:
    // The log is complete once its driver has gone with the last environment.
    std::size_t CountInLog(const std::string& in_text)
    {
        {
            // The inner block destroys this object before the log is read. It is also a driver
            // cycle of its own, so a count of driver starts includes the one that counting caused.
            Handles lastEnvironment;
        }
        const std::string log = DriverLog();
        std::size_t count = 0;
        // The search resumes one character after the last hit, so overlapping matches count as
        // well: "aa" is found twice in "aaa".
        for (std::size_t at = log.find(in_text); std::string::npos != at; at = log.find(in_text, at + 1))
        {
            ++count;
        }
        return count;
    }
};

}  // namespace

TEST_F(DirectLoadTest, AnEnvironmentWithAnInputHandleIsRefused)
{
    // The made-up non-null value proves that the call itself nulls the output; a variable that
    // began as null would pass even if left untouched.
    SQLHANDLE output = reinterpret_cast<SQLHANDLE>(0x1234);
    EXPECT_EQ(SQL_INVALID_HANDLE,
              Api().SQLAllocHandle(SQL_HANDLE_ENV, reinterpret_cast<SQLHANDLE>(0x42), &output));
    EXPECT_EQ(SQL_NULL_HANDLE, output);
    EXPECT_EQ(1u, CountInLog("CInterface::SQLAllocHandle: Invalid non-null handle.")) << DriverLog();
}

TEST_F(DirectLoadTest, AnUnknownHandleTypeIsAnErrorWithoutARecord)
{
    Handles handles;
    SQLHANDLE output = reinterpret_cast<SQLHANDLE>(0x1234);
    // 5 is one past SQL_HANDLE_DESC (4), the last of the standard handle types.
    EXPECT_EQ(SQL_ERROR, Api().SQLAllocHandle(5, handles.m_env, &output));
    EXPECT_EQ(SQL_NULL_HANDLE, output);
    EXPECT_EQ(0, DiagRecordCount(SQL_HANDLE_ENV, handles.m_env));
}

TEST_F(DirectLoadTest, AStatementFunctionOnAConnectionHandleIsAnInvalidHandle)
{
    Handles handles;
    // The connection handle is live, so the refusal has to come from its kind and not from an
    // unknown pointer.
    EXPECT_EQ(SQL_INVALID_HANDLE,
              Api().SQLExecDirect(handles.m_dbc, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT 1")), SQL_NTS));
    EXPECT_EQ(1u, CountInLog("CInterface::SQLExecDirect: Invalid statement handle.")) << DriverLog();
    EXPECT_EQ(0, DiagRecordCount(SQL_HANDLE_DBC, handles.m_dbc));
}

TEST_F(DirectLoadTest, RowCountOnAnUnknownHandleStoresMinusOne)
{
    // 77 is neither 0 nor -1, so the -1 below can only have been stored by the call.
    SQLLEN count = 77;
    EXPECT_EQ(SQL_INVALID_HANDLE, Api().SQLRowCount(reinterpret_cast<SQLHSTMT>(0x99), &count));
    EXPECT_EQ(-1, count);
    EXPECT_EQ(SQL_INVALID_HANDLE, Api().SQLRowCount(reinterpret_cast<SQLHSTMT>(0x99), nullptr));
}

TEST_F(DirectLoadTest, DiagnosticsOfAnUnknownHandle)
{
    SQLCHAR message[16] = {0};
    SQLSMALLINT length = 0;
    // Both calls pass the same unknown handle. The length of -1 gives SQL_ERROR and the valid 16
    // gives SQL_INVALID_HANDLE, so the length is judged before the handle.
    EXPECT_EQ(SQL_ERROR, Api().SQLGetDiagRec(SQL_HANDLE_DBC, reinterpret_cast<SQLHANDLE>(0x99), 1, nullptr, nullptr,
                                             message, -1, &length));
    EXPECT_EQ(SQL_INVALID_HANDLE, Api().SQLGetDiagRec(SQL_HANDLE_DBC, reinterpret_cast<SQLHANDLE>(0x99), 1, nullptr,
                                                      nullptr, message, 16, &length));
}

TEST_F(DirectLoadTest, FreeingTheOnlyEnvironmentRestartsTheDriverOnTheNextAllocation)
{
    const std::size_t startsBefore = CountInLog("Driver::Initialize: Bitness: 64-bit");
    ASSERT_LE(1u, startsBefore);
    {
        // Each block gives up its environment before the next begins. Two objects alive together
        // would share one driver start, and the total below would fall short of three.
        Handles handles;
        handles.Connect();
    }
    {
        Handles handles;
        handles.Connect();
    }
    // Two cycles here and the one of the count itself.
    EXPECT_EQ(startsBefore + 3, CountInLog("Driver::Initialize: Bitness: 64-bit")) << DriverLog();
}

TEST_F(DirectLoadTest, ANegativeBufferLengthOfAnAnsiConnectIsRefusedFirst)
{
    Handles handles;
    SQLCHAR out[8];
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_ERROR, Api().SQLDriverConnect(handles.m_dbc, nullptr, nullptr, SQL_NTS, out, -1, &length,
                                                SQL_DRIVER_NOPROMPT));
    EXPECT_EQ("HY090", ReadDiagRec(SQL_HANDLE_DBC, handles.m_dbc).m_state);
    // The browse variant gets the same bad length, but only its return code is checked.
    EXPECT_EQ(SQL_ERROR, Api().SQLBrowseConnect(handles.m_dbc, nullptr, SQL_NTS, out, -1, &length));
}
