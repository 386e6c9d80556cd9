/*
 * Converts a wide name to narrow bytes in a given encoding or the application's own, falling back
 * to UTF-8.
 */
#include "NarrowName.h"

#include "Support/EncodingInfo.h"
#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace Support
{
std::string ToNarrowName(const orlek_wstring& in_name, EncodingType in_encoding)
{
    // ENC_INVALID is tested first, so GetNumBytesInCodeUnit is not asked about it.
    if ((ENC_INVALID == in_encoding) || (1 != EncodingInfo::GetNumBytesInCodeUnit(in_encoding)))
    {
        return in_name.GetAsAnsiString(ENC_UTF8);
    }
    return in_name.GetAsAnsiString(in_encoding);
}

std::string ToAppNarrowName(const orlek_wstring& in_name)
{
    return ToNarrowName(in_name, orlek_wstring::s_appCharEncoding);
}
}  // namespace Support
}  // namespace Orlek
