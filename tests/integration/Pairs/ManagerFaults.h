// The pairs that a driver manager cannot run: both calls crash in the manager's own code, whatever the
// driver does, so a run through that manager leaves them out by name.
#pragma once

#include <string>
#include <vector>

namespace InterfaceTest
{

struct ManagerFault
{
    // Pair patterns, as CALL_PAIRS_FILTER takes them (either call first; without "@two", one statement).
    std::string m_pairs;
    // The manager's function that crashes, and why.
    std::string m_reason;
};

// The pairs that the driver manager in_manager crashes on by itself (none for the driver loaded alone).
const std::vector<ManagerFault>& ManagerFaults(const std::string& in_manager);

// ManagerFaults(in_manager) as the patterns of a filter's '-' part, separated by ':'.
std::string ManagerFaultPatterns(const std::string& in_manager);

}  // namespace InterfaceTest
