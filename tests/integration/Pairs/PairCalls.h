// The calls that the pairs test runs two at a time on the handles of one connection, and those handles.
#pragma once

#include "integration/Support/OdbcApi.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace InterfaceTest
{

// A row or parameter set of the statement attributes that alternate with a row-wise size, and the rowset
// size they alternate with: the buffers below hold PAIR_ROWSET rows of PAIR_ROW_SIZE bytes and more.
constexpr SQLULEN PAIR_ROW_SIZE = 64;
constexpr SQLULEN PAIR_ROWSET = 4;

// A statement call that may answer SQL_STILL_EXECUTING, and so be left running when a pair's time is over.
enum class AsyncCall : int
{
    NONE,
    EXECUTE,
    TABLES,
    COLUMNS
};

// One connection of a pair: its statements and descriptor, and the buffers the calls hand the driver to
// keep, which outlive every handle made here.
struct PairHandles
{
    // Connects and makes the handles, with the first in_prepared statements prepared; what went wrong, or
    // nothing.
    std::string Open(int in_prepared);
    // Makes the statements and the descriptor of a connected connection anew (a disconnect freed those
    // before them), the first m_prepared statements prepared; what went wrong, or nothing.
    std::string MakeHandles();
    // Frees what Open made, after the calls on every thread have returned; what went wrong, or nothing.
    std::string Close();

    Handles m_handles;
    // The statement calls' statements: the first thread's call uses the first, the second thread's the
    // first or the second. A reconnect on one thread replaces every handle below while the other calls on
    // them: a call reads them anew every round.
    std::atomic<SQLHSTMT> m_statements[2] = {{SQL_NULL_HSTMT}, {SQL_NULL_HSTMT}};
    // Each thread's statement of its own, on which a connection call opens a transaction.
    std::atomic<SQLHSTMT> m_own[2] = {{SQL_NULL_HSTMT}, {SQL_NULL_HSTMT}};
    // The explicit descriptor that statements take as their descriptors and that copies go to.
    std::atomic<SQLHDESC> m_explicit{SQL_NULL_HDESC};
    // How many of m_statements are prepared.
    int m_prepared = 0;
    // The asynchronous call each statement above (in that order) was last left running by, until it
    // answers something else: a driver manager refuses to free the statement until that call has been
    // called again to its end, after a cancel too. The last one takes the calls on a statement that a
    // reconnect has freed meanwhile.
    std::atomic<AsyncCall> m_running[5] = {
        {AsyncCall::NONE}, {AsyncCall::NONE}, {AsyncCall::NONE}, {AsyncCall::NONE}, {AsyncCall::NONE}};
    // The connection's catalog once connected, which SQL_ATTR_CURRENT_CATALOG is set to.
    std::string m_catalog;

    // Each thread's bound column (up to PAIR_ROWSET rows, column- or row-wise) and its lengths.
    alignas(16) char m_column[2][1024] = {};
    alignas(16) SQLLEN m_lengths[2][128] = {};
    // What the pointer attributes point to: offsets, operations, statuses and counts, all zero.
    alignas(16) unsigned char m_attributeBlock[1024] = {};
};

// Where a call runs: its thread (0 or 1), its statement (null for a connection call), and its round.
struct CallSite
{
    int m_thread;
    SQLHSTMT m_stmt;
    std::uint64_t m_round;
};

// A call of the table: what one thread does once per round (one or a few ODBC calls, each of which
// returns whatever the other thread does).
struct PairCall
{
    std::string m_name;
    // Made on a statement of the pair; otherwise on the connection (or on handles of its own).
    bool m_isOnStatement;
    std::function<void(PairHandles&, const CallSite&)> m_call;
};

// The calls, statement calls first.
const std::vector<PairCall>& PairCalls();

}  // namespace InterfaceTest
