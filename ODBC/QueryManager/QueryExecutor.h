// Runs one prepared or directly executed query through the data source and walks its results.
#pragma once

#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/ExecutedSQLInfo.h"
#include "DSI/IQueryExecutor.h"
#include "ODBC/QueryManager/ParamSetIters.h"
#include "ODBC/QueryManager/ParameterSetStatusSet.h"
#include "Support/AutoPtr.h"

#include <sql.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Orlek
{
namespace ODBC
{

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
    // Kept by the executor: the data source may write outputs while results are read.
    ParamSetIter* MakeOutputIter(ParameterSetStatusSet& in_statuses, std::uint16_t in_numParams);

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

    Support::AutoPtr<DSI::IQueryExecutor::Results> m_results;
    std::unique_ptr<ParamSetIter> m_outputIter;
    std::unique_ptr<ParameterSetStatusSet> m_parameterSetStatuses;
    bool m_hasDeferredParamsProcessed;
    // The texts and codes of the cached zero-row results, the first one last.
    std::vector<DSI::ExecutedSQLInfo> m_cachedRowCountResults;
    DSI::ExecutedSQLInfo m_executedSQLInfo;
    ResultState m_resultState;
    DSI::IResult* m_currentResult;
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
};

}  // namespace ODBC
}  // namespace Orlek
