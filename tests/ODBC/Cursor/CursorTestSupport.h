// What the cursor tests share: a statement, a scripted result over it, and a forward-only cursor on both.
#pragma once

#include "../Statement/StatementTestSupport.h"
#include "ODBC/Cursor/ForwardOnlyCursor.h"
#include "fakes/DSI/FakeTypedResultSet.h"

#include <memory>
#include <string>
#include <vector>

namespace OdbcTest
{

class CursorTest : public StatementTest
{
protected:
    using Cell = Orlek::DSI::Fake::FakeCell;
    using Rows = std::vector<std::vector<Cell>>;

    void TearDown() override;

    // The result over the given columns and rows, and a cursor on it; in_isOrdered: SQLGetData only
    // in ascending column order, and not on a bound column.
    Orlek::DSI::Fake::FakeTypedResultSet& Open(const std::vector<ColumnShape>& in_columns, const Rows& in_rows,
                                               bool in_isOrdered = false);
    Orlek::ODBC::ForwardOnlyCursor& Cur() { return *m_cursor; }
    Orlek::ODBC::AppDescriptor& Ard() { return *Stmt().GetARD(); }
    Orlek::ODBC::DiagManager& Diag() { return Stmt().GetDiagManager(); }
    void Bind(std::uint16_t in_column, std::int16_t in_cType, void* in_buffer, std::int64_t in_length,
              std::int64_t* in_indicator);
    std::int16_t Fetch(std::uint64_t in_rowsetSize, std::uint16_t* out_statuses = nullptr,
                       std::uint64_t* out_fetched = nullptr);
    // SQLGetData as the statement runs it: SQL_NO_DATA for NoDataException,
    // SQL_ERROR with the exception posted, else SQL_SUCCESS or, with a
    // warning posted, SQL_SUCCESS_WITH_INFO. Diagnostics are cleared first.
    SQLRETURN GetData(std::uint16_t in_column, std::int16_t in_cType, void* out_value, std::int64_t in_length,
                      std::int64_t* out_indicator);
    std::int32_t RecordCount() { return Diag().GetRecordCount(); }
    std::string StateOf(SQLSMALLINT in_record);
    SQLLEN RowOf(SQLSMALLINT in_record);

    std::unique_ptr<Orlek::DSI::Fake::FakeTypedResultSet> m_result;
    std::unique_ptr<Orlek::ODBC::ForwardOnlyCursor> m_cursor;
};

}  // namespace OdbcTest
