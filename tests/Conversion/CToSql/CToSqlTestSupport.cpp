// Parameter bindings for the C-to-SQL tests, and the process services they need.
#include "CToSqlTestSupport.h"

#include "Support/EncodingInfo.h"
#include "Support/SqlDataFactory.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWGuid.h"
#include "Support/TDWIntervals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace CToSqlTest
{

namespace
{

// The shared conversion environment, with dates taken from the clock read in
// one zone wherever the tests run.
class ConversionEnvironment : public Fake::ConversionEnvironment
{
public:
    // Sets the zone before the base class's SetUp, so that local time taken there or in a later
    // test is already UTC.
    void SetUp() override
    {
        // The final 1 overwrites a TZ already in the environment; with 0 the machine's own setting
        // would win.
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the new TZ, since a call such as localtime_r need not reread
        // the variable by itself.
        tzset();
        Fake::ConversionEnvironment::SetUp();
    }
};

::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new ConversionEnvironment());

using Fake::ScopedEncodings;

}  // namespace

// The length has two readings, because Binding hands it to SetLengthOrIntervalPrecision: Shape(50)
// gives a character column the length 50, while Shape(9, 6) gives an interval column a leading
// precision of 9.
SqlShape Shape(std::uint64_t in_length, std::int16_t in_precision, std::int16_t in_scale, bool in_isUnsigned)
{
    SqlShape shape;
    shape.length = in_length;
    shape.precision = in_precision;
    shape.scale = in_scale;
    shape.isUnsigned = in_isUnsigned;
    return shape;
}

SqlConverterFactory& Factory()
{
    // Built on the first call, not at program load, and kept until exit; callers get a reference
    // and own nothing.
    static SqlConverterFactory s_factory;
    return s_factory;
}

// Makes both cells and their metadata but no converter. Converter() builds that on first use,
// which leaves room to adjust the C metadata with ApplyCShape or to put in another converter with
// SetConverter.
Binding::Binding(std::int16_t in_cType, std::int16_t in_sqlType, const SqlShape& in_shape,
                 const Encodings& in_encodings)
    : m_encodings(in_encodings)
{
    const ScopedEncodings encodings(in_encodings);
    m_sqlMetadataFactory.reset(new SqlTypeMetadataFactory());
    m_cMetadataFactory.reset(new SqlCTypeMetadataFactory());
    // Has to come before the SqlCData below, which is made from this factory.
    m_cMetadataFactory->SetCCharEncoding(in_encodings.application);
    m_sqlMetadata.reset(m_sqlMetadataFactory->CreateNewSqlTypeMetadata(in_sqlType, in_shape.isUnsigned));
    m_sqlMetadata->SetLengthOrIntervalPrecision(in_shape.length);
    m_sqlMetadata->SetPrecision(in_shape.precision);
    m_sqlMetadata->SetScale(in_shape.scale);
    SqlDataFactory dataFactory;
    // Made only after length, precision and scale are set, since the SQL cell is created from this
    // metadata. m_sqlMetadata keeps the ownership.
    m_target.reset(dataFactory.CreateNewSqlData(m_sqlMetadata.get()));
    m_source.reset(new SqlCData(m_cMetadataFactory.get(), in_cType));
}

// Members are destroyed in reverse order of declaration, so both cells go before the metadata and
// factories they were made from.
Binding::~Binding() {}

// Asks the factory only while no converter is held, then returns the same one for every later
// value. C metadata therefore has to be set before the first call or conversion.
ICToSqlConverter& Binding::Converter()
{
    if (m_converter.IsNull())
    {
        // Builders read the process's application encoding.
        const ScopedEncodings encodings(m_encodings);
        m_converter = Factory().CreateNewCToSqlConverter(*m_source, *m_target, &m_warnings);
    }
    return *m_converter;
}

// Points the source cell at a private copy of the bytes and runs the converter, so the caller's
// buffer may go away afterwards. in_length must not be negative, as it becomes a std::size_t. The
// copy lasts until the next value replaces it.
AutoPtr<ConversionResult> Binding::Convert(const void* in_data, std::int64_t in_length)
{
    m_data.assign(static_cast<const char*>(in_data), static_cast<std::size_t>(in_length));
    // Set again for each value because assign() may have moved the string's storage. With zero
    // bytes, m_data[0] is the terminator, so the address is still valid.
    m_source->SetBuffer(reinterpret_cast<std::uint8_t*>(&m_data[0]));
    m_source->SetOffset(0);
    m_source->SetDataLength(in_length);
    // Undoes an earlier ConvertNull() on the same binding.
    m_source->SetNull(false);
    return Converter().Convert(*m_source, *m_target);
}

// Takes the length from size(), so zero bytes inside the value count: "1" in UTF-16 is passed as
// two bytes.
AutoPtr<ConversionResult> Binding::Convert(const std::string& in_bytes)
{
    return Convert(in_bytes.data(), static_cast<std::int64_t>(in_bytes.size()));
}

// Changes only the null flag. The buffer and length of an earlier value stay in the source cell,
// so a converter has to go by the flag.
AutoPtr<ConversionResult> Binding::ConvertNull()
{
    m_source->SetNull(true);
    return Converter().Convert(*m_source, *m_target);
}

std::string Binding::Bytes() const
{
    return std::string(static_cast<const char*>(m_target->GetBuffer()), m_target->GetLength());
}

std::string Hex(const std::string& in_bytes)
{
    std::string text;
    // Room for a blank, two digits and the terminator.
    char pair[4];
    // Unsigned, so that byte FF prints as FF and is not sign-extended to FFFFFFFF.
    for (unsigned char c : in_bytes)
    {
        // Only the first pair goes without a blank: bytes 01 and AB give "01 AB".
        std::snprintf(pair, sizeof(pair), text.empty() ? "%02X" : " %02X", c);
        text += pair;
    }
    return text;
}

namespace
{

// The leading blank lets Outcome append the word directly to the state, as in "22003 large".
std::string Direction(TypeConversionOverflowSpecifier in_overflow)
{
    switch (in_overflow)
    {
        case TCO_TOO_LARGE:
            return " large";
        case TCO_TOO_SMALL:
            return " small";
        default:
            return " invalid";
    }
}

// Copies the bytes out, so the buffer needs no particular alignment. A std::uint8_t is promoted to
// int by std::to_string and prints as a number, not as a character.
template <typename T>
std::string Number(const void* in_buffer)
{
    T value;
    std::memcpy(&value, in_buffer, sizeof(T));
    return std::to_string(value);
}

// Lets the compiler check the arguments against the format string, as it does for printf.
std::string Format(const char* in_format, ...) __attribute__((format(printf, 1, 2)));
// Cuts the text at 127 characters. The longest form used here, a timestamp with a four-digit year,
// takes 29.
std::string Format(const char* in_format, ...)
{
    char text[128];
    va_list arguments;
    va_start(arguments, in_format);
    std::vsnprintf(text, sizeof(text), in_format, arguments);
    va_end(arguments);
    return text;
}

// Seventeen significant digits tell any two doubles apart, so 0.1 prints as 0.10000000000000001.
// NaN and infinity are spelled out first, because printf may put a sign on NaN.
std::string Approximate(double in_value)
{
    if (std::isnan(in_value))
    {
        return "nan";
    }
    if (std::isinf(in_value))
    {
        return in_value > 0 ? "+inf" : "-inf";
    }
    // The C locale's point, whatever the application's locale.
    std::string text = Format("%.17g", in_value);
    for (char& c : text)
    {
        c = (',' == c) ? '.' : c;
    }
    return text;
}

// The fields are unsigned, so the sign comes from the flag alone and is written once, in front.
std::string Fields(bool in_isNegative, std::initializer_list<std::uint32_t> in_fields)
{
    std::string text = in_isNegative ? "-" : "";
    for (std::uint32_t field : in_fields)
    {
        // A lone "-" counts as no text yet, which keeps the sign against the first field: negative
        // 1 and 2 give "-1 2".
        text += (text.empty() || "-" == text ? "" : " ") + std::to_string(field);
    }
    return text;
}

}  // namespace

// Looks at the message key before the state, because the precision errors share state 22015 with
// overflows and would otherwise be given a direction.
std::string Outcome(const ConversionResult* in_result)
{
    const std::string state = StateOf(in_result);
    if (nullptr == in_result)
    {
        return state;
    }
    const std::string key = in_result->GetMessageKey().GetAsAnsiString(ENC_UTF8);
    if ("InvalidLeadingPrecision" == key)
    {
        return state + " leading";
    }
    if ("InvalidFractionalPrecision" == key)
    {
        return state + " fraction";
    }
    if ("22003" == state || "22015" == state)
    {
        return state + Direction(in_result->GetOverflowSpecifier());
    }
    if ("01S07" == state)
    {
        // Every specifier other than TCFT_ROUNDED_UP is shown as "down".
        return state + (TCFT_ROUNDED_UP == in_result->GetFractionalTruncationSpecifier() ? " up" : " down");
    }
    return state;
}

// The target's metadata type decides how the raw buffer is read, so the cell must hold a converted
// value of that type.
std::string Render(Binding& in_binding)
{
    const void* buffer = in_binding.Target().GetBuffer();
    const std::string bytes = in_binding.Bytes();
    switch (in_binding.TargetMetadata().GetTDWType())
    {
        case TDW_SQL_CHAR:
        case TDW_SQL_VARCHAR:
        case TDW_SQL_LONGVARCHAR:
            return bytes;
        case TDW_SQL_WCHAR:
        case TDW_SQL_WVARCHAR:
        case TDW_SQL_WLONGVARCHAR:
        {
            const std::size_t unit =
                EncodingInfo::GetNumBytesInCodeUnit(in_binding.TargetMetadata().GetEncoding());
            std::string text;
            // Keeps the first byte of each code unit, which is the character for ASCII text in
            // little-endian order: 41 00 42 00 with two-byte units gives "AB". An incomplete unit
            // at the end is dropped.
            for (std::size_t i = 0; i + unit <= bytes.size(); i += unit)
            {
                text += bytes[i];
            }
            return text;
        }
        case TDW_SQL_BINARY:
        case TDW_SQL_VARBINARY:
        case TDW_SQL_LONGVARBINARY:
            return Hex(bytes);
        case TDW_SQL_BIT:
        case TDW_SQL_UTINYINT:
            return Number<std::uint8_t>(buffer);
        case TDW_SQL_STINYINT:
            return std::to_string(static_cast<int>(*static_cast<const std::int8_t*>(buffer)));
        case TDW_SQL_SSMALLINT:
            return Number<std::int16_t>(buffer);
        case TDW_SQL_USMALLINT:
            return Number<std::uint16_t>(buffer);
        case TDW_SQL_SINTEGER:
            return Number<std::int32_t>(buffer);
        case TDW_SQL_UINTEGER:
            return Number<std::uint32_t>(buffer);
        case TDW_SQL_SBIGINT:
            return Number<std::int64_t>(buffer);
        case TDW_SQL_UBIGINT:
            return Number<std::uint64_t>(buffer);
        case TDW_SQL_REAL:
            // Widening to double shows the value the float really holds: 0.1f prints as
            // 0.10000000149011612.
            return Approximate(*static_cast<const float*>(buffer));
        case TDW_SQL_FLOAT:
        case TDW_SQL_DOUBLE:
            return Approximate(*static_cast<const double*>(buffer));
        case TDW_SQL_NUMERIC:
        case TDW_SQL_DECIMAL:
        {
            const TDWExactNumericType& value = *static_cast<const TDWExactNumericType*>(buffer);
            std::int32_t length = 0;
            // The array is the caller's to free, and its length comes back through the first
            // argument.
            std::unique_ptr<char[]> text(value.ToCharArray(length, true));
            return std::string(text.get(), static_cast<std::size_t>(length));
        }
        case TDW_SQL_TYPE_DATE:
        {
            const TDWDate& date = *static_cast<const TDWDate*>(buffer);
            return Format("%04d-%02u-%02u", date.Year, date.Month, date.Day);
        }
        case TDW_SQL_TYPE_TIME:
        {
            const TDWTime& time = *static_cast<const TDWTime*>(buffer);
            // The fraction is padded to nine digits, so 5 prints as .000000005.
            return Format("%02u:%02u:%02u.%09u", time.Hour, time.Minute, time.Second, time.Fraction);
        }
        case TDW_SQL_TYPE_TIMESTAMP:
        {
            const TDWTimestamp& stamp = *static_cast<const TDWTimestamp*>(buffer);
            return Format("%04d-%02u-%02u %02u:%02u:%02u.%09u", stamp.Year, stamp.Month, stamp.Day,
                          stamp.Hour, stamp.Minute, stamp.Second, stamp.Fraction);
        }
        case TDW_SQL_GUID:
        {
            // The 36 characters of a GUID and the terminator fit.
            char text[40];
            static_cast<const TDWGuid*>(buffer)->ToCharArray(text, true);
            return text;
        }
        case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        {
            const TDWYearMonthInterval& value = *static_cast<const TDWYearMonthInterval*>(buffer);
            return Fields(value.IsNegative, {value.Year, value.Month});
        }
        case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        {
            const TDWDayHourInterval& value = *static_cast<const TDWDayHourInterval*>(buffer);
            return Fields(value.IsNegative, {value.Day, value.Hour});
        }
        case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        {
            const TDWDayMinuteInterval& value = *static_cast<const TDWDayMinuteInterval*>(buffer);
            return Fields(value.IsNegative, {value.Day, value.Hour, value.Minute});
        }
        case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        {
            const TDWDaySecondInterval& value = *static_cast<const TDWDaySecondInterval*>(buffer);
            // Here the fraction is a plain number without padding, unlike in times: a fraction of
            // 500 ends the text with " 500".
            return Fields(value.IsNegative,
                          {value.Day, value.Hour, value.Minute, value.Second, value.Fraction});
        }
        case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        {
            const TDWHourMinuteInterval& value = *static_cast<const TDWHourMinuteInterval*>(buffer);
            return Fields(value.IsNegative, {value.Hour, value.Minute});
        }
        case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        {
            const TDWHourSecondInterval& value = *static_cast<const TDWHourSecondInterval*>(buffer);
            return Fields(value.IsNegative, {value.Hour, value.Minute, value.Second, value.Fraction});
        }
        case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        {
            const TDWMinuteSecondInterval& value = *static_cast<const TDWMinuteSecondInterval*>(buffer);
            return Fields(value.IsNegative, {value.Minute, value.Second, value.Fraction});
        }
        case TDW_SQL_INTERVAL_SECOND:
        {
            const TDWSecondInterval& value = *static_cast<const TDWSecondInterval*>(buffer);
            return Fields(value.IsNegative, {value.Second, value.Fraction});
        }
        // These types share one structure with a single value; SECOND has its own case because it
        // also carries a fraction.
        case TDW_SQL_INTERVAL_DAY:
        case TDW_SQL_INTERVAL_HOUR:
        case TDW_SQL_INTERVAL_MINUTE:
        case TDW_SQL_INTERVAL_MONTH:
        case TDW_SQL_INTERVAL_YEAR:
        {
            const TDWSingleFieldInterval& value = *static_cast<const TDWSingleFieldInterval*>(buffer);
            return Fields(value.IsNegative, {value.Value});
        }
        // A type without a case of its own still gives comparable text.
        default:
            return Hex(bytes);
    }
}

CShape CMeta(std::int64_t in_length, std::int16_t in_precision, std::int16_t in_scale)
{
    CShape shape;
    shape.length = in_length;
    shape.precision = in_precision;
    shape.scale = in_scale;
    return shape;
}

// Changes the source cell's own metadata in place, so call it before the converter is built. Zero
// is a real setting here; only negative values leave the default.
void ApplyCShape(Binding& io_binding, const CShape& in_shape)
{
    SqlCTypeMetadata& cMetadata = *io_binding.Source().GetMetadata();
    if (in_shape.length >= 0)
    {
        cMetadata.SetLengthOrIntervalPrecision(static_cast<std::uint64_t>(in_shape.length));
    }
    if (in_shape.precision >= 0)
    {
        cMetadata.SetPrecision(in_shape.precision);
    }
    if (in_shape.scale >= 0)
    {
        cMetadata.SetScale(in_shape.scale);
    }
}

// Applies the C metadata before Convert(), which builds the converter. Both checks are non-fatal,
// so a wrong outcome does not hide a wrong value.
void CheckParameter(const ParameterCase& in_case, const Encodings& in_encodings)
{
    SCOPED_TRACE(in_case.name);
    Binding binding(in_case.cType, in_case.sqlType, in_case.shape, in_encodings);
    ApplyCShape(binding, in_case.cShape);
    const AutoPtr<ConversionResult> result = binding.Convert(in_case.input);
    EXPECT_EQ(in_case.outcome, Outcome(result.Get()));
    if (nullptr != in_case.value)
    {
        EXPECT_EQ(in_case.value, Render(binding));
    }
}

}  // namespace CToSqlTest
