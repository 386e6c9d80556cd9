// IStatement::ExecuteBatch over the fake data source: entries per text, errors kept per text, warnings passed
// on.
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/IBatchResult.h"
#include "Support/AttributeData.h"
#include "Support/ComponentId.h"
#include "fakes/DSI/FakeDataSource.h"
#include "fakes/DSI/FakeWarningListener.h"
#include "fakes/DSI/ScopedDriverSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Orlek;
using namespace Orlek::DSI;
using Support::orlek_wstring;

namespace
{

// Reduces the errors to their message keys or texts, in order, so a test can compare them with a
// plain list of strings.
std::vector<std::string> Keys(const std::vector<Support::ErrorException>& in_errors)
{
    std::vector<std::string> keys;
    for (const Support::ErrorException& error : in_errors)
    {
        keys.push_back(error.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8));
    }
    return keys;
}

// Runs batches on a fake statement whose behaviour is chosen by the query text: the m_onExecute
// hook decides whether a text fails, posts a warning or changes the locale, and the tests then
// walk the returned entries.
class BatchTest : public ::testing::Test
{
protected:
    BatchTest()
        : m_settings({}), m_environment(&m_driver), m_connection(&m_environment), m_statement(&m_connection)
    {
        // The configuration is shared by the whole process, so it is reset here and again in the
        // destructor to keep one test's hook and counts out of the next.
        Fake::FakeDataSourceConfig::Reset();
        Fake::FakeDataSourceConfig::Get().m_rowCount = 5;
        Fake::FakeDataSourceConfig::Get().m_numParamsFromMarkers = true;
        // "BROKEN" posts an error and then fails; "UPDATE" posts a warning when told to.
        Fake::FakeDataSourceConfig::Get().m_onExecute =
            [this](const orlek_wstring& in_query, Support::IWarningListener* in_listener)
        {
            const std::string query = in_query.GetAsAnsiString(Support::ENC_UTF8);
            // Matches a prefix, so BROKEN1 and BROKEN2 fail too. The suffix goes into the thrown
            // text: BROKEN2 gives "Thrown2", and plain BROKEN gives "Thrown", because substr(6) of
            // a six-character string is empty.
            if (0 == query.find("BROKEN"))
            {
                in_listener->PostError(Support::DIAG_GENERAL_ERROR, Support::DSI_ERROR,
                                       orlek_wstring("Posted"), -1, -1);
                throw DSIException(orlek_wstring("Thrown" + query.substr(6)));
            }
            // Reached only by texts that do not fail; the pointer is used again after the batch
            // has returned.
            m_lastListener = in_listener;
            if ("RELOCALE" == query)
            {
                // Setting the locale already in force has to be accepted; it is the change to
                // de-DE on the next line that must end the process.
                in_listener->SetLocale(in_listener->GetLocale());
                in_listener->SetLocale("de-DE");
            }
            if (m_postWarning && ("UPDATE" == query))
            {
                in_listener->PostWarning(Support::DIAG_GENERAL_WARNING, Support::DSI_ERROR,
                                         orlek_wstring("Careful"), -1, -1);
                // Counted while the text is still executing, which tells a warning passed on at
                // once from one held back until the batch ends.
                m_warningsDuringExecution = m_listener.m_warnings.size();
            }
        };
        m_statement.RegisterWarningListener(&m_listener);
        DSIDriverSingleton::SetInstance(&m_driver, 1);
    }

    ~BatchTest() override
    {
        // The destructor body runs before the members are destroyed, so the singleton lets go of
        // m_driver while it still exists.
        DSIDriverSingleton::SetInstance(nullptr, 0);
        Fake::FakeDataSourceConfig::Reset();
    }

    // The caller owns the result that ExecuteBatch returns, even when the batch had no texts.
    std::unique_ptr<IBatchResult> Run(const std::vector<std::string>& in_texts)
    {
        std::vector<orlek_wstring> texts;
        for (const std::string& text : in_texts)
        {
            texts.push_back(orlek_wstring(text));
        }
        return std::unique_ptr<IBatchResult>(m_statement.ExecuteBatch(texts));
    }

    // The order of declaration matters: environment, connection and statement each take the
    // address of the member before them, and destruction runs the other way round.
    Fake::ScopedDriverSettings m_settings;
    Fake::FakeDriver m_driver;
    Fake::FakeEnvironment m_environment;
    Fake::FakeConnection m_connection;
    Fake::FakeStatement m_statement;
    Fake::FakeWarningListener m_listener;
    bool m_postWarning = false;
    // Not owned. This is the listener the data source was given during the batch, which need not
    // be m_listener itself.
    Support::IWarningListener* m_lastListener = nullptr;
    std::size_t m_warningsDuringExecution = 0;
};

TEST_F(BatchTest, AFailingTextBecomesAnEntryOfItsErrorsAndTheBatchGoesOn)
{
    std::unique_ptr<IBatchResult> result = Run({"UPDATE", "BROKEN", "UPDATE"});
    ASSERT_NE(nullptr, result.get());
    std::uint64_t count = 0;
    // A new result stands before its first entry, so MoveNext has to be called before anything is
    // read.
    ASSERT_EQ(IBatchResult::MOVED_TO_ROW_COUNT, result->MoveNext());
    EXPECT_TRUE(result->GetCurrentRowCount(count));
    // The 5 is the m_rowCount set in the fixture's constructor.
    EXPECT_EQ(5u, count);
    EXPECT_TRUE(result->GetCurrentErrors().empty());
    ASSERT_EQ(IBatchResult::MOVED_TO_ERRORS, result->MoveNext());
    // One failing text gives one entry with both errors, the posted one ahead of the thrown one.
    EXPECT_EQ((std::vector<std::string>{"Posted", "Thrown"}), Keys(result->GetCurrentErrors()));
    ASSERT_EQ(IBatchResult::MOVED_TO_ROW_COUNT, result->MoveNext());
    EXPECT_TRUE(result->GetCurrentRowCount(count));
    EXPECT_EQ(IBatchResult::NO_MORE_ENTRIES, result->MoveNext());
    // Asking again at the end is allowed and gives the same answer.
    EXPECT_EQ(IBatchResult::NO_MORE_ENTRIES, result->MoveNext());

    // Errors reach the statement only as entries; its own listener is back in place.
    EXPECT_TRUE(m_listener.m_errors.empty());
    EXPECT_EQ(&m_listener, m_statement.GetWarningListener());
}

TEST_F(BatchTest, EachFailingTextKeepsItsOwnErrors)
{
    std::unique_ptr<IBatchResult> result = Run({"UPDATE", "BROKEN1", "BROKEN2"});
    EXPECT_EQ(IBatchResult::MOVED_TO_ROW_COUNT, result->MoveNext());
    EXPECT_EQ(IBatchResult::MOVED_TO_ERRORS, result->MoveNext());
    EXPECT_EQ((std::vector<std::string>{"Posted", "Thrown1"}), Keys(result->GetCurrentErrors()));
    EXPECT_EQ(IBatchResult::MOVED_TO_ERRORS, result->MoveNext());
    EXPECT_EQ((std::vector<std::string>{"Posted", "Thrown2"}), Keys(result->GetCurrentErrors()));
    EXPECT_EQ(IBatchResult::NO_MORE_ENTRIES, result->MoveNext());
}

TEST_F(BatchTest, TheStopBitEndsTheBatchAfterTheFailingText)
{
    // 3 is binary 11, so bit 0 is set and the batch ends after BROKEN; the third text leaves no
    // entry at all.
    m_connection.SetProperty(DSI_CONN_STOP_BATCH_ON_ERROR,
                             Support::AttributeData::MakeNewUInt32AttributeData(3));
    std::unique_ptr<IBatchResult> result = Run({"UPDATE", "BROKEN", "UPDATE"});
    EXPECT_EQ(IBatchResult::MOVED_TO_ROW_COUNT, result->MoveNext());
    EXPECT_EQ(IBatchResult::MOVED_TO_ERRORS, result->MoveNext());
    EXPECT_EQ(IBatchResult::NO_MORE_ENTRIES, result->MoveNext());

    // Only bit 0 counts.
    m_connection.SetProperty(DSI_CONN_STOP_BATCH_ON_ERROR,
                             Support::AttributeData::MakeNewUInt32AttributeData(2));
    // 2 is binary 10, so bit 0 is clear and the text after BROKEN still runs.
    result = Run({"BROKEN", "UPDATE"});
    EXPECT_EQ(IBatchResult::MOVED_TO_ERRORS, result->MoveNext());
    EXPECT_EQ(IBatchResult::MOVED_TO_ROW_COUNT, result->MoveNext());
}

TEST_F(BatchTest, ResultSetsAndParametersAreRefusedPerText)
{
    // The first text would produce a result set and the second holds a parameter marker. Each
    // becomes an errors entry of its own, and the third text still runs.
    std::unique_ptr<IBatchResult> result = Run({"SELECT 1", "UPDATE t SET a = ?", "UPDATE"});
    ASSERT_EQ(IBatchResult::MOVED_TO_ERRORS, result->MoveNext());
    EXPECT_EQ((std::vector<std::string>{"ExecuteBatchResultSet"}), Keys(result->GetCurrentErrors()));
    EXPECT_EQ(Support::DSI_ERROR, result->GetCurrentErrors()[0].GetComponentId());
    EXPECT_EQ(Support::DIAG_GENERAL_ERROR, result->GetCurrentErrors()[0].GetStateKey());
    ASSERT_EQ(IBatchResult::MOVED_TO_ERRORS, result->MoveNext());
    EXPECT_EQ((std::vector<std::string>{"ExecuteBatchParameters"}), Keys(result->GetCurrentErrors()));
    EXPECT_EQ(IBatchResult::MOVED_TO_ROW_COUNT, result->MoveNext());
}

TEST_F(BatchTest, WarningsReachTheStatementsListenerAtOnce)
{
    m_postWarning = true;
    std::unique_ptr<IBatchResult> result = Run({"UPDATE"});
    EXPECT_EQ(1u, m_warningsDuringExecution);
    EXPECT_EQ((std::vector<std::string>{"Careful"}), m_listener.m_warnings);
    EXPECT_EQ(IBatchResult::MOVED_TO_ROW_COUNT, result->MoveNext());
}

TEST_F(BatchTest, AnEmptyBatchHasNoEntriesAndTheInterceptorServesAgain)
{
    std::unique_ptr<IBatchResult> result = Run({});
    EXPECT_EQ(IBatchResult::NO_MORE_ENTRIES, result->MoveNext());
    result = Run({"UPDATE"});
    EXPECT_EQ(IBatchResult::MOVED_TO_ROW_COUNT, result->MoveNext());
    EXPECT_EQ(&m_listener, m_statement.GetWarningListener());
}

TEST_F(BatchTest, AFailureOutsideTheTextsWorkDetachesAndPassesOn)
{
    // With conversion to native SQL switched on, ExecuteBatch goes through the connection's
    // ToNativeSQL, which throws below. That failure does not arise from executing a text, so it
    // reaches the caller as an exception instead of becoming an errors entry.
    m_driver.SetProperty(DSI_DRIVER_CONVERT_TO_NATIVE_SQL,
                         Support::AttributeData::MakeNewInt32AttributeData(1));
    class FailingConnection : public Fake::FakeConnection
    {
    public:
        using Fake::FakeConnection::FakeConnection;
        void ToNativeSQL(const orlek_wstring&, orlek_wstring&) override
        {
            throw DSIException(orlek_wstring("NoNativeSql"));
        }
    } connection(&m_environment);
    Fake::FakeStatement statement(&connection);
    statement.RegisterWarningListener(&m_listener);
    EXPECT_THROW(statement.ExecuteBatch({orlek_wstring("UPDATE")}), DSIException);
    // The statement's own listener has to be back in place even when ExecuteBatch leaves by an
    // exception.
    EXPECT_EQ(&m_listener, statement.GetWarningListener());
}

TEST_F(BatchTest, ADataSourcePostingAfterTheBatchReachesTheStatementsListener)
{
    // The result is dropped at once, so the listener used below must not depend on it being alive.
    Run({"UPDATE"});
    ASSERT_NE(nullptr, m_lastListener);
    EXPECT_EQ("en-US", m_lastListener->GetLocale());
    m_lastListener->PostError(Support::DIAG_GENERAL_ERROR, Support::DSI_ERROR, orlek_wstring("Late"), -1, -1);
    m_lastListener->PostWarning(Support::DIAG_GENERAL_WARNING, Support::DSI_ERROR,
                                orlek_wstring("LateWarning"), -1, -1);
    // Once the batch is over, a posted error is no longer collected for an entry but goes straight
    // to the statement's listener.
    EXPECT_EQ((std::vector<std::string>{"Late"}), m_listener.m_errors);
    EXPECT_EQ((std::vector<std::string>{"LateWarning"}), m_listener.m_warnings);
}

using BatchDeathTest = BatchTest;

TEST_F(BatchDeathTest, ChangingTheLocaleDuringABatchIsAProgrammingError)
{
    // In this style the child process runs the test again from the start, so the fixture is built
    // afresh there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Run({"RELOCALE"}),
                 "Attempting to change statement WarningListener locale from \\\"en-US\\\" to "
                 "\\\"de-DE\\\" during IStatement::ExecuteBatch\\(\\)\\.");
}

TEST_F(BatchDeathTest, AStatementWithoutListenerIsAProgrammingError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // ExecuteBatch requires a registered listener; the pattern below matches the name in the
    // failed assertion.
    m_statement.RegisterWarningListener(nullptr);
    EXPECT_DEATH(Run({"UPDATE"}), "m_wrapped");
}

TEST_F(BatchDeathTest, RowCountOfAnErrorsEntryIsAProgrammingError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::unique_ptr<IBatchResult> result = Run({"BROKEN"});
    // The kind MoveNext returns decides which getter may be called: an errors entry has no row
    // count, and asking for one is an assertion failure, not a false return.
    ASSERT_EQ(IBatchResult::MOVED_TO_ERRORS, result->MoveNext());
    std::uint64_t count = 0;
    EXPECT_DEATH(result->GetCurrentRowCount(count), "UNKNOWN_ROWCOUNT == m_resultItr->first");
}

}  // namespace
