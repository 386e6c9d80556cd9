// The direction a result names for a value that did not fit or lost digits.
#pragma once

#include "Support/ConversionResult.h"

namespace Orlek
{
namespace Support
{

// A negative value overflows below the range, any other above it.
inline TypeConversionOverflowSpecifier OverflowBySign(bool in_isNegative)
{
    return in_isNegative ? TCO_TOO_SMALL : TCO_TOO_LARGE;
}

// Digits cut toward zero round a negative value up and any other down.
inline TypeConversionFractionalTruncationSpecifier CutBySign(bool in_isNegative)
{
    return in_isNegative ? TCFT_ROUNDED_UP : TCFT_ROUNDED_DOWN;
}

}  // namespace Support
}  // namespace Orlek
