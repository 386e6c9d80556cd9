#pragma once

#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
// Converts a long value chunk by chunk into a sequence of caller buffers.
// Protocol for one part: SetTarget; while HasTargetDataLeft, Convert(false);
// -1 asks for the next chunk through SetSource; when the value has no more
// chunks, Convert(true) gives the part's final length.
class IWStreamConverter
{
public:
    virtual ~IWStreamConverter() {}

    // in_length bytes, or -3 (NTS) for a NUL-terminated text.
    virtual void SetSource(const void* in_buffer, std::int64_t in_length) = 0;

    // in_length bytes, or -3 (NTS) for the length of the text already in it.
    virtual void SetTarget(void* io_buffer, std::int64_t in_length) = 0;

    virtual bool CanConvert(EncodingType in_source, EncodingType in_target) const = 0;

    // The bytes written into the current target, or -1 when the source chunk
    // is used up before the target is full.
    virtual std::int64_t Convert(bool in_isLastChunk) = 0;

    virtual bool HasTargetDataLeft() const = 0;

    // Drops pending output, so that the next SetSource starts clean.
    virtual void ReInitialize() = 0;
};
}  // namespace Support
}  // namespace Orlek
