// Fetched columns for the SQL-to-C tests, and the process services they need.
#include "SqlToCTestSupport.h"

#include "Support/SqlConverterFactory.h"
#include "Support/SqlDataFactory.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

namespace SqlToCTest
{

namespace
{

::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new Fake::ConversionEnvironment());

using Fake::ScopedEncodings;

// Created on first use and shared by every column in the process.
SqlConverterFactory& Factory()
{
    static SqlConverterFactory s_factory;
    return s_factory;
}

}  // namespace

// Changes the driver manager's encoding alone; the other encodings keep their defaults.
Encodings WideAs(EncodingType in_driverManager)
{
    Encodings encodings;
    encodings.driverManager = in_driverManager;
    return encodings;
}

// The order of steps matters: the source data is given a pointer to the SQL metadata and the
// target one to the C metadata factory, so both must exist first.
Column::Column(std::int16_t in_sqlType, std::int16_t in_cType, std::int64_t in_bufferLength,
               const Encodings& in_encodings, bool in_isUnsigned)
    : m_encodings(in_encodings)
{
    // Held to the end of the constructor. Converter() applies the same encodings again, because
    // the converter is built later.
    const ScopedEncodings encodings(in_encodings);
    m_sqlMetadataFactory.reset(new SqlTypeMetadataFactory());
    m_cMetadataFactory.reset(new SqlCTypeMetadataFactory());
    m_cMetadataFactory->SetCCharEncoding(in_encodings.application);
    m_sqlMetadata.reset(m_sqlMetadataFactory->CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned));
    SqlDataFactory dataFactory;
    m_source.reset(dataFactory.CreateNewSqlData(m_sqlMetadata.get()));
    m_target.reset(new SqlCData(m_cMetadataFactory.get(), in_cType));
    // The application's length is stored even for fixed-size types, so a test can pass a
    // misleading one.
    m_target->GetMetadata()->SetOctetLength(in_bufferLength);
    // A fixed-size type's buffer is its size, whatever length the application gave.
    const SqlCTypeMetadata& metadata = *m_target->GetMetadata();
    const std::int64_t room = metadata.IsFixedLength() ? metadata.GetFixedSize() : in_bufferLength;
    // The layout is GUARD bytes, the room, then GUARD bytes, all set to FILL. For SQL_C_SLONG with
    // a length of 1000 the room is 4.
    m_buffer.assign(static_cast<std::size_t>(room) + 2 * GUARD, FILL);
    // The target keeps writing through this address, so the vector must not be resized afterwards.
    m_target->SetBuffer(m_buffer.data() + GUARD);
}

Column::~Column() {}

ISqlToCConverter& Column::Converter()
{
    // Metadata changed before the first call affects the converter; metadata changed later meets
    // one that is already built.
    if (m_converter.IsNull())
    {
        const ScopedEncodings encodings(m_encodings);
        m_converter = Factory().CreateNewSqlToCConverter(*m_source, *m_target, &m_warnings);
    }
    return *m_converter;
}

AutoPtr<ConversionResult> Column::ConvertAttached(std::uint8_t* in_bytes, std::size_t in_length)
{
    m_source->AttachBuffer(in_bytes, static_cast<std::uint32_t>(in_length));
    return Run(true);
}

AutoPtr<ConversionResult> Column::Run(bool in_hasBuffer)
{
    // Clears the null flag that an earlier ConvertNull may have left.
    m_source->SetNull(false);
    m_target->SetHasBuffer(in_hasBuffer);
    AutoPtr<ConversionResult> result = Converter().Convert(*m_source, *m_target);
    // Restored so that a conversion following a length query writes its value again.
    m_target->SetHasBuffer(true);
    return result;
}

AutoPtr<ConversionResult> Column::ConvertBytes(const void* in_value, std::size_t in_length)
{
    m_source->SetLength(static_cast<std::uint32_t>(in_length));
    // With a length of 0 the copy is skipped, so in_value may then be null.
    if (0 != in_length)
    {
        std::memcpy(m_source->GetBuffer(), in_value, in_length);
    }
    return Run(true);
}

// Writes an exact numeric object straight into the source buffer, so the column's SQL type must be
// one whose data is stored that way.
AutoPtr<ConversionResult> Column::ConvertExact(const std::string& in_decimalText)
{
    *static_cast<TDWExactNumericType*>(m_source->GetBuffer()) =
        TDWExactNumericType(in_decimalText.data(), in_decimalText.size(), true);
    return Run(true);
}

AutoPtr<ConversionResult> Column::ConvertNull()
{
    // Calls the converter directly, since Run would reset the null flag before converting.
    m_source->SetNull(true);
    return Converter().Convert(*m_source, *m_target);
}

AutoPtr<ConversionResult> Column::QueryLength(const void* in_value, std::size_t in_length)
{
    m_source->SetLength(static_cast<std::uint32_t>(in_length));
    if (0 != in_length)
    {
        std::memcpy(m_source->GetBuffer(), in_value, in_length);
    }
    return Run(false);
}

std::string Column::CText() const
{
    // The search for a terminator stops at the end of the room, so unterminated output never draws
    // guard bytes into the result.
    const std::size_t room = m_buffer.size() - 2 * GUARD;
    const char* text = reinterpret_cast<const char*>(Buffer());
    return std::string(text, strnlen(text, room));
}

bool Column::IsUntouchedFrom(std::size_t in_from) const
{
    // in_from counts from the start of the room. The guards are left to GuardsIntact, and a start
    // at or beyond the end of the room gives true.
    for (std::size_t i = GUARD + in_from; i < m_buffer.size() - GUARD; ++i)
    {
        if (FILL != m_buffer[i])
        {
            return false;
        }
    }
    return true;
}

bool Column::GuardsIntact() const
{
    // Checks both guards in one pass: i = 0 looks at the first and the last byte of the buffer,
    // and later steps move inward.
    for (std::size_t i = 0; i < GUARD; ++i)
    {
        if (FILL != m_buffer[i] || FILL != m_buffer[m_buffer.size() - 1 - i])
        {
            return false;
        }
    }
    return true;
}

std::int64_t IntegerIn(const Column& in_column, std::int16_t in_cType)
{
    // The value is read at the width and sign of its C type before it is widened. The bytes FF FF
    // FF FF therefore give -1 for SLONG but 4294967295 for ULONG.
    switch (in_cType)
    {
        case SQL_C_STINYINT:
        case SQL_C_TINYINT:
            return in_column.Value<std::int8_t>();
        case SQL_C_UTINYINT:
        case SQL_C_BIT:
            return in_column.Value<std::uint8_t>();
        case SQL_C_SSHORT:
        case SQL_C_SHORT:
            return in_column.Value<std::int16_t>();
        case SQL_C_USHORT:
            return in_column.Value<std::uint16_t>();
        case SQL_C_SLONG:
        case SQL_C_LONG:
            return in_column.Value<std::int32_t>();
        case SQL_C_ULONG:
            return in_column.Value<std::uint32_t>();
        default:
            return in_column.Value<std::int64_t>();
    }
}

void ExpectCText(const Column& in_column, const std::string& in_text)
{
    if (in_text.empty())
    {
        // For an empty text not even a terminator may have been written.
        EXPECT_TRUE(in_column.IsUntouchedFrom(0));
    }
    else
    {
        EXPECT_EQ(in_text, in_column.CText());
        // The extra 1 steps over the terminator: after "123" the bytes from index 4 on must still
        // be FILL.
        EXPECT_TRUE(in_column.IsUntouchedFrom(in_text.size() + 1));
    }
    EXPECT_TRUE(in_column.GuardsIntact());
}

std::string Outcome(const ConversionResult* in_result)
{
    // StateOf is called before the null test, so it has to accept a null result.
    const std::string state = StateOf(in_result);
    if (nullptr == in_result)
    {
        return state;
    }
    // These two states are shared by several failures, so the direction is appended, as in "22003
    // large" for 200 into a signed byte.
    if ("22003" == state || "22015" == state)
    {
        switch (in_result->GetOverflowSpecifier())
        {
            case TCO_TOO_LARGE:
                return state + " large";
            case TCO_TOO_SMALL:
                return state + " small";
            default:
                return state + " invalid";
        }
    }
    if ("01S07" == state)
    {
        // Any specifier other than rounded up is reported as "down".
        return state + (TCFT_ROUNDED_UP == in_result->GetFractionalTruncationSpecifier() ? " up" : " down");
    }
    return state;
}

}  // namespace SqlToCTest
