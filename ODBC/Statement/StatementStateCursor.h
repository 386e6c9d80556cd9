// States S5 (cursor opened), S6 (positioned by SQLFetch or SQLFetchScroll) and S7 (positioned by
// SQLExtendedFetch).
#pragma once

#include "ODBC/Statement/StatementState.h"

namespace Orlek
{
namespace ODBC
{

class StatementStateCursor : public StatementState
{
public:
    using StatementState::StatementState;

    bool HasCursor() const override { return true; }

    NextState SQLCancel() override;
    NextState SQLCloseCursor() override;
    StateResult SQLColAttributeW(std::uint16_t in_column, std::uint16_t in_field, void* out_text,
                                 std::int16_t in_bufferLength, std::int16_t* out_length,
                                 std::int64_t* out_number) override;
    StateResult EndTransaction(std::int16_t in_completionType, bool in_isCursorClosing) override;
    StateResult SQLExecDirectW(SQLWCHAR* in_text, std::int32_t in_length) override;
    StateResult SQLExecute() override;
    StateResult ExecuteCatalogFunction(CatalogFunctionId in_id,
                                       const std::vector<Support::Variant>& in_arguments) override;
    StateResult SQLExtendedFetch(std::uint16_t in_orientation, std::int64_t in_offset,
                                 std::uint64_t* out_rowCount, std::uint16_t* out_rowStatus) override;
    StateResult SQLFetch() override;
    StateResult SQLFetchScroll(std::int16_t in_orientation, std::int64_t in_offset) override;
    NextState SQLFreeStmt(std::uint16_t in_option) override;
    StateResult SQLGetData(std::uint16_t in_column, std::int16_t in_cType, void* out_value,
                           std::int64_t in_bufferLength, std::int64_t* out_lengthOrIndicator) override;
    void SQLGetStmtAttrW(std::int32_t in_attribute, void* out_value, std::int32_t in_bufferLength,
                         std::int32_t* out_length) override;
    StateResult SQLMoreResults() override;
    StateResult SQLPrepareW(SQLWCHAR* in_text, std::int32_t in_length) override;
    void SQLSetCursorNameW(SQLWCHAR* in_name, std::int16_t in_length) override;
    StateResult SQLSetPos(std::uint64_t in_row, std::uint16_t in_operation,
                          std::uint16_t in_lockType) override;
    void SQLSetStmtAttrW(std::int32_t in_attribute, void* in_value, std::int32_t in_length) override;

protected:
    // S6 and S7: a fetch of the same style stays.
    virtual bool IsPositioned() const { return true; }
    // S3 for a statement prepared by SQLPrepare, else S1 (which drops the query manager).
    NextState CloseCursorState();
    // SQLFetch and SQLFetchScroll: the rowset the ARD and IRD describe.
    SQLRETURN DoFetchScroll(std::int16_t in_orientation, std::int64_t in_offset);
    // SQLExtendedFetch: the rowset size of SQL_ROWSET_SIZE and the application's own arrays.
    SQLRETURN DoExtendedFetch(std::uint16_t in_orientation, std::int64_t in_offset,
                              std::uint64_t* out_rowCount, std::uint16_t* out_rowStatus);
    StateResult ReadData(std::uint16_t in_column, std::int16_t in_cType, void* out_value,
                         std::int64_t in_bufferLength, std::int64_t* out_lengthOrIndicator);

private:
    // DSI connection property 175: executing, preparing and catalog functions are allowed with a cursor open.
    bool IsExecuteInCursorStateAllowed();
    // Every failure of an operation that replaces the query manager ends in S1.
    StateResult FallBackToAllocated(const char* in_functionName);
};

// Constructing it opens the cursor over the current result.
class StatementState5 : public StatementStateCursor
{
public:
    explicit StatementState5(Statement& io_statement);

protected:
    bool IsPositioned() const override { return false; }

public:
    StateResult SQLGetData(std::uint16_t in_column, std::int16_t in_cType, void* out_value,
                           std::int64_t in_bufferLength, std::int64_t* out_lengthOrIndicator) override;
    void SQLGetStmtAttrW(std::int32_t in_attribute, void* out_value, std::int32_t in_bufferLength,
                         std::int32_t* out_length) override;
    StateResult SQLSetPos(std::uint64_t in_row, std::uint16_t in_operation,
                          std::uint16_t in_lockType) override;
};

class StatementState6 : public StatementStateCursor
{
public:
    using StatementStateCursor::StatementStateCursor;

    StateResult SQLExtendedFetch(std::uint16_t in_orientation, std::int64_t in_offset,
                                 std::uint64_t* out_rowCount, std::uint16_t* out_rowStatus) override;
};

class StatementState7 : public StatementStateCursor
{
public:
    using StatementStateCursor::StatementStateCursor;

    StateResult SQLFetch() override;
    StateResult SQLFetchScroll(std::int16_t in_orientation, std::int64_t in_offset) override;
};

}  // namespace ODBC
}  // namespace Orlek
