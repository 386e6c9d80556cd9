// One execution of the fake data source's executor: what the driver handed over, and the steps its commands
// share.
#pragma once

#include "DSI/Client/DSIResults.h"
#include "DSI/IParameters.h"
#include "Support/orlek_wstring.h"
#include "fakes/DSI/FakeDataSource.h"

#include <atomic>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

class FakeExecution
{
public:
    FakeExecution(const Support::orlek_wstring& in_query, Support::IWarningListener* in_warningListener,
                  IParameterSetIter* in_inputIter, IParameterSetIter* in_outputIter,
                  IParameterSetStatusSet* io_statuses, std::vector<FakePush>& io_executionPushes,
                  const std::atomic<bool>& in_isCanceled, DSIResults& io_results,
                  std::uint64_t in_timeoutSeconds = 0)
        : m_query(in_query),
          m_warningListener(in_warningListener),
          m_inputIter(in_inputIter),
          m_outputIter(in_outputIter),
          m_statuses(io_statuses),
          m_executionPushes(io_executionPushes),
          m_isCanceled(in_isCanceled),
          m_results(io_results),
          m_timeoutSeconds(in_timeoutSeconds)
    {
    }

    // Records every input in the configuration, keeps those given whole and
    // what was pushed since the last execution, and clears the results.
    void ReadInputs();
    // The configuration's execute callback.
    void Announce();
    // Every set succeeds unless the configuration scripts otherwise.
    void SetConfiguredStatuses();
    // Every set succeeds; answers how many sets there are.
    std::uint64_t SucceedEverySet();
    // False when the configuration scripts no results.
    bool AddConfiguredResults();

    IParameterSetIter* GetInputIter() const { return m_inputIter; }
    IParameterSetIter* GetOutputIter() const { return m_outputIter; }
    IParameterSetStatusSet* GetStatuses() const { return m_statuses; }
    DSIResults& GetResults() const { return m_results; }
    const std::atomic<bool>& IsCanceled() const { return m_isCanceled; }
    // The statement's query timeout as the execution began, when the data source applies it (0: none).
    std::uint64_t GetTimeoutSeconds() const { return m_timeoutSeconds; }
    // Those of ReadInputs.
    const std::vector<FakePush>& GetInputs() const { return m_inputs; }
    const std::vector<FakePush>& GetPushes() const { return m_pushes; }

private:
    const Support::orlek_wstring& m_query;
    Support::IWarningListener* m_warningListener;
    IParameterSetIter* m_inputIter;
    IParameterSetIter* m_outputIter;
    IParameterSetStatusSet* m_statuses;
    std::vector<FakePush>& m_executionPushes;
    const std::atomic<bool>& m_isCanceled;
    DSIResults& m_results;
    const std::uint64_t m_timeoutSeconds;
    std::vector<FakePush> m_inputs;
    std::vector<FakePush> m_pushes;
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
