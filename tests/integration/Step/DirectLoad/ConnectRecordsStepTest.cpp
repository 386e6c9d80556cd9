// A connect's records and its result are its own until it returns: allocations refused on its connection by
// another thread while it runs leave them, and do not fail it. A driver manager refuses those allocations itself (the connection is not
// connected yet), so only the driver alone meets them.
#include "integration/Step/FollowedCall.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace InterfaceTest;
using StepTest::StepHost;

namespace
{

const int ROUNDS = 20;
const int ALLOCATIONS = 3;
const milliseconds HANG_LIMIT(30000);

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

std::vector<std::string> States(SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    std::vector<std::string> states;
    for (SQLSMALLINT record = 1; record <= 8; ++record)
    {
        const DiagRecord read = ReadDiagRec(in_type, in_handle, record);
        if (SQL_SUCCESS != read.m_result)
        {
            break;
        }
        states.push_back(read.m_state);
    }
    return states;
}

std::string Joined(const std::vector<std::string>& in_states)
{
    std::string text;
    for (const std::string& state : in_states)
    {
        text += (text.empty() ? "" : ",") + state;
    }
    return text.empty() ? "(no record)" : text;
}

bool Has(const std::vector<std::string>& in_states, const char* in_state)
{
    return std::find(in_states.begin(), in_states.end(), in_state) != in_states.end();
}

}  // namespace

struct ConnectCase
{
    const char* m_name;
    // After the DSN.
    std::string m_keys;
    // Where the connect is held while the allocations are refused.
    const char* m_heldAt;
    SQLRETURN m_result;
    // The connect's own state, or none.
    const char* m_state;
};

// Each round a connect is held on its way, still under way, while another thread's allocations of a statement
// on the connection are refused (08003), each reading its own record. One connect fails (the fake's latch
// that nobody opens, with no time to wait: HY000), held once it has posted its failure: it still finds its
// HY000. One connects, held before it began: the refusals beside it are not its failure, and it succeeds.
TEST(ConnectRecordsStepTest, AllocationsRefusedBesideAConnectLeaveItsRecordsAndItsResult)
{
    const ConnectCase cases[] = {
        {"a failing connect", "FakeConnectLatch=0s " + FilesFolder() + "/connect-latch-never-opened;",
         "FreeConnectionLock_SQLDriverConnect", SQL_ERROR, "HY000"},
        {"a connect", "", "GetConnectionLock_SQLDriverConnect", SQL_SUCCESS, nullptr},
    };
    for (const ConnectCase& c : cases)
    {
        const std::string keys = "DSN=" + DataSourceName() + ";" + c.m_keys;
        for (int round = 0; round < ROUNDS; ++round)
        {
            SCOPED_TRACE(std::string(c.m_name) + ", round " + std::to_string(round));
            Handles handles;
            const SQLHDBC dbc = handles.m_dbc;
            StepHost host("C:");
            host.HoldAt(c.m_heldAt);
            InterfaceTest::BoundedCall connect = StepTest::FollowedCall(
                host,
                [dbc, &keys]()
                {
                    SQLCHAR out[256];
                    SQLSMALLINT length = 0;
                    return Api().SQLDriverConnect(dbc, nullptr, Text(keys), SQL_NTS, out, sizeof(out), &length,
                                                  SQL_DRIVER_NOPROMPT);
                });
            ASSERT_TRUE(host.WaitUntilHeld());

            for (int i = 0; i < ALLOCATIONS; ++i)
            {
                SQLHSTMT statement = SQL_NULL_HSTMT;
                EXPECT_EQ(SQL_ERROR, Api().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement));
                const std::vector<std::string> states = States(SQL_HANDLE_DBC, dbc);
                EXPECT_TRUE(Has(states, "08003")) << "the refused allocation read " << Joined(states);
            }

            host.Release();
            ASSERT_TRUE(connect.WaitFor(HANG_LIMIT)) << "the connect did not return";
            const std::vector<std::string> states = States(SQL_HANDLE_DBC, dbc);
            ASSERT_EQ(c.m_result, connect.Result()) << "the connect read " << Joined(states);
            handles.m_isConnected = SQL_SUCCEEDED(connect.Result());
            if (nullptr != c.m_state)
            {
                ASSERT_TRUE(Has(states, c.m_state)) << "the connect read " << Joined(states);
            }
        }
    }
}
