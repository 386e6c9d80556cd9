// The ODBC-layer hooks of drivers built on the shared driver services.
#pragma once

#include "DSI/ODBCSemantics.h"
#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace DriverSupport
{

class DSODBCSemantics : public DSI::ODBCSemantics
{
public:
    // Turkish key folding under a default locale whose language is "tr" or "az";
    // the locale is read anew on each call.
    static Support::orlek_wstring::CaseInsensitiveBehaviour GetCaseInsensitiveBehaviourForDriver();

    // The driver's key folding, for the keys of connection settings.
    Support::orlek_wstring::CaseInsensitiveBehaviour GetCaseInsensitiveBehaviourForConnSettings(
        DSI::IConnection* in_connection) override;

    // True while the connection ignores transactions; false for a connection of another base.
    bool AllowFakeTransactions(DSI::IConnection* in_connection) override;
};

}  // namespace DriverSupport
}  // namespace Orlek
