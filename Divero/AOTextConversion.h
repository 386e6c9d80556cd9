// UTF-8 byte strings to and from orlek_wstring: narrow text in the Divero driver is always UTF-8.
#pragma once

#include "Support/EncodingType.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <string>

namespace Orlek
{
namespace Divero
{
inline std::string ToUtf8(const Support::orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(Support::ENC_UTF8);
}

inline Support::orlek_wstring FromUtf8(const std::string& in_text)
{
    return Support::orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()),
                                  Support::ENC_UTF8);
}
}  // namespace Divero
}  // namespace Orlek
