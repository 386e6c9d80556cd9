// Runs one prepared or directly executed query through the data source and walks its results.
#pragma once

#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/ExecutedSQLInfo.h"
#include "DSI/IQueryExecutor.h"
#include "ODBC/QueryManager/NeedDataCharacterBudget.h"
#include "ODBC/QueryManager/OutputParamSetIter.h"
#include "ODBC/QueryManager/ParamSetIters.h"
#include "ODBC/QueryManager/ParameterSetStatusSet.h"
#include "Support/AutoPtr.h"
#include "Support/IWStreamConverter.h"

#include <sql.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Orlek
{
namespace ODBC
{

class PushParamSource;
class Statement;

// Checks the parameter descriptors, builds the status set, runs the data
// source's execution, decides whether an array execution failed and hides
// leading row counts of zero rows: while it holds such results it stands
// for them itself, as a row-count result of 0.
class QueryExecutor : private DSI::DSISimpleRowCountResult
{
public:
    // Takes ownership of the data source's executor, also when it throws.
    static QueryExecutor* CreateQueryExecutor(DSI::IQueryExecutor* in_dsiExecutor, Statement& io_statement);
    ~QueryExecutor() override;

    DSI::IQueryExecutor& GetDSIQueryExecutor() { return *m_dsiQueryExecutor; }
    void Reset();
    // 07002 unless the APD and IPD hold records 1 to the parameter count.
    void CheckExecuteErrors();
    std::uint16_t GetNumParams();
    // SQL_NEED_DATA, or what CompleteExecution returns.
    virtual SQLRETURN Execute() = 0;
    // SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA or SQL_ERROR.
    virtual SQLRETURN CompleteExecution() = 0;
    virtual void CancelExecute(bool in_isCallInProgress) = 0;
    // The application's data pointer of the current or next value sent at
    // execution time; null with the flag false when none is left.
    void* GetNextNeedDataPtr(bool& out_hasValue);
    // Converts one SQLPutData piece and pushes what fills a chunk.
    void PutData(void* in_data, std::int64_t in_lengthOrIndicator);
    DSI::IResult* GetCurrentResult();
    bool MoveToNextResult();
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override { return m_executedSQLInfo; }

protected:
    QueryExecutor(Statement& io_statement, DSI::IQueryExecutor* in_dsiExecutor);

    void CheckForIllegalConversion(std::uint16_t in_numParams);
    SQLRETURN DoCompleteExecution(std::unique_ptr<ParameterSetStatusSet> in_statuses);
    void WriteParamsProcessed(std::uint64_t in_count);
    bool CheckExecutionFailed(ParameterSetStatusSet& in_statuses);
    bool IsOdbc2Application();
    // The classic kind withdraws a pending cancel at every reset; the streaming kind does not.
    virtual bool UseClearCancel() const { return true; }
    void MarkPushed(std::uint64_t in_dsiRow, std::uint16_t in_parameter)
    {
        m_pushedParamValues.insert(std::make_pair(in_dsiRow, in_parameter));
    }
    ParameterSetStatusSet* GetStatuses() { return m_parameterSetStatuses.get(); }
    bool FindNextNeedDataParam();
    virtual bool LocateNextNeedDataParam(std::uint16_t& io_parameter, std::uint64_t& io_row,
                                         std::uint64_t& io_dsiRow) = 0;
    const std::set<std::pair<std::uint64_t, std::uint16_t>>& GetPushedParamValues() const
    {
        return m_pushedParamValues;
    }
    // Runs the data source's execution with the status set as the diagnostics'
    // mapper; a refused default value becomes 07S01.
    void ExecuteOnDataSource(DSI::IParameterSetIter* in_inputs, DSI::IParameterSetIter* in_outputs,
                             ParameterSetStatusSet& io_statuses);
    // Kept by the executor: the data source may write outputs while results are read.
    OutputParamSetIter* MakeOutputIter(ParameterSetStatusSet& in_statuses, std::uint16_t in_numParams);

    Statement& m_statement;
    Support::AutoPtr<DSI::IQueryExecutor> m_dsiQueryExecutor;
    std::uint32_t m_paramSetFailureBehaviour;

private:
    enum ResultState
    {
        NOT_EXECUTED = 0,
        IRESULTS_EXHAUSTED = 1,
        HAS_CURRENT_RESULT = 2
    };

    void AdvanceResults();
    DSI::IResult* NextDeferredResult();
    void SetNeedDataValueInfo(std::uint64_t in_row, std::uint64_t in_dsiRow, std::uint16_t in_parameter);
    void CheckPutDataErrors(void* in_data, std::int64_t in_lengthOrIndicator);
    void PutText(void* in_data, std::int64_t in_lengthOrIndicator);
    void PutWholeValue(void* in_data, std::int64_t in_lengthOrIndicator);
    void ConvertPushedValue(void* in_data, std::int64_t in_lengthOrIndicator, PushParamSource& io_source);
    void AdjustBytesLeft(std::int16_t in_sqlType, std::uint32_t in_length);
    void SetPushTarget();
    void PushChunk(std::uint32_t in_length);
    // Pushes one piece of the current value; a refused default value becomes 07S01.
    void PushToDataSource(PushParamSource& in_source);
    void FlushWStreamData();

    std::set<std::pair<std::uint64_t, std::uint16_t>> m_pushedParamValues;
    bool m_hasNeedDataValue;
    bool m_isNullOrDefaultPushed;
    bool m_canConcatenate;
    std::uint64_t m_needDataParamSet;
    std::uint64_t m_needDataNonIgnoredParamSet;
    std::uint16_t m_needDataParam;
    Support::AutoPtr<Support::IWStreamConverter> m_wStreamConverter;
    Support::AutoPtr<DSI::IQueryExecutor::Results> m_results;
    std::unique_ptr<OutputParamSetIter> m_outputIter;
    std::unique_ptr<ParameterSetStatusSet> m_parameterSetStatuses;
    bool m_hasDeferredParamsProcessed;
    // The texts and codes of the cached zero-row results, the first one last.
    std::vector<DSI::ExecutedSQLInfo> m_cachedRowCountResults;
    DSI::ExecutedSQLInfo m_executedSQLInfo;
    ResultState m_resultState;
    DSI::IResult* m_currentResult;
    std::int32_t m_maxPushChunkSize;
    std::vector<std::uint8_t> m_pushBuffer;
    std::int64_t m_needDataBytesLeft;
    // Text into a wide column of a given size: the characters it may still take.
    std::unique_ptr<NeedDataCharacterBudget> m_needDataCharacters;
    bool m_isPushBufferSent;
    std::uint8_t m_needDataTargetCodeUnitSize;
    bool m_hasPutData;
    bool m_needDataPtrReturned;
};

// Every value is in place before the data source executes all parameter sets at once.
class ClassicQueryExecutor : public QueryExecutor
{
public:
    ClassicQueryExecutor(Statement& io_statement, DSI::IQueryExecutor* in_dsiExecutor)
        : QueryExecutor(io_statement, in_dsiExecutor)
    {
    }

    SQLRETURN Execute() override;
    SQLRETURN CompleteExecution() override;
    void CancelExecute(bool in_isCallInProgress) override;

protected:
    bool LocateNextNeedDataParam(std::uint16_t& io_parameter, std::uint64_t& io_row,
                                 std::uint64_t& io_dsiRow) override;
};

// The data source starts executing first and asks for the values sent at
// execution time one by one while it runs.
class StreamingQueryExecutor : public QueryExecutor
{
public:
    StreamingQueryExecutor(Statement& io_statement, DSI::IQueryExecutor* in_dsiExecutor);
    ~StreamingQueryExecutor() override;

    SQLRETURN Execute() override;
    SQLRETURN CompleteExecution() override;
    void CancelExecute(bool in_isCallInProgress) override;

protected:
    bool LocateNextNeedDataParam(std::uint16_t& io_parameter, std::uint64_t& io_row,
                                 std::uint64_t& io_dsiRow) override;
    bool UseClearCancel() const override { return false; }

private:
    void PlanPushedValues(std::uint16_t in_numParams);
    void StopExecution();
    [[noreturn]] void ThrowInvalidRequest(const char* in_trace);

    std::unique_ptr<ParameterSetStatusSet> m_streamStatuses;
    std::unique_ptr<InputParamSetIter> m_streamInputIter;
    std::vector<std::uint64_t> m_paramSetMap;
    std::vector<std::deque<std::uint64_t>> m_pendingPushSets;
    bool m_isExecuting;
};

}  // namespace ODBC
}  // namespace Orlek
