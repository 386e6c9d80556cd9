// File names, paths and keys as the narrow bytes the operating system takes.
#pragma once

#include "Support/EncodingType.h"

#include <string>

namespace Orlek
{
namespace Support
{
class orlek_wstring;

// A file name, path or key as the narrow bytes that the operating system
// takes. An encoding with wider code units cannot name a file, so UTF-8 stands
// in for it, as it does for an encoding that is not set yet.
std::string ToNarrowName(const orlek_wstring& in_name, EncodingType in_encoding);

// The same in the application's narrow encoding.
std::string ToAppNarrowName(const orlek_wstring& in_name);
}  // namespace Support
}  // namespace Orlek
