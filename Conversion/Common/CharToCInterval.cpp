// Fetched text, bare values and INTERVAL literals, read into the application's interval structure.
#include "Conversion/Common/CharToIntervalTypesConversion.h"

#include "Conversion/Common/IntervalFields.h"
#include "Conversion/Common/IntervalStructFields.h"
#include "Conversion/Common/TextScanning.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"

#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

// ClearTarget zeroes this many bytes and reports the same count as the length, so the value must
// match the structure that WriteCInterval fills.
const std::int64_t INTERVAL_SIZE = 28;

// Both rows list the thirteen kinds in the same order.
TDWType SqlIntervalOfCInterval(TDWType in_cType)
{
    // The distance from the DAY constant carries over from one row to the other. No range check is
    // made, so the caller must pass a C interval type.
    return static_cast<TDWType>(TDW_SQL_INTERVAL_DAY + (in_cType - TDW_C_INTERVAL_DAY));
}

void ClearTarget(void* io_target, std::int64_t& io_targetLength)
{
    // The length is reported even when there is no target to clear.
    io_targetLength = INTERVAL_SIZE;
    if (nullptr != io_target)
    {
        std::memset(io_target, 0, INTERVAL_SIZE);
    }
}

bool IsError(ConversionStatus in_status)
{
    // A truncated value counts as usable: it is still written, and the loss is posted afterwards.
    return CVS_SUCCESS != in_status && CVS_NEGATIVE_TRUNCATION != in_status &&
           CVS_POSITIVE_TRUNCATION != in_status;
}

}  // namespace

void CharToIntervalTypesConversion::ConvertErrorPosting(ConversionStatus in_status,
                                                        IConversionListener& io_listener)
{
    switch (in_status)
    {
        // Cutting moves a value towards zero, so -1.5 becomes -1, which is larger, while 1.5
        // becomes 1, which is smaller. PostStatus would report both as field overflows, so they
        // are caught here first.
        case CVS_NEGATIVE_TRUNCATION:
            return io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_UP));
        case CVS_POSITIVE_TRUNCATION:
            return io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN));
        default:
            return PostStatus(in_status, io_listener);
    }
}

void CharToIntervalTypesConversion::ConvertToCInterval(TDWType in_cType, const char* in_text,
                                                       std::size_t in_length, void* io_target,
                                                       std::int64_t& io_targetLength,
                                                       std::uint64_t in_leadingPrecision,
                                                       IConversionListener& io_listener,
                                                       IntervalParserFacade& io_facade)
{
    // Clearing comes before parsing, so text that fails leaves zeros and a set length rather than
    // old contents.
    ClearTarget(io_target, io_targetLength);
    IntervalFields fields;
    ConversionStatus status = CVS_SUCCESS;
    // The returned flag decides on writing, not the status: a value over the leading precision of
    // its own literal is written and still posts an overflow.
    if (ReadFieldsWithoutSeconds(SqlIntervalOfCInterval(in_cType), in_text, in_length, in_leadingPrecision,
                                 fields, status, io_facade))
    {
        WriteCInterval(in_cType, fields, io_target);
    }
    ConvertErrorPosting(status, io_listener);
}

void CharToIntervalTypesConversion::ConvertToCIntervalSeconds(
    TDWType in_cType, const char* in_text, std::size_t in_length, void* io_target,
    std::int64_t& io_targetLength, std::int16_t in_fractionPrecision, std::uint64_t in_leadingPrecision,
    IConversionListener& io_listener, IntervalParserFacade& io_facade)
{
    ClearTarget(io_target, io_targetLength);
    IntervalFields fields;
    const ConversionStatus status = ReadIntervalFields(SqlIntervalOfCInterval(in_cType), in_text, in_length,
                                                       in_fractionPrecision, in_leadingPrecision, fields,
                                                       io_facade);
    // Here the status alone decides, so an overflow of either leading precision leaves the cleared
    // target as it is.
    if (!IsError(status))
    {
        WriteCInterval(in_cType, fields, io_target);
    }
    ConvertErrorPosting(status, io_listener);
}

void CharToIntervalTypesConversion::ConvertWCharToCInterval(
    TDWType in_cType, const void* in_text, std::int64_t in_length, EncodingType in_encoding, void* io_target,
    std::int64_t& io_targetLength, std::int16_t in_fractionPrecision, std::uint64_t in_leadingPrecision,
    IConversionListener& io_listener, IntervalParserFacade& io_facade)
{
    const NarrowedText text(in_text, in_length, in_encoding);
    if (!text.IsValid())
    {
        // The two converters below clear the target themselves, but this path returns before
        // reaching them.
        ClearTarget(io_target, io_targetLength);
        return io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
    }
    const std::size_t length = static_cast<std::size_t>(text.GetLength());
    // Kinds without seconds take no fraction precision; a non-zero fraction in their text ends as
    // a truncation.
    if (!GetIntervalShape(in_cType).HasSeconds())
    {
        return ConvertToCInterval(in_cType, text.GetText(), length, io_target, io_targetLength,
                                  in_leadingPrecision, io_listener, io_facade);
    }
    ConvertToCIntervalSeconds(in_cType, text.GetText(), length, io_target, io_targetLength,
                              in_fractionPrecision, in_leadingPrecision, io_listener, io_facade);
}

}  // namespace Support
}  // namespace Orlek
