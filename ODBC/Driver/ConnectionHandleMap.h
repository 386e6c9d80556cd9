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

    void* AddConnection(Connection* in_connection) { return AddWithNewHandle(in_connection); }
    Connection* MapConnectionHandle(void* in_handle) { return Map(in_handle); }
    void RemoveConnection(void* in_handle) { Remove(in_handle); }
};

}  // namespace ODBC
}  // namespace Orlek
