// Interval text, bare values and INTERVAL literals, read into SQL interval records.
#pragma once

#include "Support/EncodingType.h"
#include "Support/IntervalData.h"
#include "Support/TDWType.h"

#include <cstddef>
#include <cstdint>

namespace Orlek
{
namespace Support
{

class IConversionListener;
class IntervalParserFacade;
struct IntervalFields;
struct TDWDaySecondInterval;
struct TDWHourSecondInterval;
struct TDWMinuteSecondInterval;
struct TDWSecondInterval;

// What a parse of interval text found.
enum ConversionStatus
{
    CVS_SUCCESS = 0,
    CVS_INVALID_VALUE,
    CVS_FRACTION_OVERFLOW,
    CVS_NEGATIVE_OVERFLOW,
    CVS_POSITIVE_OVERFLOW,
    CVS_NEGATIVE_TRUNCATION,
    CVS_POSITIVE_TRUNCATION
};

// Year-month text: the fields read, which of them the text held (YEAR 1,
// MONTH 2) and what an INTERVAL literal said.
struct YearMonthValueStruct
{
    std::uint32_t m_year = 0;
    std::uint32_t m_month = 0;
    std::uint32_t m_leadingPrecision = 0;
    bool m_isSingleNumber = true;
    bool m_isNegative = false;
    bool m_isLeadingPrecisionSet = false;
    std::int32_t m_fieldMask = 0;
};

// Day-time text: the fields read (DAY 1, HOUR 2, MINUTE 4, SECOND 8 in the
// mask) and what an INTERVAL literal said. The fraction is the value of its
// m_fractionDigits written digits.
struct DaySecondValueStruct
{
    std::uint32_t m_day = 0;
    std::uint32_t m_hour = 0;
    std::uint32_t m_minute = 0;
    std::uint32_t m_second = 0;
    std::uint32_t m_fraction = 0;
    std::uint8_t m_fieldCount = 0;
    std::uint32_t m_leadingPrecision = 0;
    std::int16_t m_fractionalPrecision = 0;
    bool m_isNegative = false;
    bool m_isLeadingPrecisionSet = false;
    bool m_isFractionalPrecisionSet = false;
    std::int32_t m_fieldMask = 0;
    std::int16_t m_fractionDigits = 0;
};

// One text means one interval, sent or fetched: both directions read it
// here and differ only in how they report a status.
class CharToIntervalTypesConversion
{
public:
    // --- The parameter entries: every problem is posted as an error ---

    // Narrow text into the record of the SQL interval type in_sqlType; the
    // target length becomes the record's size. A null facade makes one for
    // the call.
    static void ConvertToSqlInterval(TDWType in_sqlType, const char* in_text, std::size_t in_length,
                                     void* io_target, std::int64_t& io_targetLength,
                                     std::int16_t in_fractionPrecision, std::uint64_t in_leadingPrecision,
                                     IConversionListener& io_listener, IntervalParserFacade* in_facade);

    // Wide text narrowed first; a character above U+00FF is 22018.
    static void ConvertWCharToSqlInterval(TDWType in_sqlType, const void* in_text, std::int64_t in_length,
                                          EncodingType in_encoding, void* io_target,
                                          std::int64_t& io_targetLength, std::int16_t in_fractionPrecision,
                                          std::uint64_t in_leadingPrecision, IConversionListener& io_listener,
                                          IntervalParserFacade* in_facade);

    // Posts what a status means for sent data: every problem is an error,
    // a dropped part an interval field overflow by sign.
    static void PostStatus(ConversionStatus in_status, IConversionListener& io_listener);

    // --- The literal step and the parsers, shared with fetching ---

    // Text read and folded into the fields of the SQL interval type
    // in_sqlType: a leading field wider than a literal's precision or than
    // in_leadingPrecision overflows by sign, fields the type cannot hold are
    // CVS_INVALID_VALUE. The fields are the value when the status is
    // CVS_SUCCESS or a truncation (a part of the value dropped).
    static ConversionStatus ReadIntervalFields(TDWType in_sqlType, const char* in_text, std::size_t in_length,
                                               std::int16_t in_fractionPrecision,
                                               std::uint64_t in_leadingPrecision, IntervalFields& out_fields,
                                               IntervalParserFacade& io_facade);

    static ConversionStatus CharIntervalLiteralToYearMonthInterval(const char* in_text, std::size_t in_length,
                                                                   YearMonthValueStruct& out_value,
                                                                   IntervalType in_kind,
                                                                   IntervalParserFacade& io_facade);
    static ConversionStatus CharIntervalLiteralToDaySecondInterval(const char* in_text, std::size_t in_length,
                                                                   DaySecondValueStruct& out_value,
                                                                   IntervalType in_kind,
                                                                   IntervalParserFacade& io_facade,
                                                                   std::int16_t in_fractionPrecision);

    static ConversionStatus CharToYearMonthInterval(const char* in_text, std::size_t in_length,
                                                    YearMonthValueStruct& out_value, IntervalType in_kind);
    static ConversionStatus CharToDaySecondInterval(const char* in_text, std::size_t in_length,
                                                    DaySecondValueStruct& out_value, IntervalType in_kind,
                                                    std::int16_t in_fractionPrecision);

    // One field after the leading one (one or two digits) or the leading
    // field (up to nine digits, a tenth overflows by in_isNegative).
    static ConversionStatus ParseIntervalField(const char*& io_cursor, const char* in_end, bool in_isLeading,
                                               bool in_isNegative, std::uint32_t& out_value);

    // Text read and folded into an interval with seconds, the fraction in
    // units of 10^-in_fractionPrecision. Nothing is written unless the status
    // is CVS_SUCCESS or a truncation.
    static ConversionStatus CharToSecondsInterval(const char* in_text, std::size_t in_length,
                                                  std::int16_t in_fractionPrecision,
                                                  TDWSecondInterval& out_value,
                                                  IntervalParserFacade& io_facade);
    static ConversionStatus CharToMinuteToSecondInterval(const char* in_text, std::size_t in_length,
                                                         std::int16_t in_fractionPrecision,
                                                         TDWMinuteSecondInterval& out_value,
                                                         IntervalParserFacade& io_facade);
    static ConversionStatus CharToHourToSecondInterval(const char* in_text, std::size_t in_length,
                                                       std::int16_t in_fractionPrecision,
                                                       TDWHourSecondInterval& out_value,
                                                       IntervalParserFacade& io_facade);
    static ConversionStatus CharToDayToSecondInterval(const char* in_text, std::size_t in_length,
                                                      std::int16_t in_fractionPrecision,
                                                      TDWDaySecondInterval& out_value,
                                                      IntervalParserFacade& io_facade);

    // Fetched text for the SQL interval type of a C interval without
    // seconds: out_fields are the ones to deliver with out_status, or, when
    // false, the target keeps zero and out_status is what to post. A leading
    // field wider than a literal's own precision is an overflow delivered
    // with its value, one wider than in_leadingPrecision an overflow
    // delivered without; a value that lost a part is delivered with the
    // truncation whatever its width.
    static bool ReadFieldsWithoutSeconds(TDWType in_sqlType, const char* in_text, std::size_t in_length,
                                         std::uint64_t in_leadingPrecision, IntervalFields& out_fields,
                                         ConversionStatus& out_status, IntervalParserFacade& io_facade);

    // --- Fetched text into the application's interval structure (CharToCInterval.cpp) ---
    // The 28 bytes of the target are cleared and io_targetLength becomes 28.
    // A leading field wider than in_leadingPrecision is 22015 by sign, a
    // value its fields cannot hold 22018; both leave the target zero. Dropped
    // fields or fraction digits are the warning 01S07 by sign, the value
    // written. A null target is checked alike and never written.

    // The nine C intervals without seconds, as ReadFieldsWithoutSeconds
    // reads them: a literal's own leading precision that the value exceeds
    // is 22015 with the value written.
    static void ConvertToCInterval(TDWType in_cType, const char* in_text, std::size_t in_length, void* io_target,
                                   std::int64_t& io_targetLength, std::uint64_t in_leadingPrecision,
                                   IConversionListener& io_listener, IntervalParserFacade& io_facade);

    // The four with seconds; the fraction in units of 10^-in_fractionPrecision.
    static void ConvertToCIntervalSeconds(TDWType in_cType, const char* in_text, std::size_t in_length,
                                          void* io_target, std::int64_t& io_targetLength,
                                          std::int16_t in_fractionPrecision, std::uint64_t in_leadingPrecision,
                                          IConversionListener& io_listener, IntervalParserFacade& io_facade);

    // Wide text narrowed first; a character above U+00FF is 22018 with the
    // target cleared.
    static void ConvertWCharToCInterval(TDWType in_cType, const void* in_text, std::int64_t in_length,
                                        EncodingType in_encoding, void* io_target, std::int64_t& io_targetLength,
                                        std::int16_t in_fractionPrecision, std::uint64_t in_leadingPrecision,
                                        IConversionListener& io_listener, IntervalParserFacade& io_facade);

    // Posts what a status means for fetched data: truncations are warnings.
    static void ConvertErrorPosting(ConversionStatus in_status, IConversionListener& io_listener);
};

}  // namespace Support
}  // namespace Orlek
