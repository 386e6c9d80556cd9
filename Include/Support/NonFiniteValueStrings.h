// The texts of the non-finite floating-point values, narrow and wide.
#pragma once

#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace Support
{
// Texts of the special floating-point values.
constexpr const char POS_INF_STR[] = "INFINITY";
constexpr const char NEG_INF_STR[] = "-INFINITY";
constexpr const char NAN_STR[] = "NaN";

// Wide forms. They are built at load; a static initialiser of another unit
// must not read them.
extern const orlek_wstring POS_INF_WSTR;
extern const orlek_wstring NEG_INF_WSTR;
extern const orlek_wstring NAN_WSTR;
extern const orlek_wstring EMPTY_WSTR;

}  // namespace Support
}  // namespace Orlek
