// The built-in product values of the Divero driver; the product identity file may replace them.
#include "Divero/Core/AOUtilities.h"

#include "DriverSupport/Core/DSProductHelper.h"
#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace Divero
{
void AOUtilities::SetProductInfo()
{
    DriverSupport::DSProductHelper::SetProductInfo(
        Support::orlek_wstring(L"DiveroODBC.did"), Support::orlek_wstring(L"Orlek Divero ODBC Driver"),
        Support::orlek_wstring(L"1.1.0.0001"), "Orlek Divero ODBC Driver", L"_DIVERO_ODBC_INI",
        L".diveroodbc.ini", Support::orlek_wstring(L"Orlek"));
}
}  // namespace Divero
}  // namespace Orlek
