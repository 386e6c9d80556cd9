#pragma once

#include "DSI/DSITypes.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace Support
{
class IWarningListener;
}

namespace DSI
{

class IBulkParameterProcessor;
class IColumns;
class IParameterManager;
class IParameterModifier;
class IParameterSetIter;
class IParameterSetStatusSet;
class IParameterSource;
class IResult;
class IResults;

// Runs one prepared query and owns its results.
class IQueryExecutor
{
public:
    // What the ODBC layer learns about the results after an execution.
    enum Result : std::int32_t
    {
        RESULT_RESULTS = 0,
        RESULT_MORE_RESULTS = 1,
        RESULT_NO_RESULTS = 2
    };

    // The results of an execution handed out one at a time.
    class Results
    {
    public:
        virtual ~Results() {}

        virtual bool GetResultsCount(std::uint64_t& out_count) = 0;
        virtual bool GetSourceParameterSet(std::uint64_t& out_parameterSet) const = 0;
        // Null when there is no further result.
        virtual IResult* Next(Support::IWarningListener& in_warningListener, IParameterSetIter& in_inputIter,
                              IParameterSetStatusSet& io_statusSet) = 0;
    };

    virtual ~IQueryExecutor() {}

    virtual void CancelExecute() = 0;
    virtual void ClearCancel() = 0;
    virtual IColumns* GetPrepareMetadata();
    virtual void PopulateParameters(IParameterManager* in_parameterManager) = 0;
    virtual void UpdateParameters(IParameterModifier& io_modifier);
    virtual void PushParamData(std::uint64_t in_parameterSet, IParameterSource* in_source) = 0;
    virtual void FinalizePushedParamData() = 0;
    virtual void Execute(Support::IWarningListener* in_warningListener, IParameterSetIter* in_inputIter,
                         IParameterSetIter* in_outputIter, IParameterSetStatusSet* io_statusSet) = 0;
    // Lent; the executor owns them.
    virtual IResults* GetResults() = 0;
    // The caller owns the returned object.
    virtual Results* GetResults(Result& out_result);
    virtual std::uint16_t GetNumParams() = 0;
    virtual PushedParamMode GetPushedParamMode();
    virtual void GetNextPushedParamRequested(std::uint64_t& out_parameterSet, std::uint16_t& out_parameter);
    virtual void Reset();
    virtual bool IsBulkExecuteSupported(std::uint64_t in_parameterSetCount,
                                        std::vector<IBulkParameterProcessor*>& in_processors) = 0;
    virtual void ExecuteBulk(Support::IWarningListener& in_warningListener,
                             std::vector<IBulkParameterProcessor*>& in_processors,
                             IParameterSetIter& in_inputIter, IParameterSetStatusSet& io_statusSet) = 0;
};

}  // namespace DSI
}  // namespace Orlek
