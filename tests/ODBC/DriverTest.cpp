// The driver singleton: start-up on the first call, handle numbers, shut-down after the last environment.
#include "OdbcTestSupport.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/SharedSingletonManager.h"
#include "Support/ErrorException.h"
#include "Support/OrlekSecurity.h"
#include "Support/SingletonWrapperT.h"
#include "Support/ThreadPool.h"
#include "fakes/DSI/FakeDataSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::ODBC::Driver;

namespace
{

// Handles here are small issued numbers and not addresses, so a test can compare them with 1, 2,
// 3.
std::uintptr_t Number(SQLHANDLE in_handle)
{
    return reinterpret_cast<std::uintptr_t>(in_handle);
}

class DriverLifeTest : public OdbcTest::DriverTest
{
};

// Adds nothing to the base fixture, but its own suite name lets the concurrency test be selected
// apart from the others.
class DriverEndConcurrencyTest : public OdbcTest::DriverTest
{
};

}  // namespace

TEST_F(DriverLifeTest, EnvironmentNumbersReuseFreedOnesAndRestartWithTheDriver)
{
    // The count runs on through the whole process, and earlier tests may have started drivers, so
    // only differences from this value mean anything.
    const std::int32_t startsBefore = FakeDataSourceConfig::FactoryCalls();
    std::vector<SQLHANDLE> handles;
    for (int i = 0; i < 5; ++i)
    {
        handles.push_back(AllocEnv());
    }
    EXPECT_EQ(1u, Number(handles[0]));
    EXPECT_EQ(5u, Number(handles[4]));

    // 5 is freed before 3, and the next two environments get 5 and then 3: freed numbers are
    // issued again in the order they came back. Once they are used up, numbering goes on at 6.
    FreeEnv(handles[4]);
    FreeEnv(handles[2]);
    EXPECT_EQ(5u, Number(AllocEnv()));
    EXPECT_EQ(3u, Number(AllocEnv()));
    EXPECT_EQ(6u, Number(AllocEnv()));
    // Eight environments so far, but one start: later calls find the driver already running.
    EXPECT_EQ(startsBefore + 1, FakeDataSourceConfig::FactoryCalls());

    // A new driver numbers its handles from 1 again.
    FreeAllEnvs();
    EXPECT_EQ(1u, Number(AllocEnv()));
    EXPECT_EQ(2u, Number(AllocEnv()));
    EXPECT_EQ(startsBefore + 2, FakeDataSourceConfig::FactoryCalls());
}

TEST_F(DriverLifeTest, FreeingAnUnknownHandleChangesNothing)
{
    SQLHANDLE environment = AllocEnv();
    Orlek::Support::AutoPtr<Driver> holder;
    // 99 was not issued, and null is not a handle either; both give SQL_INVALID_HANDLE.
    // CreateEnvironment takes null as a missing output address instead, which is a plain
    // SQL_ERROR.
    EXPECT_EQ(SQL_INVALID_HANDLE,
              Driver::GetDriver()->FreeEnvironment(reinterpret_cast<SQLHANDLE>(99), holder));
    EXPECT_EQ(SQL_INVALID_HANDLE, Driver::GetDriver()->FreeEnvironment(nullptr, holder));
    EXPECT_EQ(SQL_ERROR, Driver::GetDriver()->CreateEnvironment(nullptr));
    // The holder is filled only when the last environment goes, and one is still alive here.
    EXPECT_TRUE(holder.IsNull());
    EXPECT_NE(nullptr, Driver::GetEnvironment(environment, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get());
}

TEST_F(DriverLifeTest, TheLastEnvironmentHandsTheDriverToTheCaller)
{
    SQLHANDLE first = AllocEnv();
    SQLHANDLE second = AllocEnv();
    Driver* driver = Driver::GetDriver();
    Orlek::Support::OrlekSecurity* security =
        Orlek::Support::SingletonWrapperT<Orlek::Support::OrlekSecurity>::GetInstance();
    // The reference belongs to the driver's start-up and not to its environments: it is 1 with two
    // of them and still 1 after the first is freed.
    EXPECT_EQ(1, security->GetAPIRefCount());
    ASSERT_TRUE(Orlek::Support::SingletonWrapperT<Orlek::Support::ThreadPool>::HasInstance());
    EXPECT_FALSE(Orlek::Support::SingletonWrapperT<Orlek::Support::ThreadPool>::GetInstance()->IsStopped());

    Orlek::Support::AutoPtr<Driver> holder;
    EXPECT_EQ(SQL_SUCCESS, driver->FreeEnvironment(first, holder));
    EXPECT_TRUE(holder.IsNull());
    EXPECT_EQ(driver, Driver::GetDriver());
    EXPECT_EQ(1, security->GetAPIRefCount());

    // Freeing the last environment moves ownership of the driver into the holder. The driver is
    // not destroyed inside its own method; the caller does that when it is ready.
    EXPECT_EQ(SQL_SUCCESS, driver->FreeEnvironment(second, holder));
    // These handles were freed directly on the driver, so the fixture's list must be emptied by
    // hand or it would still name them.
    m_environments.clear();
    EXPECT_EQ(driver, holder.Get());
    // Emptying the holder destroys the driver now, so the checks below see the state after its
    // shut-down.
    holder.Attach(nullptr);
    // The security object went with the start-up it belongs to.
    EXPECT_FALSE(Orlek::Support::SingletonWrapperT<Orlek::Support::OrlekSecurity>::HasInstance());
    EXPECT_FALSE(Orlek::Support::SingletonWrapperT<Orlek::Support::ThreadPool>::HasInstance());
}

TEST_F(DriverLifeTest, TwoFirstCallsAtOnceGetOneDriver)
{
    const std::int32_t startsBefore = FakeDataSourceConfig::FactoryCalls();
    std::atomic<int> ready(0);
    // Each thread writes its own element, and both are read only after the joins, so no lock is
    // needed.
    Driver* seen[2] = {nullptr, nullptr};
    auto firstCall = [&](int in_index)
    {
        ++ready;
        // Each thread spins until the other has arrived, which brings the two GetDriver calls as
        // close together as possible. Without it the first thread could finish before the second
        // began.
        while (ready.load() < 2)
        {
        }
        seen[in_index] = Driver::GetDriver();
    };
    std::thread one(firstCall, 0);
    std::thread two(firstCall, 1);
    one.join();
    two.join();
    EXPECT_NE(nullptr, seen[0]);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(startsBefore + 1, FakeDataSourceConfig::FactoryCalls());
    // The driver goes with its first environment's release.
    FreeEnv(AllocEnv());
}

TEST_F(DriverLifeTest, StartupSwitchesFollowTheDriverProperties)
{
    // Must be set before AllocEnv, because the driver reads its properties when it starts.
    FakeDataSourceConfig::Get().m_driverProperties = {
        {Orlek::DSI::DSI_DRIVER_ALLOW_INCREASED_STMT_CONCURRENCY, 0}};
    SQLHANDLE environment = AllocEnv();
    EXPECT_FALSE(Driver::s_allowIncreasedStmtConc);
    // This was the only environment, so the driver ends here and the next AllocEnv starts one that
    // reads the reset properties. The switch is static, so it would otherwise keep the old value.
    FreeEnv(environment);

    FakeDataSourceConfig::Reset();
    AllocEnv();
    EXPECT_TRUE(Driver::s_allowIncreasedStmtConc);
}

TEST_F(DriverLifeTest, DriverLogAndSemanticsComeFromTheDataSource)
{
    AllocEnv();
    EXPECT_NE(nullptr, Driver::GetDriver()->GetDSILog());
    EXPECT_NE(nullptr, Driver::GetDriver()->GetSemantics());
    EXPECT_EQ(nullptr, Driver::GetDriver()->GetEventHandler());
}

TEST_F(DriverLifeTest, HandlesOfOtherKindsComeFromTheDriversSequence)
{
    SQLHANDLE environment = AllocEnv();
    Driver* driver = Driver::GetDriver();
    // Environments, statements and descriptors draw on one sequence, so the three numbers are 1, 2
    // and 3 and a number cannot stand for two live handles of different kinds.
    SQLHANDLE statement = driver->GenerateStatementHandle();
    SQLHANDLE descriptor = driver->GenerateDescriptorHandle();
    EXPECT_EQ(1u, Number(environment));
    EXPECT_EQ(2u, Number(statement));
    EXPECT_EQ(3u, Number(descriptor));
    // Both numbers are in use, but not for the kind asked for or not with an object behind them,
    // so the lookups answer null.
    EXPECT_EQ(nullptr, Driver::GetEnvironment(statement, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get());
    EXPECT_EQ(nullptr, Driver::GetAppDescriptor(descriptor, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get());
    driver->UnregisterStatement(statement);
    driver->UnregisterAppDescriptor(descriptor);
    // The first number given back is the first issued again.
    SQLHANDLE again = driver->GenerateStatementHandle();
    EXPECT_EQ(2u, Number(again));
    driver->UnregisterStatement(again);
    EXPECT_NE(nullptr, Driver::GetEnvironment(environment, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get());
}

// Runs in a process of its own: a failed start-up leaves a driver that
// refuses every environment for the rest of the process.
TEST(DriverStartupDeathTest, AnInvalidEncodingSettingRefusesEnvironmentsWithoutACrash)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The whole block runs in the child process. Failed expectations there would not reach this
    // test, so the checks are folded into the exit code, and the message is matched on standard
    // error. The value 77 marks a handle that a refused call must not overwrite, and the second
    // call shows that the refusal lasts.
    EXPECT_EXIT(
        {
            Orlek::DSI::Fake::TemporaryFolder files;
            Orlek::DSI::Fake::ScopedDriverSettings settings(
                {{"ANSIENCODING", "bogus"}, {"LogPath", files.GetPath()}});
            SQLHANDLE handle = reinterpret_cast<SQLHANDLE>(77);
            const SQLRETURN first = Driver::GetDriver()->CreateEnvironment(&handle);
            const SQLRETURN second = Driver::GetDriver()->CreateEnvironment(&handle);
            const bool isRefused = (SQL_ERROR == first) && (SQL_ERROR == second) &&
                                   (reinterpret_cast<SQLHANDLE>(77) == handle) &&
                                   (nullptr == Driver::GetDriver()->GetDSILog());
            std::exit(isRefused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "\\[ODBC\\] Driver initialization error: ");
}

TEST_F(DriverLifeTest, StartupDescribesTheProcessInTheDriverLog)
{
    // Settings have to come before the first environment, since the lines sought below are written
    // during start-up.
    UseSettings({{"LogLevel", "INFO"}});
    SQLHANDLE environment = AllocEnv();
    ASSERT_EQ(
        SQL_SUCCESS,
        Env(environment).SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0));
    // Called only for the log line it produces, so its result is not looked at.
    Env(environment).SQLGetEnvAttr(12345, nullptr, 0, nullptr);
    // Ends the driver before its log file is read.
    FreeAllEnvs();
    const std::string log = m_files.ReadFile("driver.log");
    const std::string manager =
        OdbcTest::IsUnixODBC() ? "Detected Driver Manager: unixODBC, " : "Detected Driver Manager: iODBC, ";
    for (const std::string& line :
         {std::string("Driver::Initialize: Database CHAR Encoding: "),
          std::string("Driver Manager WCHAR Encoding: "), manager, std::string("Locale name: "),
          std::string("Driver::Initialize: Bitness: 64-bit"),
          std::string("EnvironmentAttributes::SetAttribute: Setting ODBC version to: 2"),
          std::string("Environment::SQLGetEnvAttr: Attribute: Unknown Attribute (12345)")})
    {
        // Looks for each line anywhere in the log, so their order is free. A failure prints the
        // missing line and the whole log.
        EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
    }
}

TEST_F(DriverLifeTest, AFailedEnvironmentCreationLeavesNoHandleBehind)
{
    SQLHANDLE first = AllocEnv();
    // Two failures at different steps and of different types: first the data source throws while
    // creating its environment, then it runs out of memory while a property is set. Both must end
    // as SQL_ERROR with the caller's 77 untouched.
    FakeDataSourceConfig::Get().m_onCreateEnvironment = []()
    { throw std::runtime_error("no environment today"); };
    SQLHANDLE handle = reinterpret_cast<SQLHANDLE>(77);
    EXPECT_EQ(SQL_ERROR, Driver::GetDriver()->CreateEnvironment(&handle));
    EXPECT_EQ(reinterpret_cast<SQLHANDLE>(77), handle);

    FakeDataSourceConfig::Get().m_onCreateEnvironment = nullptr;
    FakeDataSourceConfig::Get().m_onSetEnvironmentProperty = [](Orlek::DSI::DSIEnvPropertyKey)
    { throw std::bad_alloc(); };
    EXPECT_EQ(SQL_ERROR, Driver::GetDriver()->CreateEnvironment(&handle));
    EXPECT_EQ(reinterpret_cast<SQLHANDLE>(77), handle);

    FakeDataSourceConfig::Get().m_onSetEnvironmentProperty = nullptr;
    // The first environment has 1, so getting 2 here shows that neither failed attempt kept a
    // number.
    EXPECT_EQ(2u, Number(AllocEnv()));
    // The failures left nothing in the driver's list: freeing both ends the driver.
    FreeEnv(first);
    Orlek::Support::AutoPtr<Driver> holder;
    EXPECT_EQ(SQL_SUCCESS, Driver::GetDriver()->FreeEnvironment(m_environments.back(), holder));
    m_environments.clear();
    EXPECT_FALSE(holder.IsNull());
}

TEST_F(DriverLifeTest, AFailureAfterTheDataStoreStartedUndoesItsStartup)
{
    // A property of the wrong type makes the start-up throw at a point where the data store's part
    // has already been counted, so that part has to be undone.
    FakeDataSourceConfig::Get().m_mistypedDriverProperties = {Orlek::DSI::DSI_DRIVER_USE_STDLIB_STRTOD};
    EXPECT_THROW(Driver::GetDriver(), Orlek::Support::ErrorException);
    EXPECT_EQ(0, Orlek::DSI::SharedSingletonManager::GetInitCount());

    FakeDataSourceConfig::Reset();
    // Unlike the refused encoding setting, this failure does not last: the next first call starts
    // a driver normally, with the count at 1 and not 2.
    SQLHANDLE environment = AllocEnv();
    EXPECT_EQ(1u, Number(environment));
    EXPECT_EQ(1, Orlek::DSI::SharedSingletonManager::GetInitCount());
}

// The driver's end waits for the calls on unknown handles that may have found it, and never for one
// that began once it had turned its phase: a stream of such calls cannot hold the end up.
TEST_F(DriverEndConcurrencyTest, TheEndWaitsOnlyForTheUnheldCallsThatMayHaveFoundTheDriver)
{
    const std::chrono::seconds HANG_LIMIT(30);
    // Declared before the calls, so that it goes after them: its destructor waits for the end, which
    // waits for them.
    Orlek::Support::AutoPtr<Driver> retired;
    // The destructor of a future from std::async waits for its task. Standing after retired, this
    // one is destroyed first, so the task cannot outlive the holder it refers to.
    std::future<void> end;
    SQLHANDLE environment = AllocEnv();
    m_environments.clear();
    // Counted while the driver can still be found, so this is the call that the end must wait for.
    std::unique_ptr<Driver::UnheldCall> before(new Driver::UnheldCall());
    ASSERT_NE(nullptr, before->GetDriver());
    ASSERT_EQ(SQL_SUCCESS, Driver::GetDriver()->FreeEnvironment(environment, retired));
    ASSERT_FALSE(retired.IsNull());
    // Destroying the driver blocks until that call is over. It has to run on another thread,
    // because this one holds the call and would wait for itself.
    end = std::async(std::launch::async, [&retired]() { retired.Attach(nullptr); });

    // A call that starts once the end turned the phase counts in the other one.
    std::unique_ptr<Driver::UnheldCall> after;
    const std::chrono::steady_clock::time_point limit = std::chrono::steady_clock::now() + HANG_LIMIT;
    do
    {
        // The old call is released first, because reset alone would create the new one before
        // destroying the old. The loop repeats until a call lands in the other phase or the time
        // limit passes.
        after.reset();
        after.reset(new Driver::UnheldCall());
        std::this_thread::yield();
    } while ((after->GetPhase() == before->GetPhase()) && (std::chrono::steady_clock::now() < limit));
    ASSERT_NE(before->GetPhase(), after->GetPhase()) << "the end never turned the phase";
    // Once the phase has turned, a new call finds no driver, so the end has no reason to wait for
    // it.
    EXPECT_EQ(nullptr, after->GetDriver());
    EXPECT_EQ(std::future_status::timeout, end.wait_for(std::chrono::milliseconds(50)))
        << "the end did not wait for a call that may have found the driver";

    // The only call of the earlier phase goes while the later one is still open. The end must
    // finish now, which shows that it ignores the later call.
    before.reset();
    EXPECT_EQ(std::future_status::ready, end.wait_for(HANG_LIMIT))
        << "the end waited for a call that began after it";
    after.reset();
    end.wait();
}
