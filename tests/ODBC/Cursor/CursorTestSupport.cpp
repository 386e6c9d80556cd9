// What the cursor tests share: a statement, a scripted result over it, and a forward-only cursor on both.
#include "CursorTestSupport.h"

#include "DSI/Client/DSIResultSetColumns.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"

#include <gtest/gtest.h>

namespace OdbcTest
{

// Takes things down in the reverse order of their use: the cursor points to the result, and was
// built on the statement and its diagnostics.
void CursorTest::TearDown()
{
    m_cursor.reset();
    m_result.reset();
    StatementTest::TearDown();
}

Orlek::DSI::Fake::FakeTypedResultSet& CursorTest::Open(const std::vector<ColumnShape>& in_columns, const Rows& in_rows,
                                                       bool in_isOrdered)
{
    // An earlier cursor must go before the result it points to is replaced. The reference returned
    // is good until the next Open or TearDown.
    m_cursor.reset();
    m_result.reset(new Orlek::DSI::Fake::FakeTypedResultSet(MakeColumns(in_columns), in_rows));
    m_cursor.reset(new Orlek::ODBC::ForwardOnlyCursor(Stmt(), m_result.get(), &Diag(), false, in_isOrdered));
    return *m_result;
}

// One buffer serves as both length and indicator, as with SQLBindCol. SqlBindCol takes the length
// before the buffer, the reverse of the order here.
void CursorTest::Bind(std::uint16_t in_column, std::int16_t in_cType, void* in_buffer, std::int64_t in_length,
                      std::int64_t* in_indicator)
{
    Ard().SqlBindCol(in_column, in_cType, in_length, in_buffer, in_indicator, in_indicator);
}

std::int16_t CursorTest::Fetch(std::uint64_t in_rowsetSize, std::uint16_t* out_statuses, std::uint64_t* out_fetched)
{
    // Cleared so that record counts and numbers in a test belong to this fetch alone. Exceptions
    // are not caught here, unlike in GetData: an illegal binding reaches the test as an
    // ErrorException.
    Diag().Clear();
    return Cur().FetchRowset(SQL_FETCH_NEXT, 0, in_rowsetSize, Ard(), out_statuses, out_fetched);
}

SQLRETURN CursorTest::GetData(std::uint16_t in_column, std::int16_t in_cType, void* out_value, std::int64_t in_length,
                              std::int64_t* out_indicator)
{
    Diag().Clear();
    try
    {
        Cur().GetData(Ard(), in_column, in_cType, out_value, in_length, out_indicator);
    }
    catch (Orlek::ODBC::NoDataException&)
    {
        return SQL_NO_DATA;
    }
    catch (Orlek::ODBC::DataWarningOrError& e)
    {
        Diag().PostDataWarningOrError(e);
        return SQL_ERROR;
    }
    catch (Orlek::Support::ErrorException& e)
    {
        Diag().PostError(e);
        return SQL_ERROR;
    }
    // A warning is posted and not thrown, so it shows only in the diagnostics; without the Clear
    // above, one left from an earlier call would be reported again.
    return Diag().HasWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

std::string CursorTest::StateOf(SQLSMALLINT in_record)
{
    return ReadDiagRec(Diag(), in_record).m_state;
}

SQLLEN CursorTest::RowOf(SQLSMALLINT in_record)
{
    // If the field cannot be read, the test is marked as failed and the caller gets 0, unless the
    // call wrote something else.
    SQLLEN row = 0;
    EXPECT_EQ(SQL_SUCCESS, Diag().SQLGetDiagFieldW(in_record, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
    return row;
}

}  // namespace OdbcTest
