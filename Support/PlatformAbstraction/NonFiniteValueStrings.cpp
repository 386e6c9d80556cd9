/*
 * Decodes the narrow infinity, NaN and empty texts as UTF-8 once, giving shared wide-string
 * constants for them.
 */
#include "Support/NonFiniteValueStrings.h"

namespace Orlek
{
namespace Support
{
const orlek_wstring POS_INF_WSTR(POS_INF_STR, ORLEK_NTS, ENC_UTF8);
const orlek_wstring NEG_INF_WSTR(NEG_INF_STR, ORLEK_NTS, ENC_UTF8);
const orlek_wstring NAN_WSTR(NAN_STR, ORLEK_NTS, ENC_UTF8);
const orlek_wstring EMPTY_WSTR("", ORLEK_NTS, ENC_UTF8);

}  // namespace Support
}  // namespace Orlek
