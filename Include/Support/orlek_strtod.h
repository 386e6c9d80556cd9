#pragma once

namespace Orlek
{
namespace Support
{
// Decimal text to the nearest double, correctly rounded for any number of
// digits (ties to even), whatever the process locale. Accepts leading blanks,
// a sign, digits with an optional '.', and an optional exponent; no hex, no
// infinity or NaN words. out_end (when not null) receives the position just
// past the number, or in_text itself when there is none (the result is then
// +0). Overflow gives an infinity and underflow a zero of the text's sign;
// nothing is reported through errno.
double orlek_strtod(const char* in_text, char** out_end);
}  // namespace Support
}  // namespace Orlek
