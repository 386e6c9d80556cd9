// States S8 to S10: a data-at-execution sequence between SQLParamData and SQLPutData.
#pragma once

#include "ODBC/Statement/StatementState.h"

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

// Where a data-at-execution sequence came from, and so where it returns.
enum NeedDataSource : std::int32_t
{
    NEED_DATA_FROM_EXEC_DIRECT = 0,
    NEED_DATA_FROM_EXECUTE = 1,
    NEED_DATA_FROM_EXTENDED_FETCH_CURSOR = 2,
    NEED_DATA_FROM_OPEN_CURSOR = 3,
    NEED_DATA_FROM_FETCH_CURSOR = 4
};

// Every statement function but SQLParamData, SQLPutData, SQLCancel and
// SQLGetCursorNameW is refused while the sequence is open; a failed piece or
// completion abandons the execution and leaves to where it came from.
class StatementStateNeedData : public StatementState
{
public:
    StatementStateNeedData(Statement& io_statement, NeedDataSource in_source);

    bool IsNeedDataState() const override { return true; }
    NeedDataSource GetSource() const { return m_source; }

    void SQLBindCol(std::uint16_t, std::int16_t, void*, std::int64_t, std::int64_t*) override;
    void SQLBindParameter(std::uint16_t, std::int16_t, std::int16_t, std::int16_t, std::uint64_t,
                          std::int16_t, void*, std::int64_t, std::int64_t*) override;
    NextState SQLCancel() override;
    NextState SQLCloseCursor() override;
    StateResult SQLColAttributeW(std::uint16_t, std::uint16_t, void*, std::int16_t, std::int16_t*,
                                 std::int64_t*) override;
    void SQLDescribeColW(std::uint16_t, SQLWCHAR*, std::int16_t, std::int16_t*, std::int16_t*, std::uint64_t*,
                         std::int16_t*, std::int16_t*) override;
    StateResult EndTransaction(std::int16_t, bool) override;
    StateResult SQLExecDirectW(SQLWCHAR*, std::int32_t) override;
    StateResult SQLExecute() override;
    StateResult SQLFetch() override;
    StateResult SQLFetchScroll(std::int16_t, std::int64_t) override;
    NextState SQLFreeStmt(std::uint16_t) override;
    StateResult SQLGetData(std::uint16_t, std::int16_t, void*, std::int64_t, std::int64_t*) override;
    void SQLGetStmtAttrW(std::int32_t, void*, std::int32_t, std::int32_t*) override;
    StateResult SQLMoreResults() override;
    void SQLNumParams(std::int16_t*) override;
    void SQLNumResultCols(std::int16_t*) override;
    StateResult SQLPrepareW(SQLWCHAR*, std::int32_t) override;
    void SQLRowCount(std::int64_t*) override;
    void SQLSetCursorNameW(SQLWCHAR*, std::int16_t) override;
    StateResult SQLSetPos(std::uint64_t, std::uint16_t, std::uint16_t) override;
    void SQLSetStmtAttrW(std::int32_t in_attribute, void* in_value, std::int32_t in_length) override;

protected:
    // The state named by the source for leaving without completing.
    NextState MakeNewLeaveNeedDataState();
    // The posting frame, the execution cancelled, and the way back.
    StateResult LeaveOnFailure(const char* in_className, const char* in_functionName);
    QueryExecutor& Executor();
    // One SQLPutData piece; the next state is the caller's.
    StateResult PutPiece(const char* in_className, void* in_data, std::int64_t in_lengthOrIndicator,
                         NextState in_next);

    NeedDataSource m_source;
};

class StatementState8 : public StatementStateNeedData
{
public:
    using StatementStateNeedData::StatementStateNeedData;
    StateResult SQLParamData(void** out_value) override;
};

class StatementState9 : public StatementStateNeedData
{
public:
    using StatementStateNeedData::StatementStateNeedData;
    StateResult SQLPutData(void* in_data, std::int64_t in_lengthOrIndicator) override;
};

class StatementState10 : public StatementStateNeedData
{
public:
    using StatementStateNeedData::StatementStateNeedData;
    StateResult SQLParamData(void** out_value) override;
    StateResult SQLPutData(void* in_data, std::int64_t in_lengthOrIndicator) override;

private:
    StateResult CompleteExecution();
};

}  // namespace ODBC
}  // namespace Orlek
