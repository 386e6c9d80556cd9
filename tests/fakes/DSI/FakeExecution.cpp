// One execution of the fake data source's executor: what the driver handed over, and the steps its commands
// share.
#include "fakes/DSI/FakeExecution.h"

#include "DSI/Client/DSIRowCountResult.h"

namespace Orlek
{
namespace DSI
{
namespace Fake
{

namespace
{

// A value pushed in parts is recorded without its bytes: PushParamData has them.
FakePush ReadInput(std::uint64_t in_parameterSet, IParameterSource& in_source)
{
    FakePush input{in_parameterSet, in_source.GetParameterNumber(), std::string(), false, false};
    // Returned before the value is asked for anything more, so a pushed value is recorded as
    // neither NULL nor default, with no bytes.
    if (in_source.IsPushedValue())
    {
        return input;
    }
    input.m_isNull = in_source.IsNull();
    input.m_isDefault = in_source.IsInputDefaultValue();
    input.m_encoding = in_source.GetEncoding();
    std::uint32_t length = 0;
    // The data is asked for only when there is a value. Otherwise the pointer stays null and
    // m_bytes stays empty.
    const void* data = (input.m_isNull || input.m_isDefault) ? nullptr : in_source.GetInputData(length);
    if (nullptr != data)
    {
        input.m_bytes.assign(static_cast<const char*>(data), length);
    }
    return input;
}

}  // namespace

void FakeExecution::ReadInputs()
{
    FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    while ((nullptr != m_inputIter) && m_inputIter->Next())
    {
        std::vector<IParameterSource*> sources;
        m_inputIter->GetParameterSet()->GetParamSources(sources);
        for (IParameterSource* source : sources)
        {
            const FakePush input = ReadInput(m_inputIter->GetParameterSetIndex(), *source);
            {
                // The lock covers just the append to the shared configuration's list. The source
                // has already been read by then.
                const std::lock_guard<std::mutex> lock(FakeDataSourceConfig::RecordsLock());
                config.m_inputs.push_back(input);
            }
            // A pushed value goes into the configuration's record but not into m_inputs, which
            // holds only values that could be read directly.
            if (!source->IsPushedValue())
            {
                m_inputs.push_back(input);
            }
        }
    }
    // Exchanges the two lists without copying, so m_pushes now holds what was in
    // m_executionPushes. The results are emptied as well, before any command adds its own.
    m_pushes.swap(m_executionPushes);
    m_results.Clear();
}

void FakeExecution::Announce()
{
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    if (config.m_onExecute)
    {
        config.m_onExecute(m_query, m_warningListener);
    }
}

void FakeExecution::SetConfiguredStatuses()
{
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    // Without a status object the count is 0, so the loop never touches the null pointer.
    const std::uint64_t sets = (nullptr == m_statuses) ? 0 : m_statuses->GetStatusSetCount();
    for (std::uint64_t set = 0; set < sets; ++set)
    {
        // Status sets count from 1 but the configured list from 0. With two statuses configured
        // for three sets, the third set is marked successful.
        m_statuses->SetStatus(
            set + 1, (set < config.m_setStatuses.size()) ? config.m_setStatuses[set] : DSI_PARAM_SET_SUCCESS);
    }
}

std::uint64_t FakeExecution::SucceedEverySet()
{
    // Returns how many sets were marked, which is 0 when there is no status object.
    const std::uint64_t sets = (nullptr == m_statuses) ? 0 : m_statuses->GetStatusSetCount();
    for (std::uint64_t set = 1; set <= sets; ++set)
    {
        m_statuses->SetStatus(set, DSI_PARAM_SET_SUCCESS);
    }
    return sets;
}

bool FakeExecution::AddConfiguredResults()
{
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    for (std::int64_t result : config.m_results)
    {
        // A negative entry stands for a result set, any other for a row count: -1, 5 gives a
        // result set followed by a row count of 5, and 0 is a row count of zero.
        if (result < 0)
        {
            m_results.AddResult(FakeQueryExecutor::MakeResultSet());
        }
        else
        {
            m_results.AddResult(new DSISimpleRowCountResult(static_cast<std::uint64_t>(result)));
        }
    }
    // False tells the caller that nothing was configured and no result was added.
    return !config.m_results.empty();
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
