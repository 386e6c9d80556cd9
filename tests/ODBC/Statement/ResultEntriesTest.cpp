// The result entries over a described result: column attributes, descriptions, SQLGetData's end and bad C
// types.
#include "StatementTestSupport.h"

#include "DSI/Client/DSIResultSetColumns.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/Statement/StatementStateAllocated.h"

#include <gtest/gtest.h>

#include <sqlext.h>

namespace
{

using OdbcTest::StatementTest;
using Orlek::ODBC::NextState;
using Orlek::ODBC::Statement;
using Orlek::ODBC::StateResult;

// A state that describes its columns as a prepared or cursor state does, and
// whose SQLGetData reports the end of a column.
class DescribingState : public Orlek::ODBC::StatementStateAllocated
{
public:
    using StatementStateAllocated::StatementStateAllocated;

    // Hands over to the shared implementation, so the tests exercise the real field handling
    // without preparing a query.
    StateResult SQLColAttributeW(std::uint16_t in_column, std::uint16_t in_field, void* out_text,
                                 std::int16_t in_bufferLength, std::int16_t* out_length,
                                 std::int64_t* out_number) override
    {
        return DoColAttributeAllFields(in_column, in_field, out_text, in_bufferLength, out_length,
                                       out_number);
    }

    void SQLDescribeColW(std::uint16_t in_column, SQLWCHAR* out_name, std::int16_t in_bufferLength,
                         std::int16_t* out_nameLength, std::int16_t* out_dataType,
                         std::uint64_t* out_columnSize, std::int16_t* out_decimalDigits,
                         std::int16_t* out_nullable) override
    {
        // Naming StatementState makes the call non-virtual: it goes past StatementStateAllocated
        // and cannot come back into this override.
        StatementState::SQLDescribeColW(in_column, out_name, in_bufferLength, out_nameLength, out_dataType,
                                        out_columnSize, out_decimalDigits, out_nullable);
    }

    StateResult SQLGetData(std::uint16_t, std::int16_t, void*, std::int64_t, std::int64_t*) override
    {
        // Statement turns this exception into SQL_NO_DATA without a record.
        throw Orlek::ODBC::NoDataException("NoMoreDataToFetch");
    }

    void SQLBindCol(std::uint16_t, std::int16_t, void*, std::int64_t, std::int64_t*) override
    {
        // Thrown whatever the arguments are, so the bind test checks how the exception becomes a
        // return code and a record, not how C types are judged.
        throw Orlek::ODBC::InvalidCTypeException("IllegalDescConciseType");
    }
};

class ResultEntriesTest : public StatementTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because it provides the statement used below.
        StatementTest::SetUp();
        // Each entry gives name, SQL type, size and decimal digits. The column numbers used in the
        // tests follow this order, starting from 1.
        m_columns = MakeColumns({{"price", SQL_DECIMAL, 12, 3},
                                 {"ratio", SQL_DOUBLE, 0, 0},
                                 {"stamp", SQL_TYPE_TIMESTAMP, 0, 0},
                                 {"a_long_column_name", SQL_VARCHAR, 40, 0}});
        // The IRD gets a raw pointer while the fixture keeps ownership in m_columns.
        Stmt().GetIRD()->PopulateRecords(m_columns.get());
        // The fixture keeps this pointer to compare it with the current state and does not delete
        // it.
        m_state = new DescribingState(Stmt());
        Stmt().TransitionState(NextState(m_state));
    }

    void TearDown() override
    {
        // The IRD is emptied while the statement and m_columns both still exist, so the order of
        // these two calls matters.
        Stmt().GetIRD()->Reset();
        StatementTest::TearDown();
    }

    std::unique_ptr<Orlek::DSI::DSIResultSetColumns> m_columns;
    DescribingState* m_state = nullptr;
};

TEST_F(ResultEntriesTest, ColumnAttributesSubstituteAndReportEightBytesForNumbers)
{
    SQLLEN number = 0;
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLColAttributeW(1, SQL_DESC_OCTET_LENGTH, nullptr, 0, &length, &number));
    // DECIMAL(12, 3) needs 12 digits, a sign and a decimal point: 12 + 2 = 14.
    EXPECT_EQ(14, number) << "a DECIMAL answers its display size";
    // A numeric field is returned through the last argument, and the length is the size of that
    // 64-bit number.
    EXPECT_EQ(8, length);
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLColAttributeW(2, SQL_DESC_LENGTH, nullptr, 0, nullptr, &number));
    // 53 is the number of significant bits in a double; the size given in SetUp was 0.
    EXPECT_EQ(53, number) << "a DOUBLE answers its precision, not its length";
    // The allocation type belongs to a descriptor's header, not to a column, so it is refused
    // here.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLColAttributeW(1, SQL_DESC_ALLOC_TYPE, nullptr, 0, nullptr, &number));
    ExpectStmtRecord(1, "HY091", "InvalidColAttrFieldIdent");
    // There are four columns, so 9 is out of range.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLColAttributeW(9, SQL_DESC_TYPE, nullptr, 0, nullptr, &number));
    ExpectStmtRecord(1, "07009", "InvalidDescIndex");
    EXPECT_EQ(SQL_ERROR, Stmt().SQLColAttributeW(1, 7, nullptr, 0, nullptr, &number))
        << "no field 7 anywhere";
    // Pins the size of the name table; adding or removing a name means changing this number too.
    EXPECT_EQ(45u, Statement::GetColAttrNameCount());
}

TEST_F(ResultEntriesTest, ATruncatedNameIsAWarningWithTheFullLength)
{
    // Five characters hold four of the name and the terminator, which gives "a_lo".
    OdbcTest::WideBuffer name(5);
    SQLSMALLINT length = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    // -1 shows that the 0 expected below was written by the call.
    SQLSMALLINT digits = -1;
    SQLSMALLINT nullable = -1;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              Stmt().SQLDescribeColW(4, name.Data(), 5, &length, &type, &size, &digits, &nullable));
    ExpectStmtRecord(1, "01004", "StrRightTruncWarn");
    EXPECT_EQ("a_lo", name.Text());
    // The length is that of the whole name without its terminator, so an application can retry
    // with 19 characters.
    EXPECT_EQ(18, length);
    EXPECT_EQ(SQL_VARCHAR, type);
    EXPECT_EQ(40u, size);
    EXPECT_EQ(0, digits);
    EXPECT_EQ(SQL_NULLABLE_UNKNOWN, nullable);

    // Null output pointers are allowed and skipped, and without a name buffer there is no
    // truncation warning.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLDescribeColW(3, nullptr, 0, nullptr, &type, &size, &digits, nullptr));
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, type);
    EXPECT_EQ(SQL_ERROR, Stmt().SQLDescribeColW(5, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr));
    ExpectStmtRecord(1, "07009", "InvalidDescIndex");
}

TEST_F(ResultEntriesTest, TheEndOfAColumnIsNoDataWithoutARecordOrAStateChange)
{
    char buffer[8];
    SQLLEN indicator = 0;
    // The failing fetch is there to leave a record, which the next call must clear.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLFetch());
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLGetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &indicator));
    EXPECT_EQ(0, Stmt().GetDiagManager().GetRecordCount()) << "the earlier record is cleared, none is posted";
    // Comparing addresses shows that it is the same state object, not a new one of the same kind.
    EXPECT_EQ(m_state, &Stmt().GetState());
}

TEST_F(ResultEntriesTest, AnIllegalCTypeInBindColIsHY003)
{
    SQLINTEGER value = 0;
    // SQL_C_LONG is a valid C type; the refusal comes from the exception thrown by
    // DescribingState.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLBindCol(1, SQL_C_LONG, &value, 4, nullptr));
    ExpectStmtRecord(1, "HY003", "IllegalDescConciseType");
}

}  // namespace
