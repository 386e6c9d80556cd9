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

    // A fetched GUID into a C WCHAR buffer (GuidTextSqlToC.cpp): the text and a
    // zero unit, or 22003 when the buffer cannot hold 37 code units, which
    // writes nothing and leaves io_length, the buffer length, as it was; else
    // io_length becomes the text's bytes.
    static void ConvertGuidToWChar(const TDWGuid& in_guid, void* io_target, std::int64_t& io_length,
                                   EncodingType in_encoding, IConversionListener& io_listener);
};

}  // namespace Support
}  // namespace Orlek
