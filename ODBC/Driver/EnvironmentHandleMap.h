// The handles of environments.
#pragma once

#include "ODBC/Driver/HandleMap.h"

namespace Orlek
{
namespace ODBC
{

class Environment;

class EnvironmentHandleMap : public HandleMap<Environment>
{
public:
    using HandleMap<Environment>::HandleMap;
    // Held lookups and withdrawal (HandleMap), instantiated where Environment is complete.
    using HandleMap<Environment>::Hold;
    using HandleMap<Environment>::Withdraw;
    using HandleMap<Environment>::WithdrawHeld;
    using HandleMap<Environment>::Restore;

    void* AddEnvironment(Environment* in_environment) { return AddWithNewHandle(in_environment); }
    Environment* MapEnvironmentHandle(void* in_handle) { return Map(in_handle); }
    void RemoveEnvironment(void* in_handle) { Remove(in_handle); }
};

}  // namespace ODBC
}  // namespace Orlek
