#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{

// The character encodings the system exchanges text in. Each value is the
// index of its ICU converter name and also travels as a plain number (the
// driver properties give the data source encodings numerically), so the
// values are fixed.
enum EncodingType : std::int32_t
{
    ENC_INVALID = -1,
    ENC_UTF8 = 0,
    ENC_UTF16_LE = 1,
    ENC_UTF16_BE = 2,
    ENC_UTF32_LE = 3,
    ENC_UTF32_BE = 4,
    ENC_LATIN1 = 5,
    ENC_CP1252 = 6,
    ENC_US_ASCII = 7,
    ENC_JIS = 17,
    ENC_IBM037 = 41,
    ENC_IBM_5348 = 96,
    ENC_CESU8 = 140,
    ENC_MAX = 140
};

}  // namespace Support
}  // namespace Orlek
