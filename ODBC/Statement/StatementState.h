// The root of the statement state machine: one operation per statement function and the shared algorithms.
#pragma once

#include "DSI/DSIDriverPropertyKey.h"
#include "ODBC/CatalogFunctions/CatalogFunctionId.h"
#include "Support/Variant.h"

#include <sql.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Orlek
{
namespace ODBC
{

class QueryExecutor;
class QueryManager;
class Statement;
class StatementState;

// None means the statement stays in its state; ownership passes to the caller.
typedef std::unique_ptr<StatementState> NextState;

struct StateResult
{
    NextState m_next;
    SQLRETURN m_result;
};

// States refuse by throwing and report warnings on the statement's
// diagnostics; an operation creates its next state after its own work.
class StatementState
{
public:
    explicit StatementState(Statement& io_statement) : m_statement(io_statement) {}
    virtual ~StatementState() {}

    StatementState(const StatementState&) = delete;
    StatementState& operator=(const StatementState&) = delete;

    virtual bool IsNeedDataState() const { return false; }
    virtual bool HasCursor() const { return false; }

    virtual void SQLBindCol(std::uint16_t in_column, std::int16_t in_cType, void* in_target,
                            std::int64_t in_bufferLength, std::int64_t* in_lengthOrIndicator);
    virtual void SQLBindParameter(std::uint16_t in_parameter, std::int16_t in_inputOutputType,
                                  std::int16_t in_cType, std::int16_t in_sqlType, std::uint64_t in_columnSize,
                                  std::int16_t in_decimalDigits, void* in_value, std::int64_t in_bufferLength,
                                  std::int64_t* in_lengthOrIndicator);
    virtual NextState SQLCancel();
    virtual NextState SQLCloseCursor();
    virtual StateResult SQLColAttributeW(std::uint16_t in_column, std::uint16_t in_field, void* out_text,
                                         std::int16_t in_bufferLength, std::int16_t* out_length,
                                         std::int64_t* out_number) = 0;
    virtual void SQLDescribeColW(std::uint16_t in_column, SQLWCHAR* out_name, std::int16_t in_bufferLength,
                                 std::int16_t* out_nameLength, std::int16_t* out_dataType,
                                 std::uint64_t* out_columnSize, std::int16_t* out_decimalDigits,
                                 std::int16_t* out_nullable);
    virtual void SQLDescribeParam(std::uint16_t in_parameter, std::int16_t* out_dataType,
                                  std::uint64_t* out_size, std::int16_t* out_decimalDigits,
                                  std::int16_t* out_nullable);
    virtual StateResult EndTransaction(std::int16_t in_completionType, bool in_isCursorClosing) = 0;
    virtual StateResult SQLExecDirectW(SQLWCHAR* in_text, std::int32_t in_length) = 0;
    virtual StateResult SQLExecute() = 0;
    // The root refuses with HY010: the states that may run one say how.
    virtual StateResult ExecuteCatalogFunction(CatalogFunctionId in_id,
                                               const std::vector<Support::Variant>& in_arguments);
    virtual StateResult SQLExtendedFetch(std::uint16_t in_orientation, std::int64_t in_offset,
                                         std::uint64_t* out_rowCount, std::uint16_t* out_rowStatus);
    virtual StateResult SQLFetch() = 0;
    virtual StateResult SQLFetchScroll(std::int16_t in_orientation, std::int64_t in_offset) = 0;
    virtual NextState SQLFreeStmt(std::uint16_t in_option);
    virtual void SQLGetCursorNameW(SQLWCHAR* out_name, std::int16_t in_bufferLength,
                                   std::int16_t* out_length);
    virtual StateResult SQLGetData(std::uint16_t in_column, std::int16_t in_cType, void* out_value,
                                   std::int64_t in_bufferLength, std::int64_t* out_lengthOrIndicator) = 0;
    virtual void SQLGetStmtAttrW(std::int32_t in_attribute, void* out_value, std::int32_t in_bufferLength,
                                 std::int32_t* out_length);
    virtual StateResult SQLMoreResults() = 0;
    virtual void SQLNumParams(std::int16_t* out_count);
    virtual void SQLNumResultCols(std::int16_t* out_count);
    virtual StateResult SQLParamData(void** out_value);
    virtual StateResult SQLPrepareW(SQLWCHAR* in_text, std::int32_t in_length);
    virtual StateResult SQLPutData(void* in_data, std::int64_t in_lengthOrIndicator);
    virtual void SQLRowCount(std::int64_t* out_rowCount);
    virtual void SQLSetCursorNameW(SQLWCHAR* in_name, std::int16_t in_length);
    virtual StateResult SQLSetPos(std::uint64_t in_row, std::uint16_t in_operation,
                                  std::uint16_t in_lockType) = 0;
    virtual void SQLSetStmtAttrW(std::int32_t in_attribute, void* in_value, std::int32_t in_length);

protected:
    // A new SQL query manager over the data engine's executor, the IPD and
    // (for SQLPrepare) the IRD described; std::bad_alloc becomes HY000.
    std::unique_ptr<QueryManager> InternalPrepare(SQLWCHAR* in_text, std::int32_t in_length,
                                                  bool in_isDirectExecution);
    // Installs its query manager; it is dropped again when the execution fails.
    SQLRETURN DoExecDirect(SQLWCHAR* in_text, std::int32_t in_length);
    SQLRETURN InternalExecute(QueryManager* in_queryMgr);
    SQLRETURN DoExecute();
    // Checks the arguments, then installs a catalog query manager over the data engine's result.
    void DoExecuteCatalogFunction(CatalogFunctionId in_id, const std::vector<Support::Variant>& in_arguments);
    // A catalog function from S2 to S4: every failure is posted and ends in S1.
    StateResult CatalogFunctionReplacingManager(const char* in_className, CatalogFunctionId in_id,
                                                const std::vector<Support::Variant>& in_arguments);
    // S3 when the prepared statement has result columns, else S2.
    NextState MakePreparedState();
    // S8 for SQL_NEED_DATA, the cursor for a result set, else S4.
    NextState MakeExecutionOutcomeState(SQLRETURN in_result, std::int32_t in_needDataSource);
    NextState MakeCursorState(std::int32_t in_position);
    // The data source's cursor behaviour for a commit or rollback; HY000 for any other completion type.
    std::uint64_t GetCursorBehaviour(std::int16_t in_completionType);
    // Bit 0 of the driver property: the next state follows the result, not the prepare-time shape.
    bool IsExecuteStateByResultType();
    // The shared prepare step, then S2 or S3; a transaction that failed to begin stays.
    StateResult PrepareAndChooseState(SQLWCHAR* in_text, std::int32_t in_length);
    // As PrepareAndChooseState, but a failure is posted and falls back to S1.
    StateResult PrepareOrFallBack(const char* in_className, SQLWCHAR* in_text, std::int32_t in_length);
    // A direct execution from S2 to S4: every failure is posted and ends in S1.
    StateResult ExecDirectReplacingManager(const char* in_className, SQLWCHAR* in_text, std::int32_t in_length);
    // SQLMoreResults of S4 and the cursor states.
    StateResult MoveToNextResult(bool in_isFromCursor);
    std::uint64_t GetDriverProperty(DSI::DSIDriverPropertyKey in_key);
    void PopulateResultColumns(QueryManager& io_queryManager, SQLRETURN in_result);
    StateResult DoColAttributeAllFields(std::uint16_t in_column, std::uint16_t in_field, void* out_text,
                                        std::int16_t in_bufferLength, std::int16_t* out_length,
                                        std::int64_t* out_number);
    StateResult DoColAttributeOnlyCount(std::uint16_t in_field, std::int16_t* out_length,
                                        std::int64_t* out_number);
    // The entrance of an operation that the statement's entries call: logged
    // as the entry's own reading of the level says.
    void Enter(const char* in_className, const char* in_functionName) const;
    // The entrance of SQLCancel, which runs outside the entries and reads the level itself.
    void EnterCancel(const char* in_className) const;

    [[noreturn]] static void ThrowSequenceError();
    [[noreturn]] static void ThrowAttrCantBeSetNow();

private:
    void DescribePreparedStatement(QueryManager& io_queryManager, bool in_isDirectExecution);

protected:
    [[noreturn]] static void ThrowInvalidCursorState();

    Statement& m_statement;
};

}  // namespace ODBC
}  // namespace Orlek
