// The handles of connections.
#pragma once

#include "ODBC/Driver/HandleMap.h"

namespace Orlek
{
namespace ODBC
{

class Connection;

class ConnectionHandleMap : public HandleMap<Connection>
{
public:
    using HandleMap<Connection>::HandleMap;
    // Held lookups and withdrawal (HandleMap), instantiated where Connection is complete.
    using HandleMap<Connection>::Hold;
    using HandleMap<Connection>::Withdraw;
    using HandleMap<Connection>::WithdrawHeld;
    using HandleMap<Connection>::Restore;

    void* AddConnection(Connection* in_connection) { return AddWithNewHandle(in_connection); }
    Connection* MapConnectionHandle(void* in_handle) { return Map(in_handle); }
    void RemoveConnection(void* in_handle) { Remove(in_handle); }
};

}  // namespace ODBC
}  // namespace Orlek
