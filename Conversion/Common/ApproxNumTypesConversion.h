// Approximate numbers written as text, and into exact numbers and single-field intervals.
#pragma once

#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class IConversionListener;
class TDWExactNumericType;
class orlek_wstring;

// One double has one text whichever direction it travels: parameters use the
// unterminated instances, fetched values the terminated ones.
class ApproxNumTypesConversion
{
public:
    // T: TDW_C_FLOAT, TDW_C_DOUBLE, TDW_SQL_REAL, TDW_SQL_FLOAT or TDW_SQL_DOUBLE
    // (a float source keeps 7 significant digits, a double 15). io_length is
    // the room in bytes on entry and the text's length on return; a null
    // target only reports the length. Unterminated: the sign, the digits
    // before the point and any exponent must fit (else 22003, nothing
    // written); only fraction digits are cut, with 01S07 by sign, and the
    // bytes kept are reported. Terminated: room for the NUL is kept, and
    // the whole text's length is reported after a cut.
    template <TDWType T, bool t_terminate>
    static void ConvertToChar(const void* in_source, std::int64_t in_sourceLength, char* io_target,
                              std::int64_t& io_length, IConversionListener& io_listener);

    // The same text in code units of in_encoding; lengths in bytes, and the
    // bytes stored are reported.
    template <TDWType T, bool t_terminate>
    static void ConvertToWChar(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                               std::int64_t& io_length, EncodingType in_encoding,
                               IConversionListener& io_listener);

    // "INFINITY", "-INFINITY" or "NaN", never cut: too little room is 22003.
    static void ConvertSpecialToChar(const char* in_text, char* io_target, std::int64_t& io_length,
                                     IConversionListener& io_listener, bool in_terminate);
    static void ConvertSpecialToWChar(const orlek_wstring& in_text, void* io_target, std::int64_t& io_length,
                                      EncodingType in_encoding, IConversionListener& io_listener,
                                      bool in_terminate);

    // The text of a value, as ConvertToChar builds it, with the non-template
    // body the instances share. in_digits: 7 or 15.
    static void FormatToChar(double in_value, int in_digits, bool in_terminate, char* io_target,
                             std::int64_t& io_length, IConversionListener& io_listener);
    static void FormatToWChar(double in_value, int in_digits, bool in_terminate, void* io_target,
                              std::int64_t& io_length, EncodingType in_encoding,
                              IConversionListener& io_listener);

    // The integer part as the field of a single-field interval (the seconds
    // and in_fractionPrecision fraction digits for INTERVAL SECOND, in_isSecond):
    // 22015 by sign above nine or in_leadingPrecision digits, and for NaN;
    // a fraction dropped from another field posts 01S07 by sign.
    static void ConvertCApproxNumToSqlSingleFieldInterval(double in_value, std::uint64_t in_leadingPrecision,
                                                          std::int16_t in_fractionPrecision, bool in_isSecond,
                                                          void* io_target, IConversionListener& io_listener);

    // The value (17 significant digits of a double, 9 of a float) at the
    // target scale, cut (or rounded with in_round); 22003 by sign when it does
    // not fit the precision, 01S07 by sign when non-zero digits were cut.
    template <typename T>
    static void ConvertCApproxNumToSqlNumeric(T in_value, TDWExactNumericType* io_target,
                                              std::int64_t& out_length, std::int16_t in_scale,
                                              std::int16_t in_precision, IConversionListener& io_listener,
                                              bool in_round);
};

#define ORLEK_APPROX_TEXT(T, terminate)                                          \
    extern template void ApproxNumTypesConversion::ConvertToChar<T, terminate>(  \
        const void*, std::int64_t, char*, std::int64_t&, IConversionListener&);  \
    extern template void ApproxNumTypesConversion::ConvertToWChar<T, terminate>( \
        const void*, std::int64_t, void*, std::int64_t&, EncodingType, IConversionListener&);
#define ORLEK_APPROX_TEXT_TYPES(X) \
    X(TDW_C_FLOAT, false)          \
    X(TDW_C_FLOAT, true)           \
    X(TDW_C_DOUBLE, false)         \
    X(TDW_C_DOUBLE, true)          \
    X(TDW_SQL_REAL, false)         \
    X(TDW_SQL_REAL, true)          \
    X(TDW_SQL_FLOAT, false)        \
    X(TDW_SQL_FLOAT, true)         \
    X(TDW_SQL_DOUBLE, false)       \
    X(TDW_SQL_DOUBLE, true)
ORLEK_APPROX_TEXT_TYPES(ORLEK_APPROX_TEXT)
#undef ORLEK_APPROX_TEXT

extern template void ApproxNumTypesConversion::ConvertCApproxNumToSqlNumeric<float>(
    float, TDWExactNumericType*, std::int64_t&, std::int16_t, std::int16_t, IConversionListener&, bool);
extern template void ApproxNumTypesConversion::ConvertCApproxNumToSqlNumeric<double>(
    double, TDWExactNumericType*, std::int64_t&, std::int16_t, std::int16_t, IConversionListener&, bool);

}  // namespace Support
}  // namespace Orlek
