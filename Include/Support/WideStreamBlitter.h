#pragma once

#include "Support/AbstractWideStreamConverter.h"

namespace Orlek
{
namespace Support
{
// Copies bytes unchanged; a part may end inside a multi-byte character.
class WideStreamBlitter : public AbstractWideStreamConverter
{
public:
    WideStreamBlitter(EncodingType in_sourceEncoding, EncodingType in_targetEncoding, bool in_isNulTerminated)
        : AbstractWideStreamConverter(in_sourceEncoding, in_targetEncoding, in_isNulTerminated)
    {
    }

protected:
    void DoConvert() override;
    void DoConvertWithNul() override;

    // Copies at most in_room bytes of the source.
    void DoConvert(std::int64_t in_room);
};
}  // namespace Support
}  // namespace Orlek
