// A handle's diagnostics, with the object behind the handle held while they are read or written.
#pragma once

#include "ODBC/Driver/HandleHolds.h"

#include <sql.h>

namespace Orlek
{
namespace ODBC
{

class Connection;
class Descriptor;
class DiagManager;
class Driver;
class Environment;
class Statement;

// Looks the handle up in the map of its ODBC handle type and holds its object
// until this goes, also while a teardown of it is under way (the diagnostics
// are admitted then); Get() is null for an unknown type or handle.
class HeldDiagnostics
{
public:
    HeldDiagnostics(SQLSMALLINT in_handleType, SQLHANDLE in_handle);
    ~HeldDiagnostics();

    HeldDiagnostics(const HeldDiagnostics&) = delete;
    HeldDiagnostics& operator=(const HeldDiagnostics&) = delete;

    DiagManager* Get() const { return m_diagnostics; }

private:
    // One of them holds the object, the implementation descriptors asked before the application ones.
    HandleHold<Environment> m_environment;
    HandleHold<Connection> m_connection;
    HandleHold<Statement> m_statement;
    HandleHold<Descriptor> m_descriptor;
    DiagManager* m_diagnostics;
};

}  // namespace ODBC
}  // namespace Orlek
