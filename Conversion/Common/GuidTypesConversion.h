// GUIDs written as SQL text.
#pragma once

#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class IConversionListener;
struct TDWGuid;

// The 36 upper-case characters 8-4-4-4-12, without braces or terminator.
// A room under 36 characters is 22003 and writes nothing; io_length is the
// room in bytes on entry and the text's bytes on return.
class GuidTypesConversion
{
public:
    static void ConvertGuidToSqlChar(const TDWGuid& in_guid, char* io_target, std::int64_t& io_length,
                                     IConversionListener& io_listener);
    static void ConvertGuidToSqlWChar(const TDWGuid& in_guid, std::int64_t in_sourceLength, void* io_target,
                                      std::int64_t& io_length, EncodingType in_encoding,
                                      IConversionListener& io_listener);
};

}  // namespace Support
}  // namespace Orlek
