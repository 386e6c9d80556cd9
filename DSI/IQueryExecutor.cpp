/*
 * Default behaviour for executors that expose their outcome as one list of results.
 * GetPrepareMetadata and GetResults(Result&) both build on the subclass's GetResults() and cope
 * with a null list. The wrapper keeps no position of its own but moves the lent list, so after
 * iteration GetPrepareMetadata sees whichever result is then current.
 */
#include "DSI/IQueryExecutor.h"

#include "DSI/IResult.h"
#include "Support/ComponentId.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

namespace
{

// The default results wrapper: the first Next gives the current result
// without moving, later ones advance the list first.
class DefaultResults : public IQueryExecutor::Results
{
public:
    // The list may be null, and is borrowed: it must outlive this wrapper, which does not delete
    // it.
    explicit DefaultResults(IResults* in_results) : m_results(in_results), m_started(false) {}

    bool GetResultsCount(std::uint64_t& out_count) override
    {
        if (nullptr == m_results)
        {
            // out_count is left untouched here, so callers must check the return value first.
            return false;
        }
        out_count = m_results->GetResultsCount();
        return true;
    }

    bool GetSourceParameterSet(std::uint64_t& out_parameterSet) const override
    {
        return (nullptr != m_results) && m_results->GetSourceParameterSet(out_parameterSet);
    }

    IResult* Next(Support::IWarningListener&, IParameterSetIter&, IParameterSetStatusSet&) override
    {
        if (nullptr == m_results)
        {
            return nullptr;
        }
        // The list already stands on its first result, so advancing on the first call would skip
        // it. With two results, the first call returns one, the second advances to two, and the
        // third fails to advance and returns null.
        if (m_started && !m_results->Next())
        {
            return nullptr;
        }
        m_started = true;
        return m_results->GetCurrentResult();
    }

private:
    IResults* m_results;
    bool m_started;
};

}  // namespace

IColumns* IQueryExecutor::GetPrepareMetadata()
{
    IResults* results = GetResults();
    if (nullptr == results)
    {
        ORLEK_TRACE(1, "GetResults() returned NULL!");
        return nullptr;
    }
    IResult* result = results->GetCurrentResult();
    if (nullptr == result)
    {
        ORLEK_TRACE(1, "GetResults()->GetCurrentResult() returned NULL!");
        return nullptr;
    }
    // Other kinds of result, such as a row count, have no columns to describe, so they give null
    // just as a missing result does.
    return (RESULT_SET == result->GetResultType()) ? result->GetSelectColumns() : nullptr;
}

void IQueryExecutor::UpdateParameters(IParameterModifier&) {}

IQueryExecutor::Results* IQueryExecutor::GetResults(Result& out_result)
{
    // Reported even when the list is null; the caller then learns that there is nothing from the
    // first Next.
    out_result = RESULT_RESULTS;
    return new DefaultResults(GetResults());
}

PushedParamMode IQueryExecutor::GetPushedParamMode()
{
    return PUSHED_PARAM_MODE_NONE;
}

// Throws because the default mode pushes no parameters; an executor that returns another mode from
// GetPushedParamMode must override this too.
void IQueryExecutor::GetNextPushedParamRequested(std::uint64_t&, std::uint16_t&)
{
    ORLEK_THROW(Support::InvalidOperationException(
        Support::DIAG_GENERAL_ERROR, Support::DSI_ERROR, Support::SupportError(Support::SI_ERR_INVALID_OPR),
        Support::MakeSourcePositionParams("GetNextPushedParamRequested", __FILE__, __LINE__)));
}

void IQueryExecutor::Reset() {}

}  // namespace DSI
}  // namespace Orlek
