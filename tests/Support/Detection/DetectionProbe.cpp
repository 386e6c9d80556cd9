// Prints what driver-manager detection finds in this process:
// name|version|SQLWCHAR encoding|first installer library.
#include "Support/DMCharacteristics.h"

#include <cstdio>

int main()
{
    Orlek::Support::DMCharacteristics characteristics;
    const auto& libraries = characteristics.GetODBCInstLibList();
    std::printf("%s|%s|%d|%s\n", characteristics.GetName().c_str(), characteristics.GetVersion().c_str(),
                static_cast<int>(characteristics.GetEncoding()),
                libraries.empty() ? "" : libraries[0].c_str());
    return 0;
}
