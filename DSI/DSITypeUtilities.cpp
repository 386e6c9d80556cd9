/*
 * Decodes hex text and writes binary or character values into SqlData cells, whole or one chunk at
 * a time. Character output takes the cheapest route that fits: a plain byte copy when source and
 * cell share an encoding, a single conversion when the worst-case result fits the request, and
 * otherwise a stream conversion that skips to the offset. No position is kept between calls, so
 * the caller passes the offset each time and should advance it by the length the cell actually
 * received, which can be less than the maximum asked for. Broken preconditions end in orlek_abort,
 * while bad hex text throws a DSIException.
 */
#include "DSI/DSITypeUtilities.h"

#include "DSI/DSIException.h"
#include "DSI/DSITypes.h"
#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/IWStreamConverter.h"
#include "Support/IWStreamConverterFactory.h"
#include "Support/IWStringConverter.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace Orlek
{
namespace DSI
{

using Support::EncodingInfo;
using Support::EncodingType;
using Support::SqlData;

namespace
{

// The do/while wrapper makes the check a single statement, so it can stand in an unbraced if/else.
// It does not depend on NDEBUG.
#define DSI_TYPE_CHECK(condition)                                                                      \
    do                                                                                                 \
    {                                                                                                  \
        if (!(condition))                                                                              \
        {                                                                                              \
            ::orlek_abort(__func__, "DSITypeUtilities", __LINE__, "Assertion Failed: %s", #condition); \
        }                                                                                              \
    } while (0)

// A copy that never writes past the cell's length after SetLength.
void CheckedCopy(SqlData* io_data, const void* in_source, std::int64_t in_count)
{
    const std::int64_t srclen = in_count;
    const std::int64_t dstsize = io_data->GetLength();
    // The length is read back from the cell, so a cell that took a smaller length than requested
    // is caught before the copy.
    DSI_TYPE_CHECK(srclen <= dstsize);
    // An empty value skips memcpy, so neither pointer has to be valid for a count of zero.
    if (0 < in_count)
    {
        std::memcpy(io_data->GetBuffer(), in_source, static_cast<std::size_t>(in_count));
    }
}

bool IsOwned(const SqlData* in_data)
{
    return Support::TDW_BUFFER_OWNED == in_data->GetMetadata()->GetBufferOwnership();
}

int HexDigit(char in_character)
{
    // toupper is undefined for negative values other than EOF, hence the cast for characters above
    // 0x7F. As an example, 'b' becomes 'B' and yields 66 - 65 + 10 = 11.
    const int upper = std::toupper(static_cast<unsigned char>(in_character));
    if (('0' <= upper) && (upper <= '9'))
    {
        return upper - '0';
    }
    if (('A' <= upper) && (upper <= 'F'))
    {
        return upper - 'A' + 10;
    }
    return -1;
}

Support::IWStreamConverterFactory* StreamConverterFactory()
{
    // The platform object has to be installed before the first conversion.
    DSI_TYPE_CHECK(nullptr != Support::Platform::s_platform);
    return Support::Platform::s_platform->GetWStreamConverterFactory();
}

Support::IWStringConverter* StringConverter()
{
    DSI_TYPE_CHECK(nullptr != Support::Platform::s_platform);
    return Support::Platform::s_platform->GetWStringConverter();
}

// The whole value converted at once, straight into the cell.
void ConvertWhole(const void* in_data, std::uint64_t in_length, EncodingType in_encoding, SqlData* io_data,
                  EncodingType in_target)
{
    Support::orlek_wstring decoded;
    const char16_t* units = nullptr;
    std::int32_t unitCount = 0;
    // UTF-16LE input is read in place as code units; other encodings are first decoded into a
    // temporary string, which must live until the conversion below is done.
    if (Support::ENC_UTF16_LE == in_encoding)
    {
        units = static_cast<const char16_t*>(in_data);
        unitCount = static_cast<std::int32_t>(in_length / 2);
    }
    else
    {
        decoded = Support::orlek_wstring(in_data, static_cast<std::int32_t>(in_length), in_encoding);
        units = decoded.GetConstBuffer();
        unitCount = decoded.GetLength();
    }
    Support::IWStringConverter* converter = StringConverter();
    const std::int64_t upperBound = converter->GetUpperBoundLengthAsEncoding(units, unitCount, in_target);
    // The cell is first sized for the worst case so the converter can write straight into its
    // buffer, then cut back to the bytes really written.
    io_data->SetLength(static_cast<std::uint32_t>(upperBound));
    bool conversionTruncated = false;
    const std::int64_t written = converter->ConvertFromWString(units, unitCount, io_data->GetBuffer(),
                                                               upperBound, in_target, conversionTruncated);
    io_data->SetLength(static_cast<std::uint32_t>(written));
    // The upper bound was meant to leave enough room, so truncation here means the bound itself
    // was wrong.
    DSI_TYPE_CHECK(!conversionTruncated);
}

// The part of the converted text from in_offset, at most in_maxSize bytes.
bool ConvertChunk(const void* in_data, std::uint64_t in_length, EncodingType in_encoding, SqlData* io_data,
                  EncodingType in_target, std::int64_t in_offset, std::int64_t in_maxSize,
                  std::uint32_t in_lengthUpperBound)
{
    // Each call starts a new converter at the beginning of the source, so a chunk at a high offset
    // costs the conversion of everything before it.
    Support::AutoPtr<Support::IWStreamConverter> converter(
        StreamConverterFactory()->MakeNewWStreamConverter(in_encoding, in_target, true));
    converter->SetSource(in_data, static_cast<std::int64_t>(in_length));

    const std::int64_t lengthUpperBound = in_lengthUpperBound;
    // The bound is a worst case, so an offset beyond the real end of the text can still pass this
    // check.
    DSI_TYPE_CHECK(in_offset <= lengthUpperBound);
    const std::int64_t targetUnit = EncodingInfo::GetNumBytesInCodeUnit(in_target);
    std::int64_t chunk = lengthUpperBound - in_offset;
    if ((RETRIEVE_ALL_DATA != in_maxSize) && (in_maxSize < chunk))
    {
        chunk = in_maxSize;
    }
    // The converter is always given one code unit more than the bytes wanted. The checks below
    // rely on that spare unit not being counted in what Convert returns.
    const std::int64_t size = chunk + targetUnit;

    std::int64_t capacity = size;
    std::int64_t prefixLength = 0;
    if (0 < in_offset)
    {
        // Skipping reuses this buffer, so a small chunk size must not force the skip into tiny
        // steps.
        capacity = std::max<std::int64_t>(size, 32768);
    }
    std::vector<unsigned char> buffer(static_cast<std::size_t>(capacity));

    if (0 < in_offset)
    {
        std::int64_t toSkip = in_offset;
        while (converter->HasTargetDataLeft())
        {
            // The room is capped at what is left to skip, so a pass cannot run beyond the offset.
            // For single-byte UTF-8 text and offset 100000 with a small chunk, three passes skip
            // 32767 bytes each and the fourth the remaining 1699.
            converter->SetTarget(buffer.data(), std::min(capacity, toSkip + targetUnit));
            const std::int64_t skipped = converter->Convert(true);
            DSI_TYPE_CHECK(skipped <= toSkip);
            if (0 == skipped)
            {
                // The offset falls inside the next code point: carry its tail.
                DSI_TYPE_CHECK(toSkip < ENCODINGINFO_MAX_BYTES_IN_CODEPOINT);
                // The room grows one code unit at a time, so that the first
                // conversion that writes anything writes exactly this code
                // point and not the ones after it.
                unsigned char codePoint[2 * ENCODINGINFO_MAX_BYTES_IN_CODEPOINT];
                std::int64_t charLen = 0;
                for (std::int64_t room = (toSkip / targetUnit + 1) * targetUnit;
                     (0 == charLen) && (room <= ENCODINGINFO_MAX_BYTES_IN_CODEPOINT); room += targetUnit)
                {
                    converter->SetTarget(codePoint, room + targetUnit);
                    charLen = converter->Convert(true);
                }
                // Also catches the case where no room up to the maximum produced anything, because
                // charLen is then 0 and toSkip is not.
                DSI_TYPE_CHECK((charLen >= toSkip) && (charLen <= ENCODINGINFO_MAX_BYTES_IN_CODEPOINT));
                // With one byte left to skip before a three-byte UTF-8 code point, a room of 2
                // writes nothing and a room of 3 writes it all; charLen is 3 and the last two
                // bytes open the chunk.
                prefixLength = charLen - toSkip;
                std::memcpy(buffer.data(), codePoint + toSkip, static_cast<std::size_t>(prefixLength));
                break;
            }
            toSkip -= skipped;
            if (0 == toSkip)
            {
                break;
            }
        }
    }

    std::int64_t total = prefixLength;
    bool moreData = false;
    if (prefixLength >= chunk)
    {
        // The carried tail alone fills the chunk: no room is left for the converter.
        total = chunk;
        // If one byte is asked for and two were carried, one is delivered and the other still
        // counts as more data. A maximum size of 0 also ends here and just reports whether
        // anything is left.
        moreData = (prefixLength > chunk) || converter->HasTargetDataLeft();
    }
    else
    {
        // New text goes behind the carried tail, and the spare code unit stays included in the
        // room.
        converter->SetTarget(buffer.data() + prefixLength, size - prefixLength);
        const std::int64_t written = converter->Convert(true);
        // A negative result from the converter counts as nothing written.
        total = prefixLength + std::max<std::int64_t>(written, 0);
        moreData = converter->HasTargetDataLeft();
    }
    io_data->SetLength(static_cast<std::uint32_t>(total));
    CheckedCopy(io_data, buffer.data(), total);
    return moreData;
}

}  // namespace

// The buffer must hold in_length / 2 bytes. "1F" gives high 1 and low 15, so the byte 0x1F. A
// length of 0 writes nothing, yet both pointers must still be non-null.
void DSITypeUtilities::HexStringToBinary(const char* in_hexString, std::uint64_t in_length,
                                         unsigned char* out_buffer)
{
    DSI_TYPE_CHECK(nullptr != in_hexString);
    DSI_TYPE_CHECK(nullptr != out_buffer);
    if (0 != (in_length % 2))
    {
        ORLEK_THROW(DSIException(MSG_KEY("DSIHexToBinaryConversionOddLengthError")));
    }
    for (std::uint64_t i = 0; i < in_length; i += 2)
    {
        const int high = HexDigit(in_hexString[i]);
        // The second digit is looked at only when the first is valid, so the error names the first
        // bad character. Bytes decoded before it remain in out_buffer.
        const int low = (0 <= high) ? HexDigit(in_hexString[i + 1]) : -1;
        if ((0 > high) || (0 > low))
        {
            const char bad = (0 > high) ? in_hexString[i] : in_hexString[i + 1];
            ORLEK_THROW(DSIException(MSG_KEY("DSIHexToBinaryConversionInvalidCharacterError"),
                                     {Support::orlek_wstring(&bad, 1, Support::ENC_UTF8)}));
        }
        out_buffer[i / 2] = static_cast<unsigned char>((high << 4) | low);
    }
}

bool DSITypeUtilities::OutputVarBinaryData(const void* in_data, std::uint64_t in_length, SqlData* io_data,
                                           std::int64_t in_offset, std::int64_t in_maxSize)
{
    DSI_TYPE_CHECK(nullptr != io_data);
    DSI_TYPE_CHECK(IsOwned(io_data));
    if (nullptr == in_data)
    {
        io_data->SetNull(true);
        return false;
    }
    const std::int64_t remaining = static_cast<std::int64_t>(in_length) - in_offset;
    const unsigned char* from = static_cast<const unsigned char*>(in_data) + in_offset;
    // With 10 bytes, offset 4 and a maximum of 4, 6 bytes remain, so 4 are copied and the answer
    // is true. The next call at offset 8 copies the last 2 and answers false.
    if ((RETRIEVE_ALL_DATA == in_maxSize) || (remaining <= in_maxSize))
    {
        io_data->SetLength(static_cast<std::uint32_t>(remaining));
        CheckedCopy(io_data, from, remaining);
        return false;
    }
    io_data->SetLength(static_cast<std::uint32_t>(in_maxSize));
    CheckedCopy(io_data, from, in_maxSize);
    return true;
}

bool DSITypeUtilities::OutputConvertedStringData(const void* in_data, std::uint64_t in_length,
                                                 EncodingType in_encoding, SqlData* io_data,
                                                 std::int64_t in_offset, std::int64_t in_maxSize)
{
    DSI_TYPE_CHECK(in_offset >= 0);
    DSI_TYPE_CHECK((RETRIEVE_ALL_DATA == in_maxSize) || (in_maxSize >= 0));
    DSI_TYPE_CHECK(nullptr != io_data);
    DSI_TYPE_CHECK(IsOwned(io_data));
    DSI_TYPE_CHECK(io_data->GetMetadata()->IsAnyCharacterType());
    if (nullptr == in_data)
    {
        io_data->SetNull(true);
        return false;
    }
    // Clears a null mark the cell may still carry from an earlier value.
    io_data->SetNull(false);
    const EncodingType target = io_data->GetMetadata()->GetEncoding();

    if (target == in_encoding)
    {
        DSI_TYPE_CHECK(in_offset <= static_cast<std::int64_t>(in_length));
        const std::int64_t remaining = static_cast<std::int64_t>(in_length) - in_offset;
        const unsigned char* from = static_cast<const unsigned char*>(in_data) + in_offset;
        if ((RETRIEVE_ALL_DATA == in_maxSize) || (remaining <= in_maxSize))
        {
            io_data->SetLength(static_cast<std::uint32_t>(remaining));
            CheckedCopy(io_data, from, remaining);
            return false;
        }
        // Makes the chunk end on a code unit boundary of the source. For UTF-16 from offset 4 with
        // a maximum of 5, 9 % 2 = 1, so 4 bytes are copied. Only code units are kept whole: a
        // surrogate pair or a multi-byte UTF-8 character can still be split between chunks.
        const std::int64_t cut = (in_offset + in_maxSize) % EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
        const std::int64_t count = in_maxSize - cut;
        io_data->SetLength(static_cast<std::uint32_t>(count));
        CheckedCopy(io_data, from, count);
        return true;
    }

    // Counts each source code unit as if it became the longest code point of the target. Ten bytes
    // of UTF-16 are 5 units, so for UTF-8 with up to 4 one-byte units each the bound is 20 bytes.
    const std::uint32_t lengthUpperBound =
        static_cast<std::uint32_t>(in_length / EncodingInfo::GetNumBytesInCodeUnit(in_encoding)) *
        EncodingInfo::GetNumBytesInCodeUnit(target) * EncodingInfo::GetMaxCodeUnitsInCodePoint(target);
    // When even the worst case fits, nothing can be left over. A value that only might fit goes
    // through ConvertChunk, which finds out from the converter whether data remains.
    if ((0 == in_offset) &&
        ((RETRIEVE_ALL_DATA == in_maxSize) || (static_cast<std::int64_t>(lengthUpperBound) <= in_maxSize)))
    {
        ConvertWhole(in_data, in_length, in_encoding, io_data, target);
        return false;
    }
    return ConvertChunk(in_data, in_length, in_encoding, io_data, target, in_offset, in_maxSize,
                        lengthUpperBound);
}

bool DSITypeUtilities::OutputWVarCharStringData(const Support::orlek_wstring* in_string, SqlData* io_data,
                                                std::int64_t in_offset, std::int64_t in_maxSize)
{
    DSI_TYPE_CHECK(nullptr != io_data);
    if ((nullptr == in_string) || in_string->IsNull())
    {
        io_data->SetNull(true);
        return false;
    }
    static const char16_t s_empty = 0;
    // Null data means SQL NULL further down, so an empty string passes the address of a real unit
    // to stay an empty value. Its length is 0, so the unit is not part of the value.
    const void* units = in_string->IsEmpty() ? static_cast<const void*>(&s_empty)
                                             : static_cast<const void*>(in_string->GetConstBuffer());
    return OutputConvertedStringData(units, static_cast<std::uint64_t>(in_string->GetLengthInBytes()),
                                     Support::ENC_UTF16_LE, io_data, in_offset, in_maxSize);
}

bool DSITypeUtilities::OutputWVarCharStringData(const Support::orlek_wstring& in_string, SqlData* io_data,
                                                std::int64_t in_offset, std::int64_t in_maxSize)
{
    return OutputWVarCharStringData(&in_string, io_data, in_offset, in_maxSize);
}

}  // namespace DSI
}  // namespace Orlek
