// The bindings the bulk conversion tests make, and the process services they need.
#include "BulkTestSupport.h"

#include "Support/SqlConverterFactory.h"
#include "Support/SqlDataFactory.h"
#include "Support/TDWGuid.h"

namespace BulkTest
{

namespace
{

::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new Orlek::Support::Fake::ConversionEnvironment());

}  // namespace

Binding::Binding(std::int16_t in_sqlType, std::int16_t in_cType, std::int64_t in_octetLength,
                 const ProcessEncodings& in_encodings)
    : m_encodings(in_encodings)
{
    // The scope opens before the factories and closes with the constructor, so both factories, the
    // column metadata and the target are made under in_encodings. The copy in m_encodings lets
    // CreateBulk and CreateSingle open the same scope again later.
    const Orlek::Support::Fake::ScopedEncodings encodings(in_encodings);
    m_sqlFactory.reset(new SqlTypeMetadataFactory());
    m_cFactory.reset(new SqlCTypeMetadataFactory());
    m_cFactory->SetCCharEncoding(in_encodings.application);
    m_source.reset(m_sqlFactory->CreateNewSqlTypeMetadata(in_sqlType));
    m_target.reset(new SqlCData(m_cFactory.get(), in_cType));
    m_target->GetMetadata()->SetOctetLength(in_octetLength);
}

Binding::~Binding() {}

std::int64_t Binding::ElementSize()
{
    // A fixed-length C type ignores the bound octet length, which is why the tests can bind
    // SQL_C_SLONG with 0 and still get a full element; other types take exactly the octet length.
    return Target().IsFixedLength() ? Target().GetFixedSize() : Target().GetOctetLength();
}

AutoPtr<ISqlToCBulkConverter> Binding::CreateBulk(ISqlToCBulkConverterFactory& in_factory)
{
    const Orlek::Support::Fake::ScopedEncodings encodings(m_encodings);
    return in_factory.Create(Source(), Target(), m_warnings);
}

AutoPtr<ISqlToCConverter> Binding::CreateSingle()
{
    const Orlek::Support::Fake::ScopedEncodings encodings(m_encodings);
    SqlConverterFactory factory;
    SqlDataFactory dataFactory;
    // This source only carries the metadata the factory chooses by, and it is destroyed on return.
    // ConvertSingleWith therefore makes its own source for each value.
    std::unique_ptr<SqlData> source(dataFactory.CreateNewSqlData(m_source.get()));
    return factory.CreateNewSqlToCConverter(*source, *m_target, &m_warnings);
}

SingleOutcome Binding::ConvertSingle(const std::string& in_value, bool in_hasBuffer)
{
    AutoPtr<ISqlToCConverter> converter = CreateSingle();
    return ConvertSingleWith(*converter, in_value, in_hasBuffer);
}

SingleOutcome Binding::ConvertSingleWith(ISqlToCConverter& io_converter, const std::string& in_value,
                                         bool in_hasBuffer)
{
    SqlDataFactory dataFactory;
    std::unique_ptr<SqlData> source(dataFactory.CreateNewSqlData(m_source.get()));
    // The length is set first, so that the buffer is requested for a value of this size before the
    // bytes are copied in.
    source->SetLength(static_cast<std::uint32_t>(in_value.size()));
    std::memcpy(source->GetBuffer(), in_value.data(), in_value.size());
    std::string element(static_cast<std::size_t>(ElementSize()), static_cast<char>(TargetArray::FILL));
    m_target->SetBuffer(reinterpret_cast<std::uint8_t*>(&element[0]));
    m_target->SetHasBuffer(in_hasBuffer);
    AutoPtr<ConversionResult> result = io_converter.Convert(*source, *m_target);
    // m_target outlives this call while element does not, so the buffer pointer is dropped and the
    // flag put back before returning. Otherwise the next conversion would start with a dangling
    // address or a length-only target.
    m_target->SetHasBuffer(true);
    m_target->SetBuffer(nullptr);
    return SingleOutcome{Orlek::Support::Fake::StateOf(result.Get()), m_target->GetConvertedLength(),
                         element};
}

TDWGuid SampleGuid()
{
    const std::string text = "12345678-9ABC-DEF0-0123-456789ABCDEF";
    TDWGuid guid;
    guid.Set(text.data(), text.size(), true);
    return guid;
}

}  // namespace BulkTest
