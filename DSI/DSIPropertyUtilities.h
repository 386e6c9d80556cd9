#pragma once

#include <cstdint>

namespace Orlek
{
namespace DSI
{

class IConnection;

// The SQL_TXN_CAPABLE answers, by the numbers of the ODBC constants.
enum DSITransactionCapability : std::uint16_t
{
    DSI_TC_NONE = 0,
    DSI_TC_DML = 1,
    DSI_TC_ALL = 2,
    DSI_TC_DDL_COMMIT = 3,
    DSI_TC_DDL_IGNORE = 4
};

// Sets or tests groups of connection properties that belong together. Every
// value goes through the connection's own SetProperty.
class DSIPropertyUtilities
{
public:
    static void SetCatalogSupport(IConnection* in_connection, bool in_isSupported);

    // The access mode stays read-write either way; only the data source's
    // read-only answer follows the argument.
    static void SetReadOnly(IConnection* in_connection, bool in_isReadOnly);

    static void SetSchemaSupport(IConnection* in_connection, bool in_isSupported);

    static void SetStoredProcedureSupport(IConnection* in_connection, bool in_isSupported);

    static void SetTransactionSupport(IConnection* in_connection, DSITransactionCapability in_level);

    // False also when the properties cannot be read; the failure is logged.
    static bool HasSchemaSupport(IConnection* in_connection);
};

}  // namespace DSI
}  // namespace Orlek
