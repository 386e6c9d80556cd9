// The rule of the cells from character SQL types to C dates, times, timestamps, GUIDs and bytes.
#include "Conversion/SqlToC/SqlToCCharDateTimeRules.h"

#include "Conversion/Common/BinaryTypesConversion.h"
#include "Conversion/Common/StringTypesConversion.h"
#include "Conversion/SqlToC/SqlToCCharacterText.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWGuid.h"

#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

const std::int64_t DATE_SIZE = 6;
const std::int64_t TIMESTAMP_SIZE = 16;
const std::int64_t GUID_STRUCT_SIZE = 16;

// The parsers store only a value they accept; reading the target first keeps
// it as it was after a refusal, and a length query parses into zeroed scratch alike.
template <typename T>
T CurrentValue(const void* in_target)
{
    T value{};
    if (nullptr != in_target)
    {
        std::memcpy(static_cast<void*>(&value), in_target, sizeof(value));
    }
    return value;
}

template <typename T>
void StoreValue(const T& in_value, void* io_target)
{
    if (nullptr != io_target)
    {
        std::memcpy(io_target, static_cast<const void*>(&in_value), sizeof(in_value));
    }
}

void ParseDate(const char* in_text, std::int64_t in_length, void* io_target, IConversionListener& io_listener)
{
    TDWDate date = CurrentValue<TDWDate>(io_target);
    StringTypesConversion::StringToDate(in_text, in_length, false, date.Year, date.Month, date.Day,
                                        io_listener);
    StoreValue(date, io_target);
}

// SQL_TIME_STRUCT has no fraction: it is read and dropped.
void ParseTime(const char* in_text, std::int64_t in_length, void* io_target, IConversionListener& io_listener)
{
    struct
    {
        std::uint16_t hour;
        std::uint16_t minute;
        std::uint16_t second;
    } time = CurrentValue<decltype(time)>(io_target);
    std::uint32_t fraction = 0;
    StringTypesConversion::StringToTime(in_text, in_length, false, 0, time.hour, time.minute, time.second,
                                        fraction, io_listener);
    StoreValue(time, io_target);
}

// A TDWGuid carries a valid flag beyond the 16 bytes of SQLGUID.
void ParseGuid(const char* in_text, std::int64_t in_length, void* io_target, IConversionListener& io_listener)
{
    TDWGuid guid;
    std::int64_t stored = 0;
    StringTypesConversion::ConvertCharToSqlGuid(in_text, in_length, &guid, stored, io_listener);
    if (0 != stored && nullptr != io_target)
    {
        std::memcpy(io_target, static_cast<const void*>(&guid), GUID_STRUCT_SIZE);
    }
}

// Passes every result on and notes whether one was more than the warning of
// a cut fraction.
class FailureWatch : public IConversionListener
{
public:
    explicit FailureWatch(IConversionListener& io_listener) : m_listener(io_listener), m_hasFailed(false) {}

    void Post(const ConversionResult& in_result) override
    {
        m_hasFailed = m_hasFailed || CONV_FRACTIONAL_TRUNCATION != in_result.GetConversionState();
        m_listener.Post(in_result);
    }

    bool HasFailed() const { return m_hasFailed; }

private:
    IConversionListener& m_listener;
    bool m_hasFailed;
};

// Parsed into a fresh value, so that a date alone is midnight whatever the
// buffer held, and a refused text leaves the buffer as it was.
void ParseTimestamp(const char* in_text, std::int64_t in_length, std::int16_t in_precision, void* io_target,
                    IConversionListener& io_listener)
{
    TDWTimestamp value;
    FailureWatch watch(io_listener);
    StringTypesConversion::StringToTimestamp(in_text, in_length, false, in_precision, &value, watch);
    if (!watch.HasFailed())
    {
        StoreValue(value, io_target);
    }
}

}  // namespace

CharToDateTimeRule::CharToDateTimeRule(TDWType in_sourceType, TDWType in_targetType,
                                       const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target)
    : m_targetType(in_targetType),
      m_isWide(IsWideCharacterType(in_sourceType)),
      m_sourceEncoding(in_source.GetEncoding()),
      m_precision(in_target.GetPrecision())
{
}

void CharToDateTimeRule::operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                                    std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    if (TDW_C_BINARY == m_targetType)
    {
        VariableTypesConversion::ConvertSqlToCIdent(in_source, in_sourceLength, io_target, io_targetLength,
                                                    io_listener);
        return;
    }
    // A GUID reports its length only once its text is read.
    if (TDW_C_GUID != m_targetType)
    {
        io_targetLength = TDW_C_TYPE_TIMESTAMP == m_targetType ? TIMESTAMP_SIZE : DATE_SIZE;
    }
    const CharacterValueText text(in_source, in_sourceLength, m_isWide, m_sourceEncoding);
    if (!text.IsValid())
    {
        io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    ConvertNarrow(text.GetText(), text.GetLength(), io_target, io_targetLength, io_listener);
}

void CharToDateTimeRule::ConvertNarrow(const char* in_text, std::int64_t in_length, void* io_target,
                                       std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    switch (m_targetType)
    {
        case TDW_C_TYPE_DATE:
            io_targetLength = DATE_SIZE;
            ParseDate(in_text, in_length, io_target, io_listener);
            break;
        case TDW_C_TYPE_TIME:
            io_targetLength = DATE_SIZE;
            ParseTime(in_text, in_length, io_target, io_listener);
            break;
        case TDW_C_TYPE_TIMESTAMP:
            io_targetLength = TIMESTAMP_SIZE;
            ParseTimestamp(in_text, in_length, m_precision, io_target, io_listener);
            break;
        default:
            io_targetLength = GUID_STRUCT_SIZE;
            ParseGuid(in_text, in_length, io_target, io_listener);
            break;
    }
}

template class SqlToCConverter<CharToDateTimeRule>;

}  // namespace Support
}  // namespace Orlek
