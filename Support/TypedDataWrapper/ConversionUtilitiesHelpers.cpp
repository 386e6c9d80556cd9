// ConversionUtilities: interval fields, signs and the checks of conversion results.
#include "Support/ConversionUtilities.h"

#include "Support/ConversionResult.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace Support
{

// Writes the field right-aligned and returns a pointer into io_buffer, usually not its start. With
// padding on, value 5, negative, precision 3 and a buffer of 6, the digit sits at index 4, zeros
// fill indexes 3 and 2, and the sign goes to index 1: "-005".
char* ConversionUtilities::GetLeadingIntervalField(std::uint32_t in_value, bool in_isNegative,
                                                   std::uint64_t in_leadingPrecision, char* io_buffer,
                                                   std::uint16_t in_bufferLength)
{
    ORLEK_ASSERT(io_buffer);
    ORLEK_ASSERT(in_bufferLength >= 2);
    // The 2 reserves room for the sign and the terminator.
    ORLEK_ASSERT(in_leadingPrecision <= static_cast<std::uint64_t>(in_bufferLength - 2));

    char* strValuePtr = NumberConverter::ConvertUInt32ToString(in_value, in_bufferLength, io_buffer);
    if (s_padIntervalLeadingField)
    {
        // Points at the terminator, so its distance from strValuePtr is the number of digits.
        const char* lastDigit = io_buffer + in_bufferLength - 1;
        while (static_cast<std::uint64_t>(lastDigit - strValuePtr) < in_leadingPrecision)
        {
            ORLEK_ASSERT(strValuePtr > io_buffer);
            *--strValuePtr = '0';
        }
    }
    if (in_isNegative)
    {
        ORLEK_ASSERT(strValuePtr > io_buffer);
        *--strValuePtr = '-';
    }
    ORLEK_ASSERT(strValuePtr >= io_buffer);
    return strValuePtr;
}

// Moves the caller's pointer and length past leading spaces and at most one sign. "  -12" with
// length 5 becomes "12" with length 2 and returns false.
bool ConversionUtilities::LTrimAndGetSign(const char*& io_text, std::size_t& io_length)
{
    while (io_length > 0 && ' ' == *io_text)
    {
        ++io_text;
        --io_length;
    }
    if (0 == io_length)
    {
        // Blank text counts as positive; the caller can recognise it by the zero length.
        return true;
    }
    if ('+' == *io_text || '-' == *io_text)
    {
        const bool isPositive = '+' == *io_text;
        ++io_text;
        --io_length;
        return isPositive;
    }
    return true;
}

bool ConversionUtilities::CheckConversionResultUnsafe(IWarningListener* in_warningListener,
                                                      ConversionResult* in_conversionResult,
                                                      std::int16_t in_column, std::int64_t in_row)
{
    ORLEK_ASSERT(in_warningListener);
    ORLEK_ASSERT(in_conversionResult);
    // Always asks Check to throw on errors; a truncation warning is posted and returns false.
    return in_conversionResult->Check(*in_warningListener, in_column, in_row, true);
}

}  // namespace Support
}  // namespace Orlek
