// SQL dates, times, timestamps, binaries and GUIDs into their own types, text and binary images.
#include "Conversion/SqlToSql/SqlToSqlDateTimeRules.h"

#include "Conversion/Common/BinaryTypesConversion.h"
#include "Conversion/Common/DateTimeTypesConversion.h"
#include "Conversion/Common/GuidTypesConversion.h"
#include "Conversion/Common/SingleRowConversionListener.h"
#include "Conversion/SqlToSql/SqlToSqlCells.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"

#include <algorithm>
#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

// Converts dates, times, timestamps, byte strings, GUIDs and other fixed-size values from one SQL
// cell to another. The converter templates near the end only fix the value kinds and hand both
// cells to functions in the unnamed namespace. Each function that fills a target starts with
// BeginConversion and returns a null result when that declines, so neither buffer is touched
// before the check. Targets of variable length are sized with SetLength, and the length is then
// read back because the cell may grant less than was asked. A null result means there is nothing
// to report, while a truncation result can accompany a value that was written.
const std::uint32_t EXACT_IMAGE_SIZE = 68;
const std::uint32_t TIME_IMAGE_SIZE = 10;
// Sizes the stack buffer in ConvertFixedToBinary, so a fixed value that is copied there as its
// plain record must not be larger than this either.
const std::uint32_t LARGEST_IMAGE = EXACT_IMAGE_SIZE;

// Writes the text of a date, time or timestamp source with the shared
// fetched-text rules (which end it with a terminator, so one more unit is
// asked for); a null target only measures it.
void WriteDateTimeText(SqlValueKind in_kind, const void* in_value, std::int16_t in_precision, void* io_target,
                       std::int64_t& io_length, const SqlTypeMetadata& in_target,
                       IConversionListener& io_listener)
{
    // A wide target needs its encoding passed along, while a narrow one takes plain char output.
    // The precision matters only to times and timestamps, and any kind other than date or time is
    // read as a timestamp.
    const bool isWide = in_target.IsWideType();
    const EncodingType encoding = in_target.GetEncoding();
    char* narrow = static_cast<char*>(io_target);
    if (SVK_DATE == in_kind)
    {
        const TDWDate& date = *static_cast<const TDWDate*>(in_value);
        return isWide ? DateTimeTypesConversion::ConvertDateToWChar(
                            date.Year, date.Month, date.Day, io_target, io_length, encoding, io_listener)
                      : DateTimeTypesConversion::ConvertDateToChar(date.Year, date.Month, date.Day, narrow,
                                                                   io_length, io_listener);
    }
    if (SVK_TIME == in_kind)
    {
        const TDWTime& time = *static_cast<const TDWTime*>(in_value);
        return isWide ? DateTimeTypesConversion::ConvertTimeToWChar(time.Hour, time.Minute, time.Second,
                                                                    time.Fraction, in_precision, io_target,
                                                                    io_length, encoding, io_listener)
                      : DateTimeTypesConversion::ConvertTimeToChar(time.Hour, time.Minute, time.Second,
                                                                   time.Fraction, in_precision, narrow,
                                                                   io_length, io_listener);
    }
    const TDWTimestamp& timestamp = *static_cast<const TDWTimestamp*>(in_value);
    return isWide ? DateTimeTypesConversion::ConvertTimestampToWChar(timestamp, in_precision, io_target,
                                                                     io_length, encoding, io_listener)
                  : DateTimeTypesConversion::ConvertTimestampToChar(timestamp, in_precision, narrow,
                                                                    io_length, io_listener);
}

// The text is written at the source's precision; fraction digits it cuts
// are string truncation for a time and fractional truncation for a timestamp.
AutoPtr<ConversionResult> ConvertDateTimeToText(SqlValueKind in_kind, SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const SqlTypeMetadata& metadata = *io_target.GetMetadata();
    const std::int16_t precision = in_source.GetMetadata()->GetPrecision();
    const std::int64_t unit = GetUnitSize(io_target);
    SingleRowConversionListener listener;
    std::int64_t length = 0;
    // The first pass has no buffer and only fills in the length, without the terminator. A result
    // at this stage is returned before the target is sized or written.
    WriteDateTimeText(in_kind, in_source.GetBuffer(), precision, nullptr, length, metadata, listener);
    if (listener.HasResult())
    {
        return listener.TakeResult();
    }
    // Asks for one unit more than the text because the writer ends it with a terminator. The
    // length is read back into room since the target may be limited to less, and the second pass
    // must not write past it.
    io_target.SetLength(static_cast<std::uint32_t>(length + unit));
    std::int64_t room = io_target.GetLength();
    WriteDateTimeText(in_kind, in_source.GetBuffer(), precision, io_target.GetBuffer(), room, metadata,
                      listener);
    AutoPtr<ConversionResult> result = listener.TakeResult();
    // Only string truncation leaves usable text behind, so any other result goes back without the
    // final lengths being set.
    if (!result.IsNull() && CONV_STRING_TRUNCATION != result->GetConversionState())
    {
        return result;
    }
    // Takes the terminator's unit off again. With two-byte units, a 20-byte text and 16 bytes
    // granted, 16 / 2 - 1 leaves 7 units, so 14 bytes are kept; with 22 granted, all 20 are.
    const std::int64_t kept = std::min(length, (io_target.GetLength() / unit - 1) * unit);
    io_target.SetConvertedLength(kept);
    io_target.SetLength(static_cast<std::uint32_t>(kept));
    if (!result.IsNull() && SVK_TIMESTAMP == in_kind)
    {
        return FRACTIONAL_TRUNCATION_CONV_RESULT(TCFT_INVALID);
    }
    return result;
}

// Digits beyond the target's precision become zeros (cut, never rounded).
AutoPtr<ConversionResult> CutFraction(std::uint32_t& io_fraction, std::int16_t in_precision)
{
    // The fraction counts billionths, so unit is the weight of the last digit kept. At precision 3
    // it is 1000000, and 123456789 loses 456789 to become 123000000. At precision 9 it is 1 and
    // nothing is cut. Precision 0 gives 1000000000, which still fits 32 bits; a negative precision
    // would not.
    std::uint32_t unit = 1;
    for (int digit = in_precision; digit < 9; ++digit)
    {
        unit *= 10;
    }
    const std::uint32_t dropped = io_fraction % unit;
    if (0 == dropped)
    {
        return AutoPtr<ConversionResult>();
    }
    io_fraction -= dropped;
    return FRACTIONAL_TRUNCATION_CONV_RESULT(TCFT_ROUNDED_DOWN);
}

// Converts between the three record types by testing pairs in order, with later branches relying
// on earlier ones having returned. A time source that reaches its own branch therefore has a time
// target, and everything after that branch has a timestamp source.
AutoPtr<ConversionResult> ConvertDateTimeValue(SqlValueKind in_sourceKind, SqlValueKind in_targetKind,
                                               SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const void* source = in_source.GetBuffer();
    const std::int16_t precision = io_target.GetMetadata()->GetPrecision();
    if (SVK_TIME == in_sourceKind && SVK_TIMESTAMP == in_targetKind)
    {
        // The shared rule builds the timestamp and receives the target's precision, so CutFraction
        // is not called here. It reports the length and any result through the listener.
        SingleRowConversionListener listener;
        std::int64_t length = 0;
        DateTimeTypesConversion::ConvertSqlTimeToCTimestamp(*static_cast<const TDWTime*>(source),
                                                            static_cast<TDWTimestamp*>(io_target.GetBuffer()),
                                                            length, precision, listener);
        io_target.SetConvertedLength(length);
        return listener.TakeResult();
    }
    // The target kind is not looked at here: a date source fills a timestamp record, so the target
    // buffer must be one.
    if (SVK_DATE == in_sourceKind)
    {
        const TDWDate& date = *static_cast<const TDWDate*>(source);
        TDWTimestamp& timestamp = *static_cast<TDWTimestamp*>(io_target.GetBuffer());
        // Starts from a fresh record so that the time fields, which a date cannot supply, do not
        // keep what the buffer held before.
        timestamp = TDWTimestamp();
        timestamp.Year = date.Year;
        timestamp.Month = date.Month;
        timestamp.Day = date.Day;
        io_target.SetConvertedLength(sizeof(TDWTimestamp));
        return AutoPtr<ConversionResult>();
    }
    if (SVK_TIME == in_sourceKind)
    {
        TDWTime& time = *static_cast<TDWTime*>(io_target.GetBuffer());
        time = *static_cast<const TDWTime*>(source);
        io_target.SetConvertedLength(sizeof(TDWTime));
        // The reference points into the target buffer, so the cut changes the copy and leaves the
        // source value intact.
        return CutFraction(time.Fraction, precision);
    }
    const TDWTimestamp& timestamp = *static_cast<const TDWTimestamp*>(source);
    if (SVK_DATE == in_targetKind)
    {
        TDWDate& date = *static_cast<TDWDate*>(io_target.GetBuffer());
        date.Year = timestamp.Year;
        date.Month = timestamp.Month;
        date.Day = timestamp.Day;
        io_target.SetConvertedLength(sizeof(TDWDate));
        // A timestamp at exactly midnight loses nothing and gives no result. One at 00:00:01, or
        // with only a fraction set, is reported as truncated, though the date is written in both
        // cases.
        const bool hasTime =
            0 != timestamp.Hour || 0 != timestamp.Minute || 0 != timestamp.Second || 0 != timestamp.Fraction;
        return hasTime ? FRACTIONAL_TRUNCATION_CONV_RESULT(TCFT_ROUNDED_DOWN) : AutoPtr<ConversionResult>();
    }
    if (SVK_TIME == in_targetKind)
    {
        TDWTime& time = *static_cast<TDWTime*>(io_target.GetBuffer());
        // Dropping the date part is not reported; only fraction digits beyond the target's
        // precision give a result.
        time.Hour = timestamp.Hour;
        time.Minute = timestamp.Minute;
        time.Second = timestamp.Second;
        time.Fraction = timestamp.Fraction;
        io_target.SetConvertedLength(sizeof(TDWTime));
        return CutFraction(time.Fraction, precision);
    }
    TDWTimestamp& target = *static_cast<TDWTimestamp*>(io_target.GetBuffer());
    target = timestamp;
    io_target.SetConvertedLength(sizeof(TDWTimestamp));
    return CutFraction(target.Fraction, precision);
}

// Splits text targets from record targets, because text has to be measured and sized while a
// record has a fixed size.
AutoPtr<ConversionResult> ConvertDateTime(SqlValueKind in_sourceKind, SqlValueKind in_targetKind,
                                          SqlData& in_source, SqlData& io_target)
{
    if (SVK_NARROW == in_targetKind || SVK_WIDE == in_targetKind)
    {
        return ConvertDateTimeToText(in_sourceKind, in_source, io_target);
    }
    return ConvertDateTimeValue(in_sourceKind, in_targetKind, in_source, io_target);
}

// Source and target hold the same type, so the bytes need no interpretation. No length is
// requested here, so the target buffer must already have room for in_size bytes.
AutoPtr<ConversionResult> CopyFixed(std::uint32_t in_size, SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    std::memcpy(io_target.GetBuffer(), in_source.GetBuffer(), in_size);
    io_target.SetConvertedLength(in_size);
    return AutoPtr<ConversionResult>();
}

// Copies with memcpy because the cursor need not be aligned for T. The cursor moves by the size of
// T, so the argument's type decides the layout, and widening a field would shift all that follow
// it.
template <typename T>
std::uint8_t* Put(std::uint8_t* io_cursor, T in_value)
{
    std::memcpy(io_cursor, &in_value, sizeof(in_value));
    return io_cursor + sizeof(in_value);
}

// The bytes of an exact number: exponent, the magnitude's words, their count,
// then sign and invalid mark, each on its own alignment.
std::uint32_t WriteExactImage(const TDWExactNumericType& in_value, std::uint8_t* out_image)
{
    std::uint8_t* cursor = Put(out_image, in_value.GetExponent());
    const LargeInteger& magnitude = in_value.GetMagnitude();
    // Copies the whole word array, including words beyond the count, so the fields after it stay
    // at fixed offsets whatever the magnitude.
    std::memcpy(cursor, magnitude.GetWords(), LargeInteger::WORD_ARRAY_SIZE * sizeof(std::uint32_t));
    cursor += LargeInteger::WORD_ARRAY_SIZE * sizeof(std::uint32_t);
    cursor = Put(cursor, magnitude.GetWordCount());
    // This filler and the one at the end are written as explicit zeros, so equal numbers do not
    // differ in padding bytes.
    cursor = Put(cursor, std::uint16_t(0));
    cursor = Put(cursor, in_value.GetSign());
    cursor = Put(cursor, std::uint8_t(in_value.IsValid() ? 0 : 1));
    Put(cursor, std::uint16_t(0));
    // The size is a constant and not measured from the cursor, so a change to the fields written
    // above must be matched in EXACT_IMAGE_SIZE.
    return EXACT_IMAGE_SIZE;
}

// Packs the four fields back to back without the record's own padding, which is why the size
// returned is not taken from TDWTime.
std::uint32_t WriteTimeImage(const TDWTime& in_value, std::uint8_t* out_image)
{
    std::uint8_t* cursor = Put(out_image, in_value.Hour);
    cursor = Put(cursor, in_value.Minute);
    cursor = Put(cursor, in_value.Second);
    Put(cursor, in_value.Fraction);
    return TIME_IMAGE_SIZE;
}

// Every other fixed value is its record as the host lays it out, which is
// little-endian with the padding the record format names.
AutoPtr<ConversionResult> ConvertFixedToBinary(SqlValueKind in_kind, std::uint32_t in_size,
                                               SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    // The image is built aside first, so the target receives either all of it or nothing.
    std::uint8_t image[LARGEST_IMAGE] = {};
    std::uint32_t size = in_size;
    if (SVK_EXACT == in_kind)
    {
        size = WriteExactImage(*static_cast<const TDWExactNumericType*>(in_source.GetBuffer()), image);
    }
    else if (SVK_TIME == in_kind)
    {
        size = WriteTimeImage(*static_cast<const TDWTime*>(in_source.GetBuffer()), image);
    }
    else
    {
        std::memcpy(image, in_source.GetBuffer(), size);
    }
    // The full size is recorded before the room is checked, so it is set even when the conversion
    // fails. A time needs 10 bytes; a target limited to 8 gets an out-of-range result and no
    // partial bytes.
    io_target.SetConvertedLength(size);
    io_target.SetLength(size);
    if (io_target.GetLength() < size)
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(TCO_INVALID);
    }
    std::memcpy(io_target.GetBuffer(), image, size);
    return AutoPtr<ConversionResult>();
}

// Two hexadecimal digits a byte; a target that stays short keeps whole bytes
// and one character free, with 01004.
AutoPtr<ConversionResult> ConvertBinaryToText(SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const SqlTypeMetadata& metadata = *io_target.GetMetadata();
    const std::int64_t unit = GetUnitSize(io_target);
    // Widened to 64 bits before multiplying, so doubling a large source length cannot wrap. Three
    // bytes in two-byte units come to 12.
    const std::int64_t length = 2 * static_cast<std::int64_t>(in_source.GetLength()) * unit;
    // Records the length of the complete text, which stays set when the target is too short,
    // unlike in ConvertDateTimeToText, where the kept length is recorded.
    io_target.SetConvertedLength(length);
    io_target.SetLength(static_cast<std::uint32_t>(length + unit));
    std::int64_t room = io_target.GetLength();
    SingleRowConversionListener listener;
    if (metadata.IsWideType())
    {
        BinaryTypesConversion::ConvertToWChar(in_source.GetBuffer(), in_source.GetLength(),
                                              io_target.GetBuffer(), room, metadata.GetEncoding(), listener);
    }
    else
    {
        BinaryTypesConversion::ConvertToChar(in_source.GetBuffer(), in_source.GetLength(),
                                             static_cast<char*>(io_target.GetBuffer()), room, listener);
    }
    // On a result, one unit is set aside for the terminator and the rest is rounded down to an
    // even count, so no byte is split. With 8 narrow characters granted, 7 remain and 6 are kept,
    // which is three source bytes. The lower bound of 0 covers a target with no room at all.
    const std::int64_t kept = listener.HasResult()
                                  ? std::max<std::int64_t>(io_target.GetLength() / unit - 1, 0) / 2 * 2
                                  : length / unit;
    io_target.SetLength(static_cast<std::uint32_t>(kept * unit));
    return listener.TakeResult();
}

// The text length is fixed, so no measuring pass is needed. Unlike the date and binary text, no
// extra unit is requested for a terminator, and the length is not trimmed afterwards; a target
// that is too short is left to the shared rule and its listener.
AutoPtr<ConversionResult> ConvertGuidToText(SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const SqlTypeMetadata& metadata = *io_target.GetMetadata();
    const std::int64_t length = static_cast<std::int64_t>(TDWGuid::TEXT_LENGTH) * GetUnitSize(io_target);
    io_target.SetConvertedLength(length);
    io_target.SetLength(static_cast<std::uint32_t>(length));
    std::int64_t room = io_target.GetLength();
    const TDWGuid& guid = *static_cast<const TDWGuid*>(in_source.GetBuffer());
    SingleRowConversionListener listener;
    if (metadata.IsWideType())
    {
        GuidTypesConversion::ConvertGuidToSqlWChar(guid, in_source.GetLength(), io_target.GetBuffer(), room,
                                                   metadata.GetEncoding(), listener);
    }
    else
    {
        GuidTypesConversion::ConvertGuidToSqlChar(guid, static_cast<char*>(io_target.GetBuffer()), room,
                                                  listener);
    }
    return listener.TakeResult();
}

}  // namespace

// The class fixes the source kind and X the target kind, so all instances of these three templates
// share the one ConvertDateTime.
ORLEK_SQLTOSQL_BODY((typename X), DateCvt, (X),
                    ConvertDateTime(SVK_DATE, SqlValueKindOf<X>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename X), TimeCvt, (X),
                    ConvertDateTime(SVK_TIME, SqlValueKindOf<X>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename X), TimestampCvt, (X),
                    ConvertDateTime(SVK_TIMESTAMP, SqlValueKindOf<X>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename V), IdentFixedLenCvt, (V), CopyFixed(sizeof(V), in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename V), FixedToBinaryCvt, (V),
                    ConvertFixedToBinary(SqlValueKindOf<V>::Value, sizeof(V), in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename P), BinaryCvt, (P), ConvertBinaryToText(in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename P), GuidToCharCvt, (P), ConvertGuidToText(in_source, io_target))

void InstantiateSqlToSqlDateTimeConverters()
{
// The template bodies are defined in this source file, so the instances used elsewhere have to be
// created here. Including the cell list expands each of its blocks through this macro, which
// passes SSU_DATETIME along with the block's own arguments.
#define SQLTOSQL_BLOCK(selector, sources, targets) \
    ORLEK_SQLTOSQL_INSTANTIATE(SSU_DATETIME, selector, sources, targets)
#include "Conversion/SqlToSql/SqlToSqlCells.def"
}

}  // namespace Support
}  // namespace Orlek
