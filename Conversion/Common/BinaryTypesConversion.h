// Fetched bytes handed to applications: as hexadecimal text and as a byte copy.
#pragma once

#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class IConversionListener;

// Two upper-case hexadecimal digits a byte. io_length is the buffer length
// in bytes on entry and the whole text's length (terminator not counted) on
// return. A text that does not fit with its terminator is cut to whole bytes
// and 01004 is posted; a length query writes and posts nothing. A negative
// source length that is no sentinel gives the bytes present, its magnitude,
// with 01004: the value goes on beyond them.
class BinaryTypesConversion
{
public:
    static void ConvertToChar(const void* in_source, std::int64_t in_sourceLength, char* io_target,
                              std::int64_t& io_length, IConversionListener& io_listener);
    static void ConvertToWChar(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                               std::int64_t& io_length, EncodingType in_encoding,
                               IConversionListener& io_listener);
};

// The bytes of a value into a C BINARY buffer, never terminated.
class VariableTypesConversion
{
public:
    // io_length is the buffer length on entry and the whole value's length on
    // return. The bytes that fit are copied, with 01004 when some did not or
    // when the source length is negative: a value the source itself cut,
    // whose magnitude is its length. A length query posts nothing.
    static void ConvertSqlToCIdent(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                                   std::int64_t& io_length, IConversionListener& io_listener);
};

}  // namespace Support
}  // namespace Orlek
