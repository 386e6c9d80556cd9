// What a query text of the fake data source commands: its parameters, its prepare-time columns and its
// execution.
#include "fakes/DSI/FakeQueryCommand.h"

#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/DSIException.h"
#include "Support/MessageKey.h"
#include "fakes/DSI/FakeBulkQuery.h"
#include "fakes/DSI/FakeDataSource.h"
#include "fakes/DSI/FakeEchoQuery.h"
#include "fakes/DSI/FakeExecution.h"
#include "fakes/DSI/FakeExecutionLatch.h"
#include "fakes/DSI/FakeLatchWait.h"
#include "fakes/DSI/FakeQueryScript.h"

#include <sql.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

namespace
{

// "UPDATE": the configured row count.
class FakeUpdateQuery : public FakeQueryCommand
{
public:
    explicit FakeUpdateQuery(const Support::orlek_wstring& in_query) : FakeQueryCommand(in_query) {}

    void Execute(FakeExecution& io_execution) override
    {
        // The row count is read when the query executes, not when it is prepared, so a test may
        // change it between two executions.
        AnswerAsConfigured(io_execution, []()
                           { return new DSISimpleRowCountResult(FakeDataSourceConfig::Get().m_rowCount); });
    }
};

// "[PARAMETER ]LATCH [<n>s ]<path>": an "UPDATE" held on the latch; a cancel ends the wait with HY008, and a
// query timeout shorter than the latch's bound, when the data source applies it, with HYT00.
class FakeLatchQuery : public FakeQueryCommand
{
public:
    FakeLatchQuery(const Support::orlek_wstring& in_query, const std::string& in_path, int in_seconds,
                   bool in_hasParameter)
        : FakeQueryCommand(in_query), m_path(in_path), m_seconds(in_seconds), m_hasParameter(in_hasParameter)
    {
    }

    // Registers a parameter only for the text with the prefix, in step with GetNumParams, which
    // answers 1 in that case. Without the prefix the configuration decides the count and nothing
    // is declared here.
    void Declare(IParameterManager& io_manager) override
    {
        if (!m_hasParameter)
        {
            return;
        }
        IParameterSource* source = io_manager.RegisterParameter(1);
        source->SetSQLType(SQL_VARCHAR);
        source->SetLength(PARAMETER_LENGTH);
        source->SetParameterType(PARAMETER_TYPE_INPUT);
        source->SetNullable(DSI_NULLABLE);
    }

    std::uint16_t GetNumParams() override { return m_hasParameter ? 1 : FakeQueryCommand::GetNumParams(); }

    // Follows the steps of AnswerAsConfigured with the wait put in the middle. The execute
    // callback has already run when the latch holds, so a test can act on it; a cancel or a
    // timeout throws before the configured statuses or any result are set.
    void Execute(FakeExecution& io_execution) override
    {
        io_execution.ReadInputs();
        io_execution.Announce();
        Wait(io_execution.IsCanceled(), io_execution.GetTimeoutSeconds());
        io_execution.SetConfiguredStatuses();
        if (!io_execution.AddConfiguredResults())
        {
            io_execution.GetResults().AddResult(
                new DSISimpleRowCountResult(FakeDataSourceConfig::Get().m_rowCount));
        }
    }

private:
    void Wait(const std::atomic<bool>& in_isCanceled, std::uint64_t in_timeoutSeconds) const
    {
        // The shorter bound wins, and a tie goes to the latch. With a latch of 10 seconds, a
        // timeout of 3 waits 3 seconds and ends as a timeout, while a timeout of 0, 10 or 12 waits
        // 10 seconds and ends as a failure naming the execution.
        if ((0 == in_timeoutSeconds) || (in_timeoutSeconds >= static_cast<std::uint64_t>(m_seconds)))
        {
            AwaitLatch(m_path, in_isCanceled, m_seconds, "the execution");
            return;
        }
        // The service's timer stops the query: its text is a cancel's, its state the timeout's.
        AwaitLatch(m_path, in_isCanceled, static_cast<int>(in_timeoutSeconds),
                   []() {
                       throw Support::ErrorException(Support::DIAG_TIMEOUT_EXPIRED, Support::ODBC_ERROR,
                                                     MSG_KEY("OperationCanceled"));
                   });
    }

    static constexpr std::uint32_t PARAMETER_LENGTH = 20;

    const std::string m_path;
    const int m_seconds;
    const bool m_hasParameter;
};

// One row in one column, whose first fetch waits on a latch: a page the service answers late. A cancel of
// the execution ends the wait with HY008.
class FakeLatchedRows : public FakeResultSet
{
public:
    // Rows are fetched after Execute has returned, so the set keeps a reference to the cancel
    // flag, not to the execution. The flag must outlive the result set.
    FakeLatchedRows(const std::string& in_path, int in_seconds, const std::atomic<bool>& in_isCanceled)
        : FakeResultSet(1, {{Support::orlek_wstring(L"1")}}),
          m_path(in_path),
          m_seconds(in_seconds),
          m_isCanceled(in_isCanceled)
    {
    }

protected:
    bool MoveToNextRow() override
    {
        if (!m_isWaited)
        {
            // Marked before the wait, so that only the first fetch waits. If that wait throws, a
            // further fetch goes straight on to the row.
            m_isWaited = true;
            AwaitLatch(m_path, m_isCanceled, m_seconds, "the fetch");
        }
        return FakeResultSet::MoveToNextRow();
    }

private:
    const std::string m_path;
    const int m_seconds;
    const std::atomic<bool>& m_isCanceled;
    bool m_isWaited = false;
};

// "FETCH LATCH [<n>s ]<path>": answered at once with FakeLatchedRows.
class FakeFetchLatchQuery : public FakeQueryCommand
{
public:
    FakeFetchLatchQuery(const Support::orlek_wstring& in_query, const std::string& in_path, int in_seconds)
        : FakeQueryCommand(in_query), m_path(in_path), m_seconds(in_seconds)
    {
    }

    void Execute(FakeExecution& io_execution) override
    {
        // Capturing by reference works because AnswerAsConfigured calls the function before it
        // returns; the rows themselves keep copies of the path and the seconds.
        AnswerAsConfigured(io_execution,
                           [&]() { return new FakeLatchedRows(m_path, m_seconds, io_execution.IsCanceled()); });
    }

private:
    const std::string m_path;
    const int m_seconds;
};

// "BULK ...": the column-at-a-time result the text describes.
class FakeBulkCommand : public FakeQueryCommand
{
public:
    explicit FakeBulkCommand(const Support::orlek_wstring& in_query) : FakeQueryCommand(in_query) {}

    void Execute(FakeExecution& io_execution) override
    {
        // The text is read again on each execution, so every one gets a result object of its own.
        AnswerAsConfigured(io_execution, [this]()
                           { return FakeBulkQuery::MakeResult(m_query.GetAsAnsiString(Support::ENC_UTF8)); });
    }
};

}  // namespace

// The first match wins, so a new kind of text has to be placed with regard to those above it. A
// text that matches nothing still gets a command, the base one, so the answer is never null.
std::unique_ptr<FakeQueryCommand> FakeQueryCommand::Find(const Support::orlek_wstring& in_query)
{
    const std::string text = in_query.GetAsAnsiString(Support::ENC_UTF8);
    if (FakeEchoQuery::IsEcho(text))
    {
        return std::unique_ptr<FakeQueryCommand>(new FakeEchoQuery(in_query));
    }
    if (FakeQueryScript::IsScript(text))
    {
        return std::unique_ptr<FakeQueryCommand>(new FakeQueryScript(in_query));
    }
    if (FakeBulkQuery::IsBulkQuery(text))
    {
        return std::unique_ptr<FakeQueryCommand>(new FakeBulkCommand(in_query));
    }
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. "FETCH LATCH 3s /tmp/a" leaves "LATCH 3s /tmp/a", which gives the path /tmp/a and 3
    // seconds. Without the prefix the rest is empty, names no latch, and the search goes on below.
    const std::string fetched = (0 == text.rfind(FETCH_PREFIX, 0)) ? text.substr(std::string(FETCH_PREFIX).size()) : "";
    const std::string fetchLatch = FakeExecutionLatch::PathOf(fetched);
    if (!fetchLatch.empty())
    {
        return std::unique_ptr<FakeQueryCommand>(
            new FakeFetchLatchQuery(in_query, fetchLatch, FakeExecutionLatch::SecondsOf(fetched)));
    }
    // The prefix counts only in front of a latch. "PARAMETER LATCH /tmp/a" is held for up to 10
    // seconds with one parameter, but a prefixed text that names no latch goes on to the tests
    // below as a whole.
    const bool hasParameter = (0 == text.rfind(PARAMETER_PREFIX, 0));
    const std::string held = hasParameter ? text.substr(std::string(PARAMETER_PREFIX).size()) : text;
    const std::string latch = FakeExecutionLatch::PathOf(held);
    if (!latch.empty())
    {
        return std::unique_ptr<FakeQueryCommand>(
            new FakeLatchQuery(in_query, latch, FakeExecutionLatch::SecondsOf(held), hasParameter));
    }
    if (in_query.IsEqual(Support::orlek_wstring(L"UPDATE"), false))
    {
        return std::unique_ptr<FakeQueryCommand>(new FakeUpdateQuery(in_query));
    }
    return std::unique_ptr<FakeQueryCommand>(new FakeQueryCommand(in_query));
}

// Registers nothing, which leaves the parameters as the manager already has them; a command that
// knows its parameters overrides this.
void FakeQueryCommand::Declare(IParameterManager&) {}

std::uint16_t FakeQueryCommand::GetNumParams()
{
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    if (!config.m_numParamsFromMarkers)
    {
        return config.m_numParams;
    }
    const std::string text = m_query.GetAsAnsiString(Support::ENC_UTF8);
    // The marker characters are counted without parsing the text: "a = ? AND b = ?" gives 2.
    return static_cast<std::uint16_t>(std::count(text.begin(), text.end(), '?'));
}

IColumns* FakeQueryCommand::GetPrepareColumns()
{
    FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    if (!config.m_makeTypedColumns)
    {
        return nullptr;
    }
    // Made on the first request and kept, so that repeated calls give the same columns. The
    // command owns them, and the pointer is good only as long as the command lives.
    if (!m_prepareColumns)
    {
        m_prepareColumns = config.m_makeTypedColumns();
    }
    return m_prepareColumns.get();
}

void FakeQueryCommand::Execute(FakeExecution& io_execution)
{
    // The default answer is a result set, where an "UPDATE" gives a row count.
    AnswerAsConfigured(io_execution, []() { return FakeQueryExecutor::MakeResultSet(); });
}

void FakeQueryCommand::AnswerAsConfigured(FakeExecution& io_execution,
                                          const std::function<IResult*()>& in_answer)
{
    // Has to come first, because it clears the results; anything added before it would be lost.
    // The callback then finds the inputs already recorded.
    io_execution.ReadInputs();
    io_execution.Announce();
    io_execution.SetConfiguredStatuses();
    if (!io_execution.AddConfiguredResults())
    {
        // Called only when the configuration scripts no results, so a command's own answer is
        // neither built nor added beside scripted ones.
        io_execution.GetResults().AddResult(in_answer());
    }
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
