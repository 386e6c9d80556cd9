// States S2 and S3 (prepared, without and with result columns) and S4 (executed, no cursor).
#pragma once

#include "ODBC/Statement/StatementState.h"

namespace Orlek
{
namespace ODBC
{

// Entering it marks the statement as prepared by SQLPrepare.
class StatementStatePrepared : public StatementState
{
public:
    // Splits the life of a statement after preparation into two families. StatementStatePrepared
    // holds the behaviour S2 and S3 share and asks HasResultColumns where they differ;
    // StatementStateExecuted covers S4, where execution left no cursor. A successful SQLExecute
    // leads from the first family to the second or to a cursor state, and closing leads back to S2
    // when the statement was prepared by SQLPrepare. Methods that return StateResult or NextState
    // name the state to enter next, while those returning void cannot change it except by
    // throwing.
    explicit StatementStatePrepared(Statement& io_statement);

    StateResult SQLColAttributeW(std::uint16_t in_column, std::uint16_t in_field, void* out_text,
                                 std::int16_t in_bufferLength, std::int16_t* out_length,
                                 std::int64_t* out_number) override;
    void SQLDescribeParam(std::uint16_t in_parameter, std::int16_t* out_dataType, std::uint64_t* out_size,
                          std::int16_t* out_decimalDigits, std::int16_t* out_nullable) override;
    StateResult EndTransaction(std::int16_t in_completionType, bool in_isCursorClosing) override;
    StateResult SQLExecDirectW(SQLWCHAR* in_text, std::int32_t in_length) override;
    StateResult SQLExecute() override;
    StateResult ExecuteCatalogFunction(CatalogFunctionId in_id,
                                       const std::vector<Support::Variant>& in_arguments) override;
    // From here to SQLGetData the overrides exist only to refuse, as there is no result to read
    // before execution.
    StateResult SQLFetch() override;
    StateResult SQLFetchScroll(std::int16_t in_orientation, std::int64_t in_offset) override;
    StateResult SQLGetData(std::uint16_t in_column, std::int16_t in_cType, void* out_value,
                           std::int64_t in_bufferLength, std::int64_t* out_lengthOrIndicator) override;
    StateResult SQLMoreResults() override;
    StateResult SQLPrepareW(SQLWCHAR* in_text, std::int32_t in_length) override;
    void SQLRowCount(std::int64_t* out_rowCount) override;
    StateResult SQLSetPos(std::uint64_t in_row, std::uint16_t in_operation,
                          std::uint16_t in_lockType) override;
    void SQLSetStmtAttrW(std::int32_t in_attribute, void* in_value, std::int32_t in_length) override;

protected:
    // Consulted for column attributes and for the state after a successful SQLExecute. It must be
    // fixed per class, since it stands for what the prepare found.
    virtual bool HasResultColumns() const = 0;
};

// Prepared without result columns: describing a column is an error, and a plain successful
// execution leads to S4 with no cursor.
class StatementState2 : public StatementStatePrepared
{
public:
    using StatementStatePrepared::StatementStatePrepared;

    void SQLDescribeColW(std::uint16_t in_column, SQLWCHAR* out_name, std::int16_t in_bufferLength,
                         std::int16_t* out_nameLength, std::int16_t* out_dataType,
                         std::uint64_t* out_columnSize, std::int16_t* out_decimalDigits,
                         std::int16_t* out_nullable) override;

protected:
    bool HasResultColumns() const override { return false; }
};

// Prepared with result columns. It leaves SQLDescribeColW to the inherited handling, which S2 has
// to override with a refusal.
class StatementState3 : public StatementStatePrepared
{
public:
    using StatementStatePrepared::StatementStatePrepared;

protected:
    bool HasResultColumns() const override { return true; }
};

// Does not set the prepared flag, unlike StatementStatePrepared, because a direct execution can
// end here too. Code that needs a prepared statement has to check the flag first.
class StatementStateExecuted : public StatementState
{
public:
    using StatementState::StatementState;

    StateResult SQLColAttributeW(std::uint16_t in_column, std::uint16_t in_field, void* out_text,
                                 std::int16_t in_bufferLength, std::int16_t* out_length,
                                 std::int64_t* out_number) override;
    void SQLDescribeColW(std::uint16_t in_column, SQLWCHAR* out_name, std::int16_t in_bufferLength,
                         std::int16_t* out_nameLength, std::int16_t* out_dataType,
                         std::uint64_t* out_columnSize, std::int16_t* out_decimalDigits,
                         std::int16_t* out_nullable) override;
    StateResult EndTransaction(std::int16_t in_completionType, bool in_isCursorClosing) override;
    StateResult SQLExecDirectW(SQLWCHAR* in_text, std::int32_t in_length) override;
    StateResult SQLExecute() override;
    StateResult ExecuteCatalogFunction(CatalogFunctionId in_id,
                                       const std::vector<Support::Variant>& in_arguments) override;
    StateResult SQLExtendedFetch(std::uint16_t in_orientation, std::int64_t in_offset,
                                 std::uint64_t* out_rowCount, std::uint16_t* out_rowStatus) override;
    StateResult SQLFetch() override;
    StateResult SQLFetchScroll(std::int16_t in_orientation, std::int64_t in_offset) override;
    // Overridden only in this family: closing here has results to give up and a state to leave,
    // while the prepared states keep the inherited version.
    NextState SQLFreeStmt(std::uint16_t in_option) override;
    StateResult SQLGetData(std::uint16_t in_column, std::int16_t in_cType, void* out_value,
                           std::int64_t in_bufferLength, std::int64_t* out_lengthOrIndicator) override;
    StateResult SQLMoreResults() override;
    StateResult SQLPrepareW(SQLWCHAR* in_text, std::int32_t in_length) override;
    // Refused after execution, whereas the prepared states do not override it.
    void SQLSetCursorNameW(SQLWCHAR* in_name, std::int16_t in_length) override;
    StateResult SQLSetPos(std::uint64_t in_row, std::uint16_t in_operation,
                          std::uint16_t in_lockType) override;
    void SQLSetStmtAttrW(std::int32_t in_attribute, void* in_value, std::int32_t in_length) override;
};

// Adds nothing of its own; it is the concrete type created wherever an execution ends without a
// cursor.
class StatementState4 : public StatementStateExecuted
{
public:
    using StatementStateExecuted::StatementStateExecuted;
};

}  // namespace ODBC
}  // namespace Orlek
