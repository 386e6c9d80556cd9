// Catalog calls on a statement read the attributes and properties that a set on another thread of the same
// connection replaces: the statement's SQL_ATTR_METADATA_ID (which the connection's set passes on to its
// statements) and the connection's current catalog (the filter for a null catalog argument). Each
// read must outlive the set's replacement of the value it reads.
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

using namespace InterfaceTest;
using StepTest::StepHost;

namespace
{

// How long each pair of calls meets: a hang check bounds the whole case separately.
const auto RACE = std::chrono::seconds(1);
const auto BOUND = std::chrono::seconds(60);

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

SQLRETURN Tables(SQLHSTMT in_stmt)
{
    return Api().SQLTables(in_stmt, nullptr, 0, Text("s"), SQL_NTS, Text("t"), SQL_NTS, nullptr, 0);
}

SQLRETURN Columns(SQLHSTMT in_stmt)
{
    return Api().SQLColumns(in_stmt, nullptr, 0, Text("s"), SQL_NTS, Text("t"), SQL_NTS, Text("c"), SQL_NTS);
}

SQLRETURN SetMetadataId(SQLHDBC in_dbc, long in_round)
{
    return Api().SQLSetConnectAttr(in_dbc, SQL_ATTR_METADATA_ID,
                                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(in_round % 2)), 0);
}

SQLRETURN SetCurrentCatalog(SQLHDBC in_dbc, long in_round)
{
    return Api().SQLSetConnectAttr(in_dbc, SQL_ATTR_CURRENT_CATALOG,
                                   Text((0 == in_round % 2) ? "main" : "other_catalog"), SQL_NTS);
}

struct Race
{
    const char* m_callName;
    SQLRETURN (*m_call)(SQLHSTMT);
    const char* m_setName;
    // The round-th set of the attribute.
    SQLRETURN (*m_set)(SQLHDBC, long);
    // The driver's step point at which the call has taken the value and not yet read it.
    const char* m_read;
};

class AttributeChangeConcurrencyTest : public ::testing::Test
{
};

}  // namespace

// A catalog call with a null catalog argument, a set of a connection attribute that the call reads.
// First the call is held where it has taken the value and not yet read it, while the set replaces it:
// whatever the scheduler does, the set's replacement falls inside the read. Then the two run in a loop on
// two threads for RACE each, for the windows no step point marks. Every call answers, and each side goes
// through at least once; the sanitizers see no access to a replaced value. Refusals are answers: a
// catalog call with SQL_ATTR_METADATA_ID on refuses the null catalog (HY009), and a change of catalog is
// refused while a cursor is open (24000).
TEST_F(AttributeChangeConcurrencyTest, CatalogCallsMeetSetsOfTheAttributesTheyRead)
{
    if ("iODBC" == ManagerName())
    {
        // iODBC refuses a call on a connection itself (S1010) while a call on one of its statements runs:
        // the calls do not meet in the driver.
        GTEST_SKIP() << "iODBC keeps a connection's calls apart itself";
    }
    const Race races[] = {
        {"SQLTables", Tables, "SQL_ATTR_METADATA_ID", SetMetadataId, "Took_MetadataId"},
        {"SQLTables", Tables, "SQL_ATTR_CURRENT_CATALOG", SetCurrentCatalog, "Took_CatalogFilter"},
        {"SQLColumns", Columns, "SQL_ATTR_METADATA_ID", SetMetadataId, "Took_MetadataId"},
        {"SQLColumns", Columns, "SQL_ATTR_CURRENT_CATALOG", SetCurrentCatalog, "Took_CatalogFilter"},
    };
    for (const Race& race : races)
    {
        SCOPED_TRACE(std::string(race.m_callName) + " against " + race.m_setName);
        Handles handles;
        handles.Connect();
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));

        // The value the call takes is the one set first (SQL_ATTR_METADATA_ID off: the null catalog is
        // filtered), and the set in its window replaces it.
        ASSERT_TRUE(SQL_SUCCEEDED(race.m_set(handles.m_dbc, 0)));
        {
            StepHost host("A:");
            host.HoldAt(race.m_read);
            std::future<SQLRETURN> reading = std::async(std::launch::async,
                                                        [&]()
                                                        {
                                                            host.Install();
                                                            const SQLRETURN result = race.m_call(stmt);
                                                            StepHost::Uninstall();
                                                            return result;
                                                        });
            const bool isHeld = host.WaitUntilHeld();
            std::future<SQLRETURN> setting;
            if (isHeld)
            {
                setting = std::async(std::launch::async, [&]() { return race.m_set(handles.m_dbc, 1); });
            }
            const bool isSet = isHeld && (std::future_status::ready == setting.wait_for(BOUND));
            host.Release();
            if (std::future_status::ready != reading.wait_for(BOUND))
            {
                ADD_FAILURE() << "the held call was still inside the driver after the bound";
                std::_Exit(1);
            }
            ASSERT_TRUE(isHeld) << "the call never took the value at " << race.m_read;
            ASSERT_TRUE(isSet) << "the set waited for the call that had taken the value";
            EXPECT_EQ(SQL_SUCCESS, setting.get()) << "the set did not replace the value in the call's window";
            const SQLRETURN read = reading.get();
            EXPECT_TRUE((SQL_SUCCESS == read) || (SQL_ERROR == read)) << read;
            Api().SQLFreeStmt(stmt, SQL_CLOSE);
        }

        std::atomic<bool> isDone{false};
        std::atomic<int> finished{0};
        std::atomic<long> sets{0};
        std::atomic<long> reads{0};
        std::atomic<long> strangeAnswers{0};
        auto count = [&](SQLRETURN in_result, std::atomic<long>& io_successes)
        {
            if (SQL_SUCCEEDED(in_result))
            {
                ++io_successes;
            }
            else if (SQL_ERROR != in_result)
            {
                ++strangeAnswers;
            }
        };
        std::thread setter(
            [&]()
            {
                for (long round = 0; !isDone.load(); ++round)
                {
                    count(race.m_set(handles.m_dbc, round), sets);
                }
                ++finished;
            });
        std::thread reader(
            [&]()
            {
                while (!isDone.load())
                {
                    count(race.m_call(stmt), reads);
                    Api().SQLFreeStmt(stmt, SQL_CLOSE);
                }
                ++finished;
            });
        std::this_thread::sleep_for(RACE);
        isDone = true;
        const auto stop = std::chrono::steady_clock::now();
        while ((finished.load() < 2) && (std::chrono::steady_clock::now() - stop < BOUND))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (finished.load() < 2)
        {
            // A call never came back: nothing could join its thread.
            ADD_FAILURE() << "a call was still inside the driver after the bound";
            std::_Exit(1);
        }
        setter.join();
        reader.join();
        std::printf("%s against %s: %ld calls and %ld sets went through\n", race.m_callName, race.m_setName,
                    reads.load(), sets.load());
        EXPECT_LT(0, reads.load());
        EXPECT_LT(0, sets.load());
        EXPECT_EQ(0, strangeAnswers.load());
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
    }
}
