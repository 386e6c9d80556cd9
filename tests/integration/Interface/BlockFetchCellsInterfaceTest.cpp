// Rowsets of several rows with NULLs between values: every cell lands inside the application's arrays and
// writes its indicator, whatever the C type, the binding orientation and the indicator buffer.
#include "fakes/DSI/FakeBulkQuery.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeBulkQuery;

namespace
{

const SQLULEN ROWSET = 4;
const std::size_t GUARD = 64;
const unsigned char FILL = 0xEE;
// Two rowsets of four rows, with NULLs between the values.
const std::size_t ROWS = 8;

// One column of the result, with the C type it is read as and that type's element size.
struct Column
{
    const char* m_fakeType;
    std::vector<std::string> m_values;
    SQLSMALLINT m_cType;
    std::size_t m_size;
    bool m_isOwnDefault;  // SQL_C_DEFAULT stands for m_cType
};

const Column COLUMNS[] = {
    {"BIGINT", {"1", "NULL", "3", "4", "NULL", "6", "7", "8"}, SQL_C_SBIGINT, sizeof(SQLBIGINT), true},
    {"INTEGER",
     {"NULL", "-2", "3", "NULL", "5", "6", "NULL", "2147483647"},
     SQL_C_SLONG,
     sizeof(SQLINTEGER),
     true},
    {"DOUBLE",
     {"1.5", "NULL", "NULL", "-4.25", "5", "NULL", "7e300", "8"},
     SQL_C_DOUBLE,
     sizeof(double),
     true},
    {"BIT", {"1", "NULL", "0", "1", "NULL", "1", "0", "NULL"}, SQL_C_BIT, 1, true},
    {"DATE",
     {"2024-02-29", "NULL", "1999-12-31", "2000-01-01", "NULL", "2024-01-02", "2024-01-03", "2024-01-04"},
     SQL_C_TYPE_DATE,
     sizeof(SQL_DATE_STRUCT),
     true},
    {"TIMESTAMP",
     {"2024-02-29 10:20:30.125", "NULL", "1999-12-31 23:59:59", "NULL", "2024-01-01 00:00:00",
      "2024-01-02 01:02:03", "NULL", "2024-01-04 04:05:06.5"},
     SQL_C_TYPE_TIMESTAMP,
     sizeof(SQL_TIMESTAMP_STRUCT),
     true},
    {"DECIMAL(10,0)",
     {"125", "NULL", "-350", "4", "NULL", "601", "7", "NULL"},
     SQL_C_NUMERIC,
     sizeof(SQL_NUMERIC_STRUCT),
     false},
};

// How the application binds the column: its C type and buffer length, the orientation, and whether the
// indicator and the length have buffers of their own (SQLSetDescRec) or share one (SQLBindCol).
struct Binding
{
    const char* m_name;
    bool m_isDefault;
    SQLLEN m_bufferLength;  // < 0: the element's own size
    bool m_isRowWise;
    bool m_isSeparate;
};

const Binding BINDINGS[] = {
    {"default type, buffer length 0, column-wise", true, 0, false, false},
    {"default type, buffer length of the whole array, column-wise", true, 32, false, false},
    {"default type, buffer length 0, row-wise", true, 0, true, false},
    {"default type, separate indicator, column-wise", true, 0, false, true},
    {"default type, separate indicator, row-wise", true, 0, true, true},
    {"own type, separate indicator, column-wise", false, -1, false, true},
    {"own type, separate indicator, row-wise", false, -1, true, true},
};

// The data source's two ways of handing over rows: one row at a time, or column by column.
const char* const PATHS[] = {"REFUSE", "BULKONLY"};

// Every row of the result as the application read it.
struct Cell
{
    bool m_isNull;
    std::vector<unsigned char> m_value;
};

// The arrays of one bound column, with guard bytes after each; row-wise, one array of rows.
class Arrays
{
public:
    Arrays(std::size_t in_elementSize, bool in_isRowWise)
        : m_elementSize(in_elementSize),
          m_isRowWise(in_isRowWise),
          // A row: the value, rounded up to the lengths' alignment, the indicator, then the length.
          m_rowSize((in_elementSize + 7) / 8 * 8 + 2 * sizeof(SQLLEN)),
          m_data(in_isRowWise ? ROWSET * m_rowSize + GUARD : ROWSET * in_elementSize + GUARD),
          m_indicators(ROWSET * sizeof(SQLLEN) + GUARD),
          m_lengths(ROWSET * sizeof(SQLLEN) + GUARD)
    {
        Fill();
    }

    void Fill()
    {
        for (std::vector<unsigned char>* bytes : {&m_data, &m_indicators, &m_lengths})
        {
            std::fill(bytes->begin(), bytes->end(), FILL);
        }
    }

    SQLULEN BindType() const { return m_isRowWise ? m_rowSize : SQL_BIND_BY_COLUMN; }
    void* Value(std::size_t in_row) { return &m_data[in_row * (m_isRowWise ? m_rowSize : m_elementSize)]; }
    SQLLEN* Indicator(std::size_t in_row)
    {
        return m_isRowWise ? Slot(in_row, 0)
                           : reinterpret_cast<SQLLEN*>(&m_indicators[in_row * sizeof(SQLLEN)]);
    }
    SQLLEN* Length(std::size_t in_row)
    {
        return m_isRowWise ? Slot(in_row, 1) : reinterpret_cast<SQLLEN*>(&m_lengths[in_row * sizeof(SQLLEN)]);
    }

    // No byte after the arrays was written, nor a row's padding.
    void ExpectGuardsKept() const
    {
        const std::size_t dataEnd = m_isRowWise ? ROWSET * m_rowSize : ROWSET * m_elementSize;
        ExpectFill(m_data, dataEnd, m_data.size(), "after the data");
        ExpectFill(m_indicators, ROWSET * sizeof(SQLLEN), m_indicators.size(), "after the indicators");
        ExpectFill(m_lengths, ROWSET * sizeof(SQLLEN), m_lengths.size(), "after the lengths");
        for (std::size_t r = 0; m_isRowWise && (r < ROWSET); ++r)
        {
            ExpectFill(m_data, r * m_rowSize + m_elementSize, r * m_rowSize + (m_elementSize + 7) / 8 * 8,
                       "in a row's padding");
        }
    }

private:
    SQLLEN* Slot(std::size_t in_row, std::size_t in_which)
    {
        return reinterpret_cast<SQLLEN*>(
            &m_data[in_row * m_rowSize + (m_elementSize + 7) / 8 * 8 + in_which * sizeof(SQLLEN)]);
    }

    static void ExpectFill(const std::vector<unsigned char>& in_bytes, std::size_t in_from, std::size_t in_to,
                           const char* in_where)
    {
        for (std::size_t i = in_from; i < in_to; ++i)
        {
            if (FILL != in_bytes[i])
            {
                ADD_FAILURE() << "byte " << (i - in_from) << " " << in_where << " was written";
                return;
            }
        }
    }

    std::size_t m_elementSize;
    bool m_isRowWise;
    std::size_t m_rowSize;
    std::vector<unsigned char> m_data;
    std::vector<unsigned char> m_indicators;
    std::vector<unsigned char> m_lengths;
};

// The precision SQLBindCol leaves in force: every fractional digit of a timestamp, every digit of a numeric.
SQLSMALLINT Precision(SQLSMALLINT in_cType)
{
    switch (in_cType)
    {
        case SQL_C_TYPE_TIMESTAMP:
            return 9;
        case SQL_C_NUMERIC:
            return 38;
        default:
            return 0;
    }
}

class BlockFetchCellsInterfaceTest : public ConnectedStatementTest
{
protected:
    SQLULEN m_fetched = 0;

    SQLRETURN SetAttribute(SQLINTEGER in_attribute, SQLULEN in_value)
    {
        return Api().SQLSetStmtAttr(m_stmt, in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0);
    }

    SQLHDESC Ard()
    {
        SQLHDESC ard = SQL_NULL_HDESC;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_stmt, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr));
        return ard;
    }

    void Open(const Column& in_column, const char* in_path)
    {
        Api().SQLFreeStmt(m_stmt, SQL_CLOSE);
        Api().SQLFreeStmt(m_stmt, SQL_UNBIND);
        const std::string query =
            FakeBulkQuery::QueryFor({{in_column.m_fakeType, in_column.m_values}}, in_path);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(m_stmt, Text(query), SQL_NTS))
            << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
    }

    // Every row of the result read through the binding, rowset by rowset, with the arrays' guards checked
    // after each fetch.
    std::vector<Cell> ReadAll(const Column& in_column, const Binding& in_binding, const char* in_path)
    {
        std::vector<Cell> cells;
        Open(in_column, in_path);
        Arrays arrays(in_column.m_size, in_binding.m_isRowWise);
        const SQLSMALLINT cType = in_binding.m_isDefault ? SQL_C_DEFAULT : in_column.m_cType;
        const SQLLEN bufferLength = (in_binding.m_bufferLength < 0) ? static_cast<SQLLEN>(in_column.m_size)
                                                                    : in_binding.m_bufferLength;
        EXPECT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE, ROWSET));
        EXPECT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROW_BIND_TYPE, arrays.BindType()));
        if (in_binding.m_isSeparate)
        {
            // A date or timestamp goes by its verbose type and its subcode.
            const bool isDateTime = (SQL_C_TYPE_DATE == cType) || (SQL_C_TYPE_TIMESTAMP == cType);
            const SQLSMALLINT subcode = (SQL_C_TYPE_DATE == cType) ? SQL_CODE_DATE : SQL_CODE_TIMESTAMP;
            EXPECT_EQ(SQL_SUCCESS,
                      Api().SQLSetDescRec(Ard(), 1, isDateTime ? SQL_DATETIME : cType,
                                          isDateTime ? subcode : 0, bufferLength, Precision(cType), 0,
                                          arrays.Value(0), arrays.Length(0), arrays.Indicator(0)))
                << ReadDiagRec(SQL_HANDLE_DESC, Ard()).m_message;
        }
        else
        {
            EXPECT_EQ(SQL_SUCCESS,
                      Api().SQLBindCol(m_stmt, 1, cType, arrays.Value(0), bufferLength, arrays.Indicator(0)));
        }
        // The statement keeps the pointer past this call: the count lives as long as the fixture.
        SQLULEN& fetched = m_fetched;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
        for (int rowset = 0; rowset < 10; ++rowset)
        {
            arrays.Fill();
            const SQLRETURN result = Api().SQLFetch(m_stmt);
            if (SQL_NO_DATA == result)
            {
                return cells;
            }
            EXPECT_EQ(SQL_SUCCESS, result) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
            EXPECT_EQ(ROWSET, fetched);
            arrays.ExpectGuardsKept();
            for (std::size_t r = 0; (r < fetched) && (r < ROWSET); ++r)
            {
                const SQLLEN indicator = *arrays.Indicator(r);
                const bool isNull = SQL_NULL_DATA == indicator;
                if (!isNull && in_binding.m_isSeparate)
                {
                    EXPECT_EQ(0, indicator) << "row " << cells.size() + 1;
                    EXPECT_EQ(static_cast<SQLLEN>(in_column.m_size), *arrays.Length(r))
                        << "row " << cells.size() + 1;
                }
                const unsigned char* value = static_cast<const unsigned char*>(arrays.Value(r));
                cells.push_back(
                    Cell{isNull, isNull ? std::vector<unsigned char>()
                                        : std::vector<unsigned char>(value, value + in_column.m_size)});
            }
        }
        ADD_FAILURE() << "no end of the result";
        return cells;
    }
};

TEST_F(BlockFetchCellsInterfaceTest, EveryBindingReadsEveryRowInsideItsArrays)
{
    for (const Column& column : COLUMNS)
    {
        SCOPED_TRACE(column.m_fakeType);
        // The reference: the column's own C type, one row per fetch, one buffer shared by length and
        // indicator.
        std::vector<Cell> expected;
        Open(column, "REFUSE");
        std::vector<unsigned char> value(column.m_size);
        SQLLEN indicator = 0;
        ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE, 1));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 1, column.m_cType, value.data(),
                                                static_cast<SQLLEN>(column.m_size), &indicator));
        while (SQL_SUCCESS == Api().SQLFetch(m_stmt))
        {
            const bool isNull = SQL_NULL_DATA == indicator;
            expected.push_back(Cell{isNull, isNull ? std::vector<unsigned char>() : value});
        }
        ASSERT_EQ(ROWS, expected.size());
        for (std::size_t r = 0; r < ROWS; ++r)
        {
            EXPECT_EQ("NULL" == column.m_values[r], expected[r].m_isNull) << "row " << r + 1;
        }
        for (const char* path : PATHS)
        {
            for (const Binding& binding : BINDINGS)
            {
                if (binding.m_isDefault && !column.m_isOwnDefault)
                {
                    continue;
                }
                SCOPED_TRACE(std::string(path) + ", " + binding.m_name);
                const std::vector<Cell> cells = ReadAll(column, binding, path);
                ASSERT_EQ(ROWS, cells.size());
                for (std::size_t r = 0; r < ROWS; ++r)
                {
                    EXPECT_EQ(expected[r].m_isNull, cells[r].m_isNull) << "row " << r + 1;
                    EXPECT_EQ(expected[r].m_value, cells[r].m_value) << "row " << r + 1;
                }
            }
        }
    }
}

// The issue's own numbers: a BIGINT read as SQL_C_DEFAULT in rowsets of four, buffer length 0.
TEST_F(BlockFetchCellsInterfaceTest, DefaultTypeColumnWiseStepsByTheTypesSize)
{
    const Column column{"BIGINT", {"1", "2", "3", "4"}, SQL_C_SBIGINT, sizeof(SQLBIGINT), true};
    for (const char* path : PATHS)
    {
        SCOPED_TRACE(path);
        const std::vector<Cell> cells = ReadAll(column, BINDINGS[0], path);
        ASSERT_EQ(4u, cells.size());
        for (std::size_t r = 0; r < cells.size(); ++r)
        {
            SQLBIGINT number = 0;
            ASSERT_FALSE(cells[r].m_isNull);
            std::memcpy(&number, cells[r].m_value.data(), sizeof(number));
            EXPECT_EQ(static_cast<SQLBIGINT>(r + 1), number);
        }
    }
}

// A rowset of no rows is refused wherever it can be set, and the size in force stays.
TEST_F(BlockFetchCellsInterfaceTest, ARowsetSizeOfZeroIsRefusedAndChangesNothing)
{
    SQLHDESC explicitArd = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc, &explicitArd));
    struct Case
    {
        const char* m_name;
        std::function<SQLRETURN(SQLULEN)> m_set;
        std::function<SQLULEN()> m_get;
        SQLSMALLINT m_handleType;
        SQLHANDLE m_handle;
    };
    const auto statementAttribute = [this](SQLINTEGER in_attribute)
    {
        return std::make_pair([this, in_attribute](SQLULEN in_value)
                              { return SetAttribute(in_attribute, in_value); },
                              [this, in_attribute]()
                              {
                                  SQLULEN value = 99;
                                  Api().SQLGetStmtAttr(m_stmt, in_attribute, &value, 0, nullptr);
                                  return value;
                              });
    };
    const auto descriptorField = [](SQLHDESC in_descriptor)
    {
        return std::make_pair(
            [in_descriptor](SQLULEN in_value)
            {
                return Api().SQLSetDescField(in_descriptor, 0, SQL_DESC_ARRAY_SIZE,
                                             reinterpret_cast<SQLPOINTER>(in_value), 0);
            },
            [in_descriptor]()
            {
                SQLULEN value = 99;
                Api().SQLGetDescField(in_descriptor, 0, SQL_DESC_ARRAY_SIZE, &value, sizeof(value), nullptr);
                return value;
            });
    };
    const auto arraySize = statementAttribute(SQL_ATTR_ROW_ARRAY_SIZE);
    const auto rowsetSize = statementAttribute(SQL_ROWSET_SIZE);
    const auto implicitArd = descriptorField(Ard());
    const auto explicitOne = descriptorField(explicitArd);
    const Case cases[] = {
        {"SQL_ATTR_ROW_ARRAY_SIZE", arraySize.first, arraySize.second, SQL_HANDLE_STMT, m_stmt},
        {"SQL_ROWSET_SIZE", rowsetSize.first, rowsetSize.second, SQL_HANDLE_STMT, m_stmt},
        {"SQL_DESC_ARRAY_SIZE of the implicit ARD", implicitArd.first, implicitArd.second, SQL_HANDLE_DESC,
         Ard()},
        {"SQL_DESC_ARRAY_SIZE of an explicit descriptor", explicitOne.first, explicitOne.second,
         SQL_HANDLE_DESC, explicitArd},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        ASSERT_EQ(SQL_SUCCESS, c.m_set(3));
        EXPECT_EQ(SQL_ERROR, c.m_set(0));
        EXPECT_EQ("HY024", ReadDiagRec(c.m_handleType, c.m_handle).m_state);
        EXPECT_EQ(3u, c.m_get());
    }
    Api().SQLFreeHandle(SQL_HANDLE_DESC, explicitArd);

    // The fetch after the refusal reads rowsets of the size that stayed, and ends.
    const Column column{"BIGINT", {"1", "2", "3", "4", "5"}, SQL_C_SBIGINT, sizeof(SQLBIGINT), true};
    Open(column, "REFUSE");
    SQLBIGINT numbers[3] = {};
    SQLLEN indicators[3] = {};
    SQLULEN fetched = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 1, SQL_C_SBIGINT, numbers, 0, indicators));
    const SQLULEN expected[] = {3, 2};
    for (SQLULEN rows : expected)
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
        EXPECT_EQ(rows, fetched);
    }
    EXPECT_EQ(SQL_NO_DATA, Api().SQLFetch(m_stmt));
}

}  // namespace
