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
};

}  // namespace DriverSupport
}  // namespace Orlek
