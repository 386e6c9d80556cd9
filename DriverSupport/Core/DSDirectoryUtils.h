// The directory of the loaded driver library.
#pragma once

#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace DriverSupport
{

class DSDirectoryUtils
{
public:
    // Ends in "/"; the null string while the loader cannot tell (asked again next time).
    static const Support::orlek_wstring& GetDirectoryPath();
};

}  // namespace DriverSupport
}  // namespace Orlek
