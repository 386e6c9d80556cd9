// State S1: an allocated statement with nothing prepared or executed.
#pragma once

#include "ODBC/Statement/StatementState.h"

namespace Orlek
{
namespace ODBC
{

// Entering it forgets any prepared statement.
class StatementStateAllocated : public StatementState
{
public:
    // Construction takes effect on the statement at once: its query manager is dropped here and
    // not when the state is later installed. Create one only when the old query may go.
    explicit StatementStateAllocated(Statement& io_statement);

    StateResult SQLColAttributeW(std::uint16_t in_column, std::uint16_t in_field, void* out_text,
                                 std::int16_t in_bufferLength, std::int16_t* out_length,
                                 std::int64_t* out_number) override;
    void SQLDescribeColW(std::uint16_t in_column, SQLWCHAR* out_name, std::int16_t in_bufferLength,
                         std::int16_t* out_nameLength, std::int16_t* out_dataType,
                         std::uint64_t* out_columnSize, std::int16_t* out_decimalDigits,
                         std::int16_t* out_nullable) override;
    StateResult EndTransaction(std::int16_t in_completionType, bool in_isCursorClosing) override;
    // Both kinds of failure, a returned SQL_ERROR and an exception, leave the statement in this
    // state.
    StateResult SQLExecDirectW(SQLWCHAR* in_text, std::int32_t in_length) override;
    StateResult SQLExecute() override;
    // Lets exceptions out to its caller, unlike the prepared and executed states, which turn them
    // into an SQL_ERROR result.
    StateResult ExecuteCatalogFunction(CatalogFunctionId in_id,
                                       const std::vector<Support::Variant>& in_arguments) override;
    StateResult SQLPrepareW(SQLWCHAR* in_text, std::int32_t in_length) override;
    StateResult SQLFetch() override;
    StateResult SQLFetchScroll(std::int16_t in_orientation, std::int64_t in_offset) override;
    StateResult SQLGetData(std::uint16_t in_column, std::int16_t in_cType, void* out_value,
                           std::int64_t in_bufferLength, std::int64_t* out_lengthOrIndicator) override;
    // Refuses SQL_ATTR_ROW_NUMBER alone and passes other attributes on to the base class.
    void SQLGetStmtAttrW(std::int32_t in_attribute, void* out_value, std::int32_t in_bufferLength,
                         std::int32_t* out_length) override;
    StateResult SQLMoreResults() override;
    void SQLNumParams(std::int16_t* out_count) override;
    void SQLNumResultCols(std::int16_t* out_count) override;
    void SQLRowCount(std::int64_t* out_rowCount) override;
    StateResult SQLSetPos(std::uint64_t in_row, std::uint16_t in_operation,
                          std::uint16_t in_lockType) override;
};

// The concrete S1 type that CatalogFunctionReplacingManager creates after a failure. It adds
// nothing to the inherited constructor, so a change in S1 behaviour belongs in
// StatementStateAllocated.
class StatementState1 : public StatementStateAllocated
{
public:
    using StatementStateAllocated::StatementStateAllocated;
};

}  // namespace ODBC
}  // namespace Orlek
