// Fetched text, bare values and INTERVAL literals, read into the application's interval structure.
#include "Conversion/Common/CharToIntervalTypesConversion.h"

#include "Conversion/Common/IntervalFields.h"
#include "Conversion/Common/IntervalStructFields.h"
#include "Conversion/Common/ResultDirections.h"
#include "Conversion/Common/SingleRowConversionListener.h"
#include "Conversion/Common/TextScanning.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/TDWIntervals.h"

#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

const std::int64_t INTERVAL_SIZE = 28;

// Both rows list the thirteen kinds in the same order.
TDWType SqlIntervalOfCInterval(TDWType in_cType)
{
    return static_cast<TDWType>(TDW_SQL_INTERVAL_DAY + (in_cType - TDW_C_INTERVAL_DAY));
}

void ClearTarget(void* io_target, std::int64_t& io_targetLength)
{
    io_targetLength = INTERVAL_SIZE;
    if (nullptr != io_target)
    {
        std::memset(io_target, 0, INTERVAL_SIZE);
    }
}

// The sign byte follows the record's 32-bit fields; the parameter reader
// writes it with every record it stores, and only then.
const std::uint8_t UNWRITTEN = 0xFF;

std::size_t SignOffset(TDWType in_sqlType)
{
    return GetSqlIntervalRecordSize(in_sqlType) - 4;
}

// Parses with the reader of the parameter side, which reports a dropped part
// as an interval field overflow after storing the value; stored, that result
// is the fetch side's fractional truncation.
ConversionStatus ReadWithoutSeconds(TDWType in_sqlType, const char* in_text, std::size_t in_length,
                                    std::uint64_t in_leadingPrecision, IntervalFields& out_fields,
                                    IConversionListener& io_listener, IntervalParserFacade& io_facade)
{
    std::uint8_t record[INTERVAL_SIZE];
    std::memset(record, UNWRITTEN, sizeof(record));
    SingleRowConversionListener result;
    std::int64_t recordLength = sizeof(record);
    CharToIntervalTypesConversion::ConvertToSqlInterval(in_sqlType, in_text, in_length, record, recordLength,
                                                        0, in_leadingPrecision, result, &io_facade);
    if (UNWRITTEN == record[SignOffset(in_sqlType)])
    {
        if (result.HasResult())
        {
            io_listener.Post(*result.TakeResult());
        }
        return CVS_INVALID_VALUE;
    }
    ReadSqlInterval(in_sqlType, record, out_fields);
    if (!result.HasResult())
    {
        return CVS_SUCCESS;
    }
    return out_fields.m_isNegative ? CVS_NEGATIVE_TRUNCATION : CVS_POSITIVE_TRUNCATION;
}

// One of the four readers with seconds, and the fields of the record it filled.
template <typename Record>
ConversionStatus ReadSecondsRecord(ConversionStatus (*in_reader)(const char*, std::size_t, std::int16_t,
                                                                 Record&, IntervalParserFacade&),
                                   TDWType in_sqlType, const char* in_text, std::size_t in_length,
                                   std::int16_t in_fractionPrecision, IntervalFields& out_fields,
                                   IntervalParserFacade& io_facade)
{
    Record record;
    const ConversionStatus status = in_reader(in_text, in_length, in_fractionPrecision, record, io_facade);
    ReadSqlInterval(in_sqlType, &record, out_fields);
    return status;
}

ConversionStatus ReadWithSeconds(TDWType in_sqlType, const char* in_text, std::size_t in_length,
                                 std::int16_t in_fractionPrecision, IntervalFields& out_fields,
                                 IntervalParserFacade& io_facade)
{
    switch (in_sqlType)
    {
        case TDW_SQL_INTERVAL_SECOND:
            return ReadSecondsRecord(&CharToIntervalTypesConversion::CharToSecondsInterval, in_sqlType,
                                     in_text, in_length, in_fractionPrecision, out_fields, io_facade);
        case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
            return ReadSecondsRecord(&CharToIntervalTypesConversion::CharToMinuteToSecondInterval, in_sqlType,
                                     in_text, in_length, in_fractionPrecision, out_fields, io_facade);
        case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            return ReadSecondsRecord(&CharToIntervalTypesConversion::CharToHourToSecondInterval, in_sqlType,
                                     in_text, in_length, in_fractionPrecision, out_fields, io_facade);
        default:
            return ReadSecondsRecord(&CharToIntervalTypesConversion::CharToDayToSecondInterval, in_sqlType,
                                     in_text, in_length, in_fractionPrecision, out_fields, io_facade);
    }
}

bool IsError(ConversionStatus in_status)
{
    return CVS_SUCCESS != in_status && CVS_NEGATIVE_TRUNCATION != in_status &&
           CVS_POSITIVE_TRUNCATION != in_status;
}

}  // namespace

void CharToIntervalTypesConversion::ConvertErrorPosting(ConversionStatus in_status,
                                                        IConversionListener& io_listener)
{
    switch (in_status)
    {
        case CVS_SUCCESS:
            return;
        case CVS_INVALID_VALUE:
            return io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        case CVS_FRACTION_OVERFLOW:
            return io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_INVALID));
        case CVS_NEGATIVE_OVERFLOW:
            return io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_TOO_SMALL));
        case CVS_POSITIVE_OVERFLOW:
            return io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_TOO_LARGE));
        case CVS_NEGATIVE_TRUNCATION:
            return io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_UP));
        default:
            return io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN));
    }
}

void CharToIntervalTypesConversion::ConvertToCInterval(TDWType in_cType, const char* in_text,
                                                       std::size_t in_length, void* io_target,
                                                       std::int64_t& io_targetLength,
                                                       std::uint64_t in_leadingPrecision,
                                                       IConversionListener& io_listener,
                                                       IntervalParserFacade& io_facade)
{
    ClearTarget(io_target, io_targetLength);
    IntervalFields fields;
    const ConversionStatus status = ReadWithoutSeconds(SqlIntervalOfCInterval(in_cType), in_text, in_length,
                                                       in_leadingPrecision, fields, io_listener, io_facade);
    if (IsError(status))
    {
        return;
    }
    WriteCInterval(in_cType, fields, io_target);
    ConvertErrorPosting(status, io_listener);
}

void CharToIntervalTypesConversion::ConvertToCIntervalSeconds(
    TDWType in_cType, const char* in_text, std::size_t in_length, void* io_target,
    std::int64_t& io_targetLength, std::int16_t in_fractionPrecision, std::uint64_t in_leadingPrecision,
    IConversionListener& io_listener, IntervalParserFacade& io_facade)
{
    ClearTarget(io_target, io_targetLength);
    const TDWType sqlType = SqlIntervalOfCInterval(in_cType);
    IntervalFields fields;
    const ConversionStatus status =
        ReadWithSeconds(sqlType, in_text, in_length, in_fractionPrecision, fields, io_facade);
    if (IsError(status))
    {
        return ConvertErrorPosting(status, io_listener);
    }
    const IntervalShape shape = GetIntervalShape(in_cType);
    if (GetFieldDigits(fields.m_field[shape.m_first]) > in_leadingPrecision)
    {
        return io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(OverflowBySign(fields.m_isNegative)));
    }
    if (!AreIntervalFieldsValid(shape, fields))
    {
        return io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
    }
    WriteCInterval(in_cType, fields, io_target);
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
        ClearTarget(io_target, io_targetLength);
        return io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
    }
    const std::size_t length = static_cast<std::size_t>(text.GetLength());
    if (GetIntervalShape(in_cType).HasSeconds())
    {
        return ConvertToCIntervalSeconds(in_cType, text.GetText(), length, io_target, io_targetLength,
                                         in_fractionPrecision, in_leadingPrecision, io_listener, io_facade);
    }
    ConvertToCInterval(in_cType, text.GetText(), length, io_target, io_targetLength, in_leadingPrecision,
                       io_listener, io_facade);
}

}  // namespace Support
}  // namespace Orlek
