#pragma once

#include "Support/EncodingType.h"

namespace Orlek
{
namespace Support
{
class IWStreamConverter;

class IWStreamConverterFactory
{
public:
    virtual ~IWStreamConverterFactory() {}

    // Whether the code-unit transcoders may serve new converters.
    virtual void SetUseSiconv(bool in_useSiconv) = 0;

    // A new converter for the pair, owned by the caller.
    virtual IWStreamConverter* MakeNewWStreamConverter(EncodingType in_source, EncodingType in_target,
                                                       bool in_isNulTerminated) = 0;
};
}  // namespace Support
}  // namespace Orlek
