// The conversions of orlek_wstring from and to foreign encodings, through ICU.
#pragma once

#include "Support/EncodingType.h"

#include <unicode/unistr.h>

#include <cstdint>
#include <string>

namespace Orlek
{
namespace Support
{
// The one place where orlek_wstring converts foreign text, in both directions.
// Malformed input and unmappable characters are substituted, not reported.
namespace WStringConversion
{
// New UTF-16 text from in_length bytes (ORLEK_NTS: NUL-terminated) of an
// encoding; null bytes give null. Throws "ICUCreateUConverterErr" when the
// encoding has no converter and "ICUConvErr" when conversion fails.
icu::UnicodeString* ToUnicode(const void* in_bytes, std::int64_t in_length, EncodingType in_encoding);

// The text's bytes in an encoding, without a terminator. Throws
// "ICUCreateUConverterErr" or "ICUConvErrNotRecog".
std::string FromUnicode(const icu::UnicodeString& in_text, EncodingType in_encoding);
}  // namespace WStringConversion
}  // namespace Support
}  // namespace Orlek
