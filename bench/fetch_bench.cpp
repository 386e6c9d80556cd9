// The benchmark's ODBC client: connect time, a query fetched with bound rowsets or SQLGetData, and
// what the first connect and the first query of a process cost.
//
//   fetch_bench connect <connection string> <count>
//   fetch_bench fetch <connection string> <query> bound|getdata [rowset]
//   fetch_bench first <connection string> <query>
//
// Prints one JSON object: the figures and, for a fetch, the row count and value checksum.
#include "BenchColumns.h"
#include "BenchTiming.h"


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    // The clock is steady, so a change of the system time during a run does not distort the
    // figure.
    double Seconds(Clock::time_point in_from) { return std::chrono::duration<double>(Clock::now() - in_from).count(); }


    // Kibibytes of a /proc/self/status line such as "VmHWM:".
    long StatusKiB(const char* in_key)
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        std::size_t keyLength = std::strlen(in_key);
        while (std::getline(status, line))
        {
            if (0 == line.compare(0, keyLength, in_key))
            {
                // atol skips the blanks after the key and stops at the unit, so "VmHWM:   5120 kB"
                // gives 5120.
                return std::atol(line.c_str() + keyLength);
            }
        }
        // Also reached when the status file cannot be opened, since the first getline then fails.
        return -1;
    }

    // Writes a readable line to stderr and a JSON object to stdout, so whoever parses stdout gets
    // JSON for a failure too. It leaves through std::exit, which does not run the destructors of
    // local objects, so an open Connection is not disconnected here.
    [[noreturn]] void Fail(const char* in_what, SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        // A SQLSTATE is five characters, plus the terminator. Both buffers start zeroed so that
        // they print as empty text when there is no handle to ask.
        SQLCHAR state[6] = {0};
        SQLCHAR text[1024] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (nullptr != in_handle)
        {
            SQLGetDiagRec(in_type, in_handle, 1, state, &native, text, sizeof text, &length);
        }
        std::fprintf(stderr, "%s failed: [%s] %s\n", in_what, state, text);
        std::printf("{\"error\": \"%s\", \"sqlstate\": \"%s\"}\n", in_what, state);
        std::exit(2);
    }

    // Pass the handle that holds the diagnostics; for a failed allocation that is the parent
    // handle. SQL_SUCCESS_WITH_INFO passes as success, which lets a cut text cell through, but
    // SQL_NO_DATA does not, so fetch loops must test for it first.
    void Check(SQLRETURN in_rc, const char* in_what, SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        if (!SQL_SUCCEEDED(in_rc))
        {
            Fail(in_what, in_type, in_handle);
        }
    }

    // Owns the environment and connection handles from Open until destruction. Open overwrites
    // both, so call it once per object.
    struct Connection
    {
        SQLHENV m_env = nullptr;
        SQLHDBC m_dbc = nullptr;

        void Open(const std::string& in_connectionString)
        {
            // No environment exists yet to hold a diagnostic, hence the null handle.
            Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env), "SQLAllocHandle(ENV)", 0, nullptr);
            // The version must be set before a connection handle is allocated on this environment;
            // the driver manager refuses the allocation otherwise.
            Check(SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                  "SQLSetEnvAttr", SQL_HANDLE_ENV, m_env);
            Check(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc), "SQLAllocHandle(DBC)", SQL_HANDLE_ENV, m_env);
            SQLCHAR out[1024];
            SQLSMALLINT outLength = 0;
            // With SQL_DRIVER_NOPROMPT an incomplete connection string is an error instead of a
            // dialog. The completed string is received in out but not used.
            Check(SQLDriverConnect(m_dbc, nullptr,
                                   reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_connectionString.c_str())), SQL_NTS,
                                   out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT),
                  "SQLDriverConnect", SQL_HANDLE_DBC, m_dbc);
        }

        ~Connection()
        {
            // Handles go in reverse order of creation: a connection must be disconnected before it
            // is freed, and freed before its environment. The null tests cover an Open that was
            // never called.
            if (nullptr != m_dbc)
            {
                SQLDisconnect(m_dbc);
                SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            }
            if (nullptr != m_env)
            {
                SQLFreeHandle(SQL_HANDLE_ENV, m_env);
            }
        }
    };

    // Needs in_count of at least 1, because the median, minimum and maximum are read from the list
    // without an empty check; main raises lower counts to 1.
    int MeasureConnect(const std::string& in_connectionString, int in_count)
    {
        std::vector<double> times;
        for (int i = 0; i < in_count; ++i)
        {
            // The time covers allocating the handles and connecting. It is taken before the inner
            // scope ends, so disconnecting is left out, and each connection is closed before the
            // next one starts.
            Clock::time_point start = Clock::now();
            {
                Connection connection;
                connection.Open(in_connectionString);
                times.push_back(Seconds(start));
            }
        }
        std::sort(times.begin(), times.end());
        double median = times[times.size() / 2];
        if (0 == times.size() % 2)
        {
            // With four sorted times, the median is the mean of those at index 1 and 2; with five
            // it is the one at index 2.
            median = (times[times.size() / 2 - 1] + median) / 2;
        }
        std::printf("{\"connects\": %d, \"median_ms\": %.3f, \"min_ms\": %.3f, \"max_ms\": %.3f}\n", in_count,
                    median * 1e3, times.front() * 1e3, times.back() * 1e3);
        return 0;
    }

    // Executes the query and reads every row with SQLGetData; the number of rows.
    std::uint64_t RunQuery(SQLHDBC in_dbc, const std::string& in_query)
    {
        SQLHSTMT stmt = nullptr;
        Check(SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt), "SQLAllocHandle(STMT)", SQL_HANDLE_DBC, in_dbc);
        Check(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_query.c_str())), SQL_NTS),
              "SQLExecDirect", SQL_HANDLE_STMT, stmt);
        std::uint64_t rows = 0;
        char cell[256];
        SQLLEN indicator = 0;
        while (SQL_SUCCEEDED(SQLFetch(stmt)))
        {
            // Only the first column is read, as text, so each row costs one call. A longer value
            // is cut to 255 bytes, which still counts as success.
            Check(SQLGetData(stmt, 1, SQL_C_CHAR, cell, sizeof cell, &indicator), "SQLGetData", SQL_HANDLE_STMT,
                  stmt);
            ++rows;
        }
        // Freeing the statement also closes its cursor, leaving the connection free for
        // MeasureFirst to run the query again.
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return rows;
    }

    // The process's CPU time (every thread) for its first connect, its first query and the same
    // query once more, as a command-line tool or a function run once pays them.
    int MeasureFirst(const std::string& in_connectionString, const std::string& in_query)
    {
        // Both clocks start before the Connection exists, so the figures include setting up the
        // ODBC environment and loading the driver.
        double cpuStart = Bench::CpuSeconds();
        Clock::time_point start = Clock::now();
        Connection connection;
        connection.Open(in_connectionString);
        double connectCpu = Bench::CpuSeconds() - cpuStart;
        double connectWall = Seconds(start);

        cpuStart = Bench::CpuSeconds();
        start = Clock::now();
        std::uint64_t rows = RunQuery(connection.m_dbc, in_query);
        double firstCpu = Bench::CpuSeconds() - cpuStart;
        double firstWall = Seconds(start);

        // The same query on the same connection: what the first run costs above this one is
        // roughly the work done only once.
        cpuStart = Bench::CpuSeconds();
        RunQuery(connection.m_dbc, in_query);
        double nextCpu = Bench::CpuSeconds() - cpuStart;
        std::printf("{\"rows\": %llu, \"connect_cpu_ms\": %.3f, \"connect_wall_ms\": %.3f, "
                    "\"first_query_cpu_ms\": %.3f, \"first_query_wall_ms\": %.3f, \"next_query_cpu_ms\": %.3f}\n",
                    static_cast<unsigned long long>(rows), connectCpu * 1e3, connectWall * 1e3, firstCpu * 1e3,
                    firstWall * 1e3, nextCpu * 1e3);
        return 0;
    }

    // Call after the statement has been executed. Only the kinds are filled in; the buffers stay
    // empty until a fetch function allocates them for its own row count. A statement without a
    // result set gives an empty vector.
    std::vector<Bench::Column> DescribeColumns(SQLHSTMT in_stmt)
    {
        SQLSMALLINT count = 0;
        Check(SQLNumResultCols(in_stmt, &count), "SQLNumResultCols", SQL_HANDLE_STMT, in_stmt);
        std::vector<Bench::Column> columns(count);
        for (SQLSMALLINT i = 0; i < count; ++i)
        {
            SQLCHAR name[256];
            SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            // ODBC numbers columns from 1, the vector from 0. Of all that is returned only the SQL
            // type is used, so a text column's declared size does not affect its buffer.
            Check(SQLDescribeCol(in_stmt, i + 1, name, sizeof name, &nameLength, &sqlType, &size, &digits, &nullable),
                  "SQLDescribeCol", SQL_HANDLE_STMT, in_stmt);
            columns[i].m_kind = Bench::KindOfSqlType(sqlType);
        }
        return columns;
    }

    // The driver keeps the addresses passed here and writes to them on every fetch. The columns
    // must already be allocated for in_rowset rows, and neither their buffers nor out_fetched may
    // move or go away until the last fetch is done.
    void BindRowset(SQLHSTMT in_stmt, std::vector<Bench::Column>& io_columns, std::size_t in_rowset, SQLULEN* out_fetched)
    {
        Check(SQLSetStmtAttr(in_stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
              "SQL_ATTR_ROW_BIND_TYPE", SQL_HANDLE_STMT, in_stmt);
        // The attribute is an integer, so the number itself travels in the pointer argument.
        Check(SQLSetStmtAttr(in_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(in_rowset), 0),
              "SQL_ATTR_ROW_ARRAY_SIZE", SQL_HANDLE_STMT, in_stmt);
        Check(SQLSetStmtAttr(in_stmt, SQL_ATTR_ROWS_FETCHED_PTR, out_fetched, 0), "SQL_ATTR_ROWS_FETCHED_PTR",
              SQL_HANDLE_STMT, in_stmt);
        for (std::size_t i = 0; i < io_columns.size(); ++i)
        {
            Bench::Column& column = io_columns[i];
            // In column-wise binding the driver places row r at r times the element size, the same
            // spot Column::At computes.
            Check(SQLBindCol(in_stmt, static_cast<SQLUSMALLINT>(i + 1), column.CType(), column.m_data.data(),
                             column.m_width, column.m_indicators.data()),
                  "SQLBindCol", SQL_HANDLE_STMT, in_stmt);
        }
    }

    // Rows and checksum of a result read in bound rowsets.
    std::uint64_t FetchBound(SQLHSTMT in_stmt, std::vector<Bench::Column>& io_columns, std::size_t in_rowset,
                             std::uint64_t& out_checksum)
    {
        // Allocation has to come before BindRowset, which hands out the buffer addresses.
        for (Bench::Column& column : io_columns)
        {
            column.Allocate(in_rowset);
        }
        SQLULEN fetched = 0;
        BindRowset(in_stmt, io_columns, in_rowset, &fetched);
        std::uint64_t rows = 0;
        for (;;)
        {
            SQLRETURN rc = SQLFetchScroll(in_stmt, SQL_FETCH_NEXT, 0);
            // Tested before Check, which would otherwise treat the normal end of the result as a
            // failure and exit.
            if (SQL_NO_DATA == rc)
            {
                return rows;
            }
            Check(rc, "SQLFetchScroll", SQL_HANDLE_STMT, in_stmt);
            rows += fetched;
            // Only the fetched rows are summed. 2500 rows at a rowset of 1000 arrive as 1000, 1000
            // and 500, and in the last round the remaining 500 slots can still hold the second
            // round's values.
            out_checksum += Bench::RowsetChecksum(io_columns, fetched);
        }
    }

    // The same, one row at a time with SQLGetData for each cell into a one-row buffer.
    std::uint64_t FetchGetData(SQLHSTMT in_stmt, std::vector<Bench::Column>& io_columns, std::uint64_t& out_checksum)
    {
        // One-row buffers, overwritten by each row, so the checksum must be taken before the next
        // SQLFetch.
        for (Bench::Column& column : io_columns)
        {
            column.Allocate(1);
        }
        std::uint64_t rows = 0;
        for (;;)
        {
            SQLRETURN rc = SQLFetch(in_stmt);
            if (SQL_NO_DATA == rc)
            {
                return rows;
            }
            Check(rc, "SQLFetch", SQL_HANDLE_STMT, in_stmt);
            for (std::size_t i = 0; i < io_columns.size(); ++i)
            {
                Bench::Column& column = io_columns[i];
                // Columns are read in ascending order, as some drivers require. Each cell is asked
                // for once, so long text is cut to the same room as in bound mode and both modes
                // can be compared by checksum.
                Check(SQLGetData(in_stmt, static_cast<SQLUSMALLINT>(i + 1), column.CType(), column.m_data.data(),
                                 column.m_width, column.m_indicators.data()),
                      "SQLGetData", SQL_HANDLE_STMT, in_stmt);
            }
            out_checksum += Bench::RowsetChecksum(io_columns, 1);
            ++rows;
        }
    }

    // Connecting and allocating the statement stay outside the timing; executing, describing,
    // allocating buffers, fetching and summing are inside it.
    int MeasureFetch(const std::string& in_connectionString, const std::string& in_query, const std::string& in_mode,
                     std::size_t in_rowset)
    {
        Connection connection;
        connection.Open(in_connectionString);
        SQLHSTMT stmt = nullptr;
        Check(SQLAllocHandle(SQL_HANDLE_STMT, connection.m_dbc, &stmt), "SQLAllocHandle(STMT)", SQL_HANDLE_DBC,
              connection.m_dbc);
        // VmHWM is the peak resident size so far. Reading it once connected, and again after the
        // fetch, shows how far the query raised that peak.
        long idleHwm = StatusKiB("VmHWM:");
        double cpuStart = Bench::CpuSeconds();
        Clock::time_point start = Clock::now();
        Check(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_query.c_str())), SQL_NTS),
              "SQLExecDirect", SQL_HANDLE_STMT, stmt);
        std::vector<Bench::Column> columns = DescribeColumns(stmt);
        // Must start at zero, as both fetch functions only add to it.
        std::uint64_t checksum = 0;
        // Any mode other than "getdata" is fetched in bound rowsets; "getdata" ignores the rowset
        // size.
        std::uint64_t rows = ("getdata" == in_mode) ? FetchGetData(stmt, columns, checksum)
                                                    : FetchBound(stmt, columns, in_rowset, checksum);
        double wall = Seconds(start);
        double cpu = Bench::CpuSeconds() - cpuStart;
        long endHwm = StatusKiB("VmHWM:");
        // Freed by hand so that the statement is gone before the Connection's destructor
        // disconnects.
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        // The checksum is printed as a string because many JSON readers hold numbers as doubles,
        // which are exact only up to 2^53.
        std::printf("{\"rows\": %llu, \"checksum\": \"%llu\", \"wall_s\": %.6f, \"cpu_s\": %.6f, "
                    "\"idle_hwm_kib\": %ld, \"end_hwm_kib\": %ld}\n",
                    static_cast<unsigned long long>(rows), static_cast<unsigned long long>(checksum), wall, cpu,
                    idleHwm, endHwm);
        return 0;
    }
}

// Each command requires its exact argument count. The exit code is 0 on success, 2 when an ODBC
// call failed, and 64 for wrong usage.
int main(int argc, char** argv)
{
    std::string command = (argc > 1) ? argv[1] : "";
    if ("connect" == command && 4 == argc)
    {
        // atoi gives 0 for text that is not a number, which becomes one connect.
        return MeasureConnect(argv[2], std::max(1, std::atoi(argv[3])));
    }
    if ("fetch" == command && (5 == argc || 6 == argc))
    {
        std::size_t rowset = (6 == argc) ? std::strtoul(argv[5], nullptr, 10) : 1000;
        // A rowset of 0, or one that is not a number, becomes 1, so there is room for at least one
        // row.
        return MeasureFetch(argv[2], argv[3], argv[4], std::max<std::size_t>(1, rowset));
    }
    if ("first" == command && 4 == argc)
    {
        return MeasureFirst(argv[2], argv[3]);
    }
    std::fprintf(stderr, "usage: fetch_bench connect <connection string> <count>\n"
                         "       fetch_bench fetch <connection string> <query> bound|getdata [rowset]\n"
                         "       fetch_bench first <connection string> <query>\n");
    return 64;
}
