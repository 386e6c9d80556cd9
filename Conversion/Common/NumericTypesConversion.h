// Exact numbers written as text, and numbers read as bits.
#pragma once

#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>

struct tagSQL_NUMERIC_STRUCT;

namespace Orlek
{
namespace Support
{

class IConversionListener;
class TDWExactNumericType;
struct TDWSecondInterval;
struct TDWSingleFieldInterval;

// Every exact numeric value that becomes text, in any direction, is written
// here, so one value always has one text.
class NumericTypesConversion
{
public:
    // --- Fetched values into the application's structures (in NumericTypesConversionSqlToC.cpp) ---

    // Fills the SQL_NUMERIC_STRUCT at io_target (a scratch one when null, so a
    // length query posts alike) with the value at in_scale, cut toward zero.
    // More digits than in_precision posts 22003 by sign and writes nothing; a
    // cut non-zero digit posts 01S07 by sign.
    static void ConvertToExactNumeric(const TDWExactNumericType& in_value, void* io_target,
                                      std::int16_t in_precision, std::int16_t in_scale,
                                      IConversionListener& io_listener);

    // The integer part into the one field of a single-field SQL_INTERVAL_STRUCT
    // (in_code: 1 year to 6 second), the first in_secondsPrecision fraction
    // digits for a second. 22015 by sign when the integer part needs more
    // digits than in_leadingPrecision, or than nine; 01S07 by sign for a cut
    // fraction. The structure is cleared and signed first.
    static void ConvertExactNumToSingleFieldInterval(const TDWExactNumericType& in_value, int in_code,
                                                     void* io_target, std::uint64_t in_leadingPrecision,
                                                     std::int16_t in_secondsPrecision,
                                                     IConversionListener& io_listener);

    // An integer, as sign and magnitude, into a single-field interval: typed
    // and signed first, then 22015 by sign when the magnitude needs more
    // digits than in_leadingPrecision or reaches 10^9.
    static void ConvertIntToSingleFieldInterval(bool in_isNegative, std::uint64_t in_magnitude, int in_code,
                                                void* io_target, std::uint64_t in_leadingPrecision,
                                                IConversionListener& io_listener);

    // The same as the bulk rows fill it from a value of the SQL integer type
    // in_sourceType: a magnitude with more digits than in_leadingPrecision
    // overflows upward whatever its sign, only 0 downward; one from 10^9 up
    // overflows by sign from a source of 32 bits or fewer (a signed one
    // stores it first) and upward from a 64-bit one, whose most negative
    // value alone overflows downward.
    static void ConvertIntToSingleFieldIntervalInBulk(TDWType in_sourceType, bool in_isNegative,
                                                      std::uint64_t in_magnitude, int in_code,
                                                      void* io_target, std::uint64_t in_leadingPrecision,
                                                      IConversionListener& io_listener);

    // 0 and 1 are stored as they are; a value between them or between 1 and 2
    // is cut with 01S07; below 0 or from 2 up is out of range.
    static void ConvertNumToBit(const TDWExactNumericType& in_value, std::uint8_t& out_value,
                                IConversionListener& io_listener);

    // Writes the value as plain ASCII text into in_target. io_length is the
    // room in bytes on entry and the whole text's length on return; with
    // in_terminate a NUL follows the text and needs room too. A room that
    // cannot hold the sign and the digits before the point (or a value's
    // trailing zeros) is out of range and writes nothing; a fraction that does
    // not fit is cut with 01004. The source length is not read.
    static void ConvertExactNumericToChar(const TDWExactNumericType* in_value, std::int64_t in_sourceLength,
                                          char* in_target, std::int64_t& io_length,
                                          IConversionListener& io_listener, bool in_terminate);

    // The same, returning the number of characters stored (without the NUL).
    static std::int64_t FormatExactNumeric(const TDWExactNumericType& in_value, char* in_target,
                                           std::int64_t& io_length, IConversionListener& io_listener,
                                           bool in_terminate);

    // The text in the code units of in_encoding, lengths in bytes; written
    // whole or not at all (out of range). A null target only reports the length.
    static void ConvertExactNumericToWChar(const TDWExactNumericType* in_value, std::int64_t in_sourceLength,
                                           void* in_target, std::int64_t& io_length, EncodingType in_encoding,
                                           IConversionListener& io_listener, bool in_terminate);

    // Reads the application's numeric structure with the application's own
    // precision (which bytes of the magnitude count) and scale, and rescales it
    // to the target scale. A dropped non-zero digit, or a value the record
    // cannot hold, posts 22003 by sign; the cut value stays. True after a post.
    static bool ConvertCExactNumericToSqlDecimal(const tagSQL_NUMERIC_STRUCT* in_source,
                                                 std::int16_t in_cPrecision, std::int16_t in_cScale,
                                                 TDWExactNumericType* out_target,
                                                 std::int64_t& out_targetLength, std::int16_t in_targetScale,
                                                 std::int16_t in_targetPrecision,
                                                 IConversionListener& io_listener);

    // The integer part as the interval's one field: 22015 by sign when it
    // needs more digits than the leading precision (or than nine), 01S07 by
    // sign when a fraction was dropped. The sign is stored first, always.
    static void ConvertCNumToSqlSingleFieldInterval(TDWExactNumericType in_value,
                                                    TDWSingleFieldInterval* out_target,
                                                    std::int64_t& out_targetLength,
                                                    std::int16_t in_leadingPrecision,
                                                    IConversionListener& io_listener);

    // The same for INTERVAL SECOND, keeping in_fractionPrecision digits of the
    // fraction; dropped non-zero digits post 01S07 by sign.
    static void ConvertCNumToSqlSecondInterval(const tagSQL_NUMERIC_STRUCT* in_source,
                                               TDWSecondInterval* out_target, std::int64_t& out_targetLength,
                                               std::uint64_t in_leadingPrecision,
                                               std::int16_t in_fractionPrecision,
                                               IConversionListener& io_listener);
    // The same for a value already read.
    static void ConvertExactNumToSqlSecondInterval(const TDWExactNumericType& in_value,
                                                   TDWSecondInterval* out_target,
                                                   std::int64_t& out_targetLength,
                                                   std::uint64_t in_leadingPrecision,
                                                   std::int16_t in_fractionPrecision,
                                                   IConversionListener& io_listener);
};

}  // namespace Support
}  // namespace Orlek
