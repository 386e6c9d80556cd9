// An execution on one thread and a call on its statement from another: the call's records go after the
// execution's, so that the execution's caller reads its own end first.
#include "ExportTestSupport.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "integration/Step/StepHost.h"

#include <chrono>
#include <future>

using namespace OdbcTest;
using Orlek::DSI::Fake::FakeDataSourceConfig;

namespace
{

const std::chrono::seconds HANG_LIMIT(30);

class SynchronousRunRecordsConcurrencyTest : public LatchedExecutionTest
{
};

}  // namespace

// A call that holds the statement when an execution begins on another thread (which clears the records,
// then waits for the statement) fails after that: its record goes after the execution's failure, which the
// execution's caller reads first. The call's own caller reads its record too.
TEST_F(SynchronousRunRecordsConcurrencyTest, AFailureOfACallUnderWayAsTheRunBeginsGoesAfterTheRunsRecords)
{
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    FakeDataSourceConfig::Get().m_onCursorNameChange = [&](const Orlek::Support::orlek_wstring&)
    {
        entered.set_value();
        released.wait_for(HANG_LIMIT);
        throw Orlek::Support::ErrorException(Orlek::Support::DIAG_GENERAL_ERROR, Orlek::Support::ODBC_ERROR,
                                             Orlek::Support::orlek_wstring("GenErr1"),
                                             {Orlek::Support::orlek_wstring("the name refused")});
    };
    FakeDataSourceConfig::Get().m_onExecute = [](const Orlek::Support::orlek_wstring&,
                                                 Orlek::Support::IWarningListener*)
    {
        throw Orlek::Support::ErrorException(Orlek::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,
                                             Orlek::Support::ODBC_ERROR, Orlek::Support::orlek_wstring("GenErr1"),
                                             {Orlek::Support::orlek_wstring("the query refused")});
    };
    std::future<SQLRETURN> naming = std::async(std::launch::async,
                                               [this]()
                                               {
                                                   SQLCHAR name[] = "named";
                                                   return SQLSetCursorName(m_stmt, name, SQL_NTS);
                                               });
    ASSERT_EQ(std::future_status::ready, entered.get_future().wait_for(HANG_LIMIT));
    // The execution reports its start once it has cleared the records; from there on it waits for the
    // statement. A naming that failed before that would rightly lose its record to the clear.
    StepTest::StepHost host("E:");
    host.HoldAt("Starting_SQLExecDirect");
    std::future<SQLRETURN> run = std::async(std::launch::async,
                                            [this, &host]()
                                            {
                                                host.Install();
                                                const SQLRETURN result = ExecDirect();
                                                StepTest::StepHost::Uninstall();
                                                return result;
                                            });
    const bool isRunStarted = host.WaitUntilHeld();
    // Released in any case, so that neither call waits for the other beyond its bound.
    host.Release();
    release.set_value();
    ASSERT_TRUE(isRunStarted) << "the execution never reported its start";
    ASSERT_EQ(std::future_status::ready, naming.wait_for(HANG_LIMIT));
    EXPECT_EQ(SQL_ERROR, naming.get());
    ASSERT_EQ(std::future_status::ready, run.wait_for(HANG_LIMIT));
    EXPECT_EQ(SQL_ERROR, run.get());
    EXPECT_EQ("42000", StateOf(SQL_HANDLE_STMT, m_stmt)) << MessageOf(SQL_HANDLE_STMT, m_stmt);
    EXPECT_EQ("HY000", StateOf(SQL_HANDLE_STMT, m_stmt, 2)) << "the naming's record was lost";
    EXPECT_EQ(2, RecordCount(SQL_HANDLE_STMT, m_stmt));
}
