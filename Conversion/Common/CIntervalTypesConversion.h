// Application intervals written as SQL text, numbers and SQL intervals.
#pragma once

#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>
#include <string>

struct tagSQL_INTERVAL_STRUCT;

namespace Orlek
{
namespace Support
{

class IConversionListener;
class TDWExactNumericType;

// Every result posted here is an error for a parameter. The C type decides
// which fields of the structure count; interval_type is not read.
class CIntervalTypesConversion
{
public:
    // The interval's text: the leading field (zero-padded to the leading
    // precision while s_padIntervalLeadingField is on), then the smaller
    // fields with two digits each and, with a fractional precision, a point
    // and that many digits. False after posting 22015: a field out of range,
    // a leading field longer than the leading precision. A fraction longer
    // than the fractional precision posts 22015 and is written as zeros.
    static bool ConvertCIntervalToAnsiCharArray(TDWType in_cType, const tagSQL_INTERVAL_STRUCT& in_value,
                                                std::uint64_t in_leadingPrecision,
                                                std::int16_t in_fractionPrecision, std::string& out_text,
                                                IConversionListener& io_listener);

    // The text into a narrow or wide (in_encoding code units) target without
    // terminator; a text longer than io_length bytes is 22001 and writes
    // nothing. io_length becomes the bytes written.
    static void ConvertCIntervalToSqlChar(TDWType in_cType, const tagSQL_INTERVAL_STRUCT& in_value,
                                          std::uint64_t in_leadingPrecision,
                                          std::int16_t in_fractionPrecision, char* io_target,
                                          std::int64_t& io_length, IConversionListener& io_listener);
    static void ConvertCIntervalToSqlWChar(TDWType in_cType, const tagSQL_INTERVAL_STRUCT& in_value,
                                           std::uint64_t in_leadingPrecision,
                                           std::int16_t in_fractionPrecision, void* io_target,
                                           EncodingType in_encoding, std::int64_t& io_length,
                                           IConversionListener& io_listener);

    template <TDWType C>
    static void ConvertCIntervalToSqlChar(const tagSQL_INTERVAL_STRUCT& in_value,
                                          std::uint64_t in_leadingPrecision,
                                          std::int16_t in_fractionPrecision, char* io_target,
                                          std::int64_t& io_length, IConversionListener& io_listener)
    {
        ConvertCIntervalToSqlChar(C, in_value, in_leadingPrecision, in_fractionPrecision, io_target,
                                  io_length, io_listener);
    }

    // A single-field interval's field, with its sign, into a SQL integer:
    // 22003 when it does not fit (a negative interval never fits an unsigned
    // integer). in_sqlType is one of the eight integer types.
    static void ConvertCIntervalToSqlInteger(TDWType in_cType, const tagSQL_INTERVAL_STRUCT& in_value,
                                             TDWType in_sqlType, void* io_target,
                                             IConversionListener& io_listener);

    // YEAR, MONTH, DAY, HOUR or MINUTE as an exact number at scale 0; 22003
    // when a non-zero value has more than in_integerDigits digits.
    static void ConvertCIntervalToSqlExactNumeric(TDWType in_cType, const tagSQL_INTERVAL_STRUCT& in_value,
                                                  std::uint32_t in_integerDigits,
                                                  TDWExactNumericType* io_target, std::int64_t& io_length,
                                                  IConversionListener& io_listener);

    // SECOND with its fraction of in_fractionPrecision digits at the target
    // scale: 22015 when the fraction has more digits than that precision,
    // 22003 when the seconds or the fraction do not fit the target.
    static void ConvertCIntervalSecondToSqlExactNumeric(const tagSQL_INTERVAL_STRUCT& in_value,
                                                        std::int16_t in_fractionPrecision,
                                                        TDWExactNumericType* io_target,
                                                        std::int16_t in_precision, std::int16_t in_scale,
                                                        std::int64_t& io_length,
                                                        IConversionListener& io_listener);

    // Into a SQL interval of the same family: fields folded into a finer
    // leading field, split over coarser ones, copied otherwise; a non-zero
    // value the target cannot hold, a folded leading field too long (stored
    // as 0) or a fraction that cannot be rescaled exactly posts 22015
    // without direction; a leading field longer than the target's leading
    // precision posts 22015 by sign and stays. Always writes the whole record.
    static void ConvertCIntervalToSqlInterval(TDWType in_cType, const tagSQL_INTERVAL_STRUCT& in_value,
                                              std::int16_t in_cFractionPrecision, TDWType in_sqlType,
                                              void* io_target, std::int16_t in_sqlFractionPrecision,
                                              std::uint64_t in_sqlLeadingPrecision,
                                              IConversionListener& io_listener);
};

// A fraction of in_sourcePrecision digits as one of in_targetPrecision digits,
// exactly; otherwise 22015 without direction is posted and 0 returned.
std::uint32_t CTSConvertFractionalSeconds(std::uint32_t in_fraction, std::int16_t in_sourcePrecision,
                                          std::int16_t in_targetPrecision, IConversionListener& io_listener);

}  // namespace Support
}  // namespace Orlek
