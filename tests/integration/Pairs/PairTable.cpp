// The pairs of calls the test runs, and the filter that picks some of them.
#include "integration/Pairs/PairTable.h"

#include "integration/Pairs/PairCalls.h"

namespace InterfaceTest
{

namespace
{

// Builds the table of call pairs and narrows it by a filter. AllPairs names its pairs through
// PairName; SelectPairs cuts the filter into patterns with Split and tests each pair through
// MatchesAny, which hands both orders of the name to MatchesGlob. Nothing here keeps state between
// calls.
bool MatchesGlob(const char* in_pattern, const char* in_text)
{
    if ('\0' == *in_pattern)
    {
        return '\0' == *in_text;
    }
    if ('*' == *in_pattern)
    {
        // The star either stands for nothing, or takes one character and stays for the next: on
        // "abc", the star of "a*c" takes "b" and leaves "c" to match.
        return MatchesGlob(in_pattern + 1, in_text) ||
               (('\0' != *in_text) && MatchesGlob(in_pattern, in_text + 1));
    }
    return ('\0' != *in_text) && (('?' == *in_pattern) || (*in_pattern == *in_text)) &&
           MatchesGlob(in_pattern + 1, in_text + 1);
}

std::vector<std::string> Split(const std::string& in_text, char in_separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= in_text.size())
    {
        const std::string::size_type end = in_text.find(in_separator, start);
        const std::string part =
            in_text.substr(start, (std::string::npos == end) ? std::string::npos : end - start);
        // Empty parts are dropped: "a::b:" gives "a" and "b", and an empty text gives no patterns.
        if (!part.empty())
        {
            parts.push_back(part);
        }
        if (std::string::npos == end)
        {
            break;
        }
        start = end + 1;
    }
    return parts;
}

std::string PairName(std::size_t in_first, std::size_t in_second, bool in_isOnTwoStatements)
{
    return PairCalls()[in_first].m_name + "+" + PairCalls()[in_second].m_name +
           (in_isOnTwoStatements ? "@two" : "");
}

bool MatchesAny(const std::vector<std::string>& in_patterns, const CallPair& in_pair)
{
    // "@two" stays last when the calls swap. A pattern must cover the whole name, so "A+B" does
    // not match "A+B@two", while "A+B*" does.
    const std::string reversed = PairName(in_pair.m_second, in_pair.m_first, in_pair.m_isOnTwoStatements);
    for (const std::string& pattern : in_patterns)
    {
        if (MatchesGlob(pattern.c_str(), in_pair.m_name.c_str()) ||
            MatchesGlob(pattern.c_str(), reversed.c_str()))
        {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<CallPair> AllPairs()
{
    const std::vector<PairCall>& calls = PairCalls();
    std::vector<CallPair> pairs;
    for (std::size_t first = 0; first < calls.size(); ++first)
    {
        // Starting at first keeps "B+A" from joining "A+B": three calls, two of them on a
        // statement, give 6 pairs and 3 more with "@two".
        for (std::size_t second = first; second < calls.size(); ++second)
        {
            pairs.push_back({first, second, false, PairName(first, second, false)});
            if (calls[first].m_isOnStatement && calls[second].m_isOnStatement)
            {
                pairs.push_back({first, second, true, PairName(first, second, true)});
            }
        }
    }
    return pairs;
}

std::vector<CallPair> SelectPairs(const std::vector<CallPair>& in_pairs, const std::string& in_filter)
{
    // Only the first '-' divides the filter; a later one belongs to a pattern that leaves pairs
    // out.
    const std::string::size_type minus = in_filter.find('-');
    const std::vector<std::string> included = Split(in_filter.substr(0, minus), ':');
    const std::vector<std::string> excluded =
        (std::string::npos == minus) ? std::vector<std::string>() : Split(in_filter.substr(minus + 1), ':');
    std::vector<CallPair> selected;
    for (const CallPair& pair : in_pairs)
    {
        // Leaving out wins over selecting, and "-A+*" starts from every pair because its first
        // half is empty.
        if ((included.empty() || MatchesAny(included, pair)) && !MatchesAny(excluded, pair))
        {
            selected.push_back(pair);
        }
    }
    return selected;
}

}  // namespace InterfaceTest
