// The direction a value failed or was cut in, from its sign, for the results the rules post.
#pragma once

#include "Support/ConversionResult.h"

namespace Orlek
{
namespace Support
{

// Out of range or overflowing a field: below the range when negative.
inline TypeConversionOverflowSpecifier OverflowBySign(bool in_isNegative)
{
    return in_isNegative ? TCO_TOO_SMALL : TCO_TOO_LARGE;
}

// A value cut toward zero is greater than it was when it was negative.
inline TypeConversionFractionalTruncationSpecifier CutBySign(bool in_isNegative)
{
    return in_isNegative ? TCFT_ROUNDED_UP : TCFT_ROUNDED_DOWN;
}

}  // namespace Support
}  // namespace Orlek
