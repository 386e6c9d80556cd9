// The product values the Divero driver hands to the product helper at start-up.
#pragma once

namespace Orlek
{
namespace Divero
{
class AOUtilities
{
public:
    // The identity file name, driver name and version, product name, the
    // driver-wide file's variable postfix and suffix, and the default vendor.
    static void SetProductInfo();
};
}  // namespace Divero
}  // namespace Orlek
