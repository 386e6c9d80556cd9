// Parameter bindings for the C-to-SQL tests, and the process services they need.
#include "CToSqlTestSupport.h"

#include "fakes/Support/TypeServicesEnvironment.h"

#include "Support/IWStringConverter.h"
#include "Support/Platform.h"
#include "Support/SqlDataFactory.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace CToSqlTest
{

namespace
{

// The type services and the platform's text converters.
class ConversionEnvironment : public Fake::TypeServicesEnvironment
{
public:
    void SetUp() override
    {
        Platform::InitializePlatform(false);
        Fake::TypeServicesEnvironment::SetUp();
    }

    void TearDown() override
    {
        Fake::TypeServicesEnvironment::TearDown();
        Platform::UninitializePlatform();
    }
};

::testing::Environment* const s_environment = ::testing::AddGlobalTestEnvironment(new ConversionEnvironment());

// Sets the process-wide encodings while the metadata factories read them.
class ScopedEncodings
{
public:
    explicit ScopedEncodings(const Encodings& in_encodings)
        : m_saved{orlek_wstring::s_appCharEncoding, orlek_wstring::s_driverManagerEncoding,
                  orlek_wstring::s_databaseCharEncoding, orlek_wstring::s_databaseWCharEncoding}
    {
        Apply(in_encodings);
    }
    ~ScopedEncodings() { Apply(m_saved); }

private:
    static void Apply(const Encodings& in_encodings)
    {
        orlek_wstring::s_appCharEncoding = in_encodings.application;
        orlek_wstring::s_driverManagerEncoding = in_encodings.driverManager;
        orlek_wstring::s_databaseCharEncoding = in_encodings.databaseChar;
        orlek_wstring::s_databaseWCharEncoding = in_encodings.databaseWChar;
    }

    Encodings m_saved;
};

}  // namespace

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
    static SqlConverterFactory s_factory;
    return s_factory;
}

Binding::Binding(std::int16_t in_cType, std::int16_t in_sqlType, const SqlShape& in_shape,
                 const Encodings& in_encodings)
    : m_encodings(in_encodings)
{
    const ScopedEncodings encodings(in_encodings);
    m_sqlMetadataFactory.reset(new SqlTypeMetadataFactory());
    m_cMetadataFactory.reset(new SqlCTypeMetadataFactory());
    m_cMetadataFactory->SetCCharEncoding(in_encodings.application);
    m_sqlMetadata.reset(m_sqlMetadataFactory->CreateNewSqlTypeMetadata(in_sqlType, in_shape.isUnsigned));
    m_sqlMetadata->SetLengthOrIntervalPrecision(in_shape.length);
    m_sqlMetadata->SetPrecision(in_shape.precision);
    m_sqlMetadata->SetScale(in_shape.scale);
    SqlDataFactory dataFactory;
    m_target.reset(dataFactory.CreateNewSqlData(m_sqlMetadata.get()));
    m_source.reset(new SqlCData(m_cMetadataFactory.get(), in_cType));
}

Binding::~Binding() {}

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

AutoPtr<ConversionResult> Binding::Convert(const void* in_data, std::int64_t in_length)
{
    m_data.assign(static_cast<const char*>(in_data), static_cast<std::size_t>(in_length));
    m_source->SetBuffer(reinterpret_cast<std::uint8_t*>(&m_data[0]));
    m_source->SetOffset(0);
    m_source->SetDataLength(in_length);
    m_source->SetNull(false);
    return Converter().Convert(*m_source, *m_target);
}

AutoPtr<ConversionResult> Binding::Convert(const std::string& in_bytes)
{
    return Convert(in_bytes.data(), static_cast<std::int64_t>(in_bytes.size()));
}

AutoPtr<ConversionResult> Binding::ConvertNull()
{
    m_source->SetNull(true);
    return Converter().Convert(*m_source, *m_target);
}

std::string Binding::Bytes() const
{
    return std::string(static_cast<const char*>(m_target->GetBuffer()), m_target->GetLength());
}

std::string Encode(const std::string& in_utf8, EncodingType in_encoding)
{
    const orlek_wstring text(in_utf8.c_str(), static_cast<std::int32_t>(in_utf8.size()), ENC_UTF8);
    IWStringConverter* converter = Platform::s_platform->GetWStringConverter();
    std::string bytes(static_cast<std::size_t>(converter->GetUpperBoundLengthAsEncoding(text, in_encoding)), '\0');
    bool truncated = false;
    const std::int64_t length = converter->ConvertFromWString(text, &bytes[0], static_cast<std::int64_t>(bytes.size()),
                                                              in_encoding, truncated);
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

std::string Hex(const std::string& in_bytes)
{
    std::string text;
    char pair[4];
    for (unsigned char c : in_bytes)
    {
        std::snprintf(pair, sizeof(pair), text.empty() ? "%02X" : " %02X", c);
        text += pair;
    }
    return text;
}

}  // namespace CToSqlTest
