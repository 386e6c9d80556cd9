// Fetched columns for the SQL-to-C tests: a SQL value, an application buffer and their converter.
#pragma once

#include "fakes/Conversion/ConversionTestEnvironment.h"
#include "fakes/Conversion/RecordingConversionListener.h"
#include "fakes/DSI/FakeWarningListener.h"

#include "Support/AutoPtr.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingType.h"
#include "Support/ISqlConverter.h"
#include "Support/SqlCData.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlCTypeMetadataFactory.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/TDWExactNumericType.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace SqlToCTest
{

using namespace Orlek::Support;
using Orlek::Support::Fake::StateOf;

// The encodings on both sides of a column.
using Encodings = Fake::ProcessEncodings;
using Fake::Encode;

// Encodings with another driver-manager wide encoding.
Encodings WideAs(EncodingType in_driverManager);

// One fetched column: the SQL value, the application's buffer (guarded on
// both sides) and the converter the factory built for them, kept for every
// value as a bound column keeps it.
class Column
{
public:
    // in_sqlType and in_cType are ODBC codes (SQL_INTEGER, SQL_C_SLONG...).
    Column(std::int16_t in_sqlType, std::int16_t in_cType, std::int64_t in_bufferLength,
           const Encodings& in_encodings = Encodings(), bool in_isUnsigned = false);
    ~Column();

    // Before the first conversion: what the descriptor record would set.
    SqlCTypeMetadata& TargetMetadata() { return *m_target->GetMetadata(); }
    SqlTypeMetadata& SourceMetadata() { return *m_sqlMetadata; }
    ISqlToCConverter& Converter();

    AutoPtr<ConversionResult> ConvertBytes(const void* in_value, std::size_t in_length);
    AutoPtr<ConversionResult> ConvertText(const std::string& in_bytes)
    {
        return ConvertBytes(in_bytes.data(), in_bytes.size());
    }
    template <typename T>
    AutoPtr<ConversionResult> Convert(T in_value)
    {
        return ConvertBytes(&in_value, sizeof(in_value));
    }
    // The source reads these bytes where they are, as a result's row lends them.
    AutoPtr<ConversionResult> ConvertAttached(std::uint8_t* in_bytes, std::size_t in_length);
    AutoPtr<ConversionResult> ConvertExact(const std::string& in_decimalText);
    AutoPtr<ConversionResult> ConvertNull();
    // A length query: the target has no buffer.
    AutoPtr<ConversionResult> QueryLength(const void* in_value, std::size_t in_length);

    // Points the target at the buffer plus an offset, as SQLGetData in parts does.
    void SetOffset(std::int64_t in_offset) { m_target->SetOffset(in_offset); }

    SqlCData& Target() { return *m_target; }
    std::int64_t Length() const { return m_target->GetConvertedLength(); }
    const std::uint8_t* Buffer() const { return m_buffer.data() + GUARD; }
    std::string BufferBytes(std::size_t in_count) const
    {
        return std::string(reinterpret_cast<const char*>(Buffer()), in_count);
    }
    // The buffer up to its first NUL byte.
    std::string CText() const;
    // Whether the buffer bytes still hold the fill pattern from in_from on.
    bool IsUntouchedFrom(std::size_t in_from) const;
    // Whether the guards around the buffer are intact.
    bool GuardsIntact() const;
    template <typename T>
    T Value() const
    {
        T value;
        std::memcpy(&value, Buffer(), sizeof(value));
        return value;
    }

    static constexpr std::uint8_t FILL = 0xCC;

private:
    static constexpr std::size_t GUARD = 16;

    AutoPtr<ConversionResult> Run(bool in_hasBuffer);

    std::unique_ptr<SqlTypeMetadataFactory> m_sqlMetadataFactory;
    std::unique_ptr<SqlCTypeMetadataFactory> m_cMetadataFactory;
    std::unique_ptr<SqlTypeMetadata> m_sqlMetadata;
    std::unique_ptr<SqlData> m_source;
    std::unique_ptr<SqlCData> m_target;
    AutoPtr<ISqlToCConverter> m_converter;
    Orlek::DSI::Fake::FakeWarningListener m_warnings;
    std::vector<std::uint8_t> m_buffer;
    Encodings m_encodings;
};

// The integer a BIT or integer buffer holds, read with its C type's width and
// signedness (a UBIGINT as its bits).
std::int64_t IntegerIn(const Column& in_column, std::int16_t in_cType);

// What a C CHAR buffer holds: the text, its terminator and the fill after
// them; an empty text means nothing was written at all.
void ExpectCText(const Column& in_column, const std::string& in_text);

// The ODBC SQLSTATE and the overflow or cut direction of a result, for case tables.
std::string Outcome(const ConversionResult* in_result);

}  // namespace SqlToCTest
