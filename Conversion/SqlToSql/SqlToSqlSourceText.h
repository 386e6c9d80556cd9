// The text of a character source for the parsers: narrow text as it is, wide text narrowed to a byte a code
// unit.
#pragma once

#include "Conversion/Common/TextScanning.h"
#include "Support/AutoPtr.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingInfo.h"
#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Runs in_parse(text, length) on the source text. A code unit above 0xFF has
// no narrow character and is an invalid character value; wide text without a
// whole code unit reads as empty text and needs no buffer.
template <typename Parse>
AutoPtr<ConversionResult> WithSourceText(const void* in_text, std::int64_t in_length, bool in_isWide,
                                         EncodingType in_encoding, Parse in_parse)
{
    if (!in_isWide)
    {
        return in_parse(static_cast<const char*>(in_text), in_length);
    }
    if (in_length < EncodingInfo::GetNumBytesInCodeUnit(in_encoding))
    {
        return in_parse("", 0);
    }
    const NarrowedText narrow(in_text, in_length, in_encoding);
    if (!narrow.IsValid())
    {
        return INVALID_CHAR_VAL_FOR_CAST();
    }
    return in_parse(narrow.GetText(), narrow.GetLength());
}

}  // namespace Support
}  // namespace Orlek
