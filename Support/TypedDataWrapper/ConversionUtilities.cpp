#include "Support/ConversionUtilities.h"

namespace Orlek
{
namespace Support
{
// Values at load; constant-initialised, so no translation unit can see them unset.
bool ConversionUtilities::s_keepNumstringLeadingZero = false;
bool ConversionUtilities::s_numstringTruncateZero = true;
bool ConversionUtilities::s_padIntervalLeadingField = false;
bool ConversionUtilities::s_keepZeroTimestampFraction = false;
bool ConversionUtilities::s_keepZeroTimeFraction = false;
bool ConversionUtilities::s_UseStdlibStrtod = false;
}  // namespace Support
}  // namespace Orlek
