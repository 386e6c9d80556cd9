// The pairs of calls the test runs: every unordered pair of the calls (a call with itself too), and two
// statement calls once on one statement and once on two.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace InterfaceTest
{

struct CallPair
{
    // Indexes into PairCalls(): the first thread's call and the second's.
    std::size_t m_first;
    std::size_t m_second;
    // The second thread's statement call is made on a second statement of the connection.
    bool m_isOnTwoStatements;
    // "<first>+<second>", and "@two" after it for two statements.
    std::string m_name;
};

// Every pair, in the order of the table.
std::vector<CallPair> AllPairs();

// The pairs that in_filter selects: patterns separated by ':' with '*' and '?' wildcards, then optionally
// '-' and patterns that leave pairs out, as a gtest filter. A pattern matches a pair's name with its two
// calls in either order ("SQLTables+*METADATA_ID" finds "SQLSetConnectAttr.METADATA_ID+SQLTables" too).
// An empty filter selects every pair.
std::vector<CallPair> SelectPairs(const std::vector<CallPair>& in_pairs, const std::string& in_filter);

}  // namespace InterfaceTest
