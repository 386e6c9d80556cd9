#pragma once

#include <cstddef>
#include <cstdint>

namespace Orlek
{
namespace Support
{
class ConversionResult;
class IWarningListener;

// Process-wide switches that change how values are written as text and how
// floating-point text is read, and the small helpers the converters share.
// The ODBC layer writes the switches from the driver's properties while the
// driver starts, before any conversion runs; afterwards they are only read.
class ConversionUtilities
{
public:
    // A '0' before the point of an exact numeric value below 1.
    static bool s_keepNumstringLeadingZero;

    // How fraction digits of exact numeric text are handled in a buffer.
    static bool s_numstringTruncateZero;

    // Whether the leading field of interval text is padded.
    static bool s_padIntervalLeadingField;

    // A zero fraction of a timestamp is still written.
    static bool s_keepZeroTimestampFraction;

    // A zero fraction of a time is still written.
    static bool s_keepZeroTimeFraction;

    // Floating-point text is read by orlek_strtod when set, else by the
    // faster std::from_chars; both round correctly.
    static bool s_UseStdlibStrtod;

    // --- Helpers shared by the converters ---

    // Writes the decimal digits of an interval's leading field right-aligned so
    // that they end just before the buffer's last byte, which receives the NUL,
    // with '-' in front for a negative value and, while s_padIntervalLeadingField
    // is on, zeros up to in_leadingPrecision digits. Returns the field's start.
    static char* GetLeadingIntervalField(std::uint32_t in_value, bool in_isNegative,
                                         std::uint64_t in_leadingPrecision, char* io_buffer,
                                         std::uint16_t in_bufferLength);

    // Skips leading blanks (' ' only) and one sign character; returns false
    // for '-', true otherwise.
    static bool LTrimAndGetSign(const char*& io_text, std::size_t& io_length);

    // ConversionResult::Check that throws errors and posts warnings.
    static bool CheckConversionResultUnsafe(IWarningListener* in_warningListener,
                                            ConversionResult* in_conversionResult, std::int16_t in_column,
                                            std::int64_t in_row);
};
}  // namespace Support
}  // namespace Orlek
