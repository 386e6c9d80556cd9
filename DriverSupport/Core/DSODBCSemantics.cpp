// The ODBC-layer hooks of drivers built on the shared driver services.
#include "DriverSupport/Core/DSODBCSemantics.h"

#include "DriverSupport/Core/DSCommonConnection.h"
#include "Support/Platform.h"

namespace Orlek
{
namespace DriverSupport
{

using Support::orlek_wstring;

orlek_wstring::CaseInsensitiveBehaviour DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver()
{
    if (nullptr == Support::Platform::s_platform)
    {
        return orlek_wstring::CASE_INSENSITIVE_DEFAULT;
    }
    const orlek_wstring language = Support::Platform::s_platform->GetLocaleLanguage();
    if (language == orlek_wstring(L"tr") || language == orlek_wstring(L"az"))
    {
        return orlek_wstring::CASE_INSENSITIVE_TURKISH;
    }
    return orlek_wstring::CASE_INSENSITIVE_DEFAULT;
}

orlek_wstring::CaseInsensitiveBehaviour DSODBCSemantics::GetCaseInsensitiveBehaviourForConnSettings(
    DSI::IConnection*)
{
    return GetCaseInsensitiveBehaviourForDriver();
}

bool DSODBCSemantics::AllowFakeTransactions(DSI::IConnection* in_connection)
{
    DSCommonConnection* connection = dynamic_cast<DSCommonConnection*>(in_connection);
    return (nullptr != connection) && connection->IsTransactionIgnored();
}

}  // namespace DriverSupport
}  // namespace Orlek
