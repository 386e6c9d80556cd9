/*
 * Gives text filters their cell and the conversions between it and wide strings. The constructor
 * makes a character cell, wide or narrow, and takes m_encoding from its metadata;
 * ConvertToEncoding brings a filter's argument into a given encoding, while GetCellBytes and
 * GetCellText read the row's value raw or as text. Both readers treat a NULL cell as having no
 * bytes, so derived filters need no NULL test of their own.
 */
#include "DSI/Client/StringMetadataFilter.h"

#include "DSI/IConnection.h"
#include "Support/IWStringConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/SqlData.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/TDWType.h"

#include <algorithm>

namespace Orlek
{
namespace DSI
{

namespace
{
const std::int16_t SQL_VARCHAR_CODE = 12;
const std::int16_t SQL_WVARCHAR_CODE = -9;
// Something to point at when there are no bytes, so GetCellBytes can return a non-null pointer
// together with length 0.
const std::uint8_t s_noBytes = 0;
}  // namespace

StringMetadataFilter::StringMetadataFilter(IConnection& in_connection, DSIOutputMetadataColumnTag in_tag,
                                           bool in_isWide)
    : DSIMetadataFilter(in_tag), m_connection(in_connection), m_encoding(Support::ENC_INVALID)
{
    Support::SqlTypeMetadataFactory* typeFactory = m_connection.GetSqlTypeMetadataFactory();
    ORLEK_ASSERT(nullptr != typeFactory);
    m_metadata.Attach(typeFactory->CreateNewSqlTypeMetadata(in_isWide ? SQL_WVARCHAR_CODE : SQL_VARCHAR_CODE,
                                                            false, Support::TDW_BUFFER_OWNED));
    Support::SqlDataFactory* dataFactory = m_connection.GetSqlDataFactory();
    ORLEK_ASSERT(nullptr != dataFactory);
    m_data.Attach(dataFactory->CreateNewSqlData(m_metadata.Get()));
    // Derived constructors convert their arguments with this encoding, so it must be set before
    // this constructor ends.
    m_encoding = m_metadata->GetEncoding();
}

StringMetadataFilter::~StringMetadataFilter()
{
    // The cell refers to its metadata: free it first.
    m_data.Attach(nullptr);
}

Support::SqlData* StringMetadataFilter::GetSqlData() const
{
    return m_data.Get();
}

bool StringMetadataFilter::IsWide() const
{
    return m_metadata->IsWideType();
}

Support::IWStringConverter* StringMetadataFilter::GetPlatformConverter()
{
    Support::IWStringConverter* converter = (nullptr == Support::Platform::s_platform)
                                                ? nullptr
                                                : Support::Platform::s_platform->GetWStringConverter();
    // A missing platform or converter aborts here, so callers use the result without a null test.
    if (nullptr == converter)
    {
        orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "converter");
    }
    return converter;
}

void StringMetadataFilter::ConvertToEncoding(const Support::orlek_wstring& in_value,
                                             Support::EncodingType in_encoding,
                                             Support::IWStringConverter* in_converter,
                                             std::vector<std::uint8_t>& out_bytes)
{
    out_bytes.clear();
    if (in_value.IsNull())
    {
        return;
    }
    // The buffer is sized by an upper bound first and cut to the real length at the end: a bound
    // of 12 with 5 bytes written leaves 5.
    const std::int64_t upperBound = in_converter->GetUpperBoundLengthAsEncoding(in_value, in_encoding);
    if (upperBound <= 0)
    {
        return;
    }
    out_bytes.resize(static_cast<std::size_t>(upperBound));
    bool isTruncated = false;
    const std::int64_t written =
        in_converter->ConvertFromWString(in_value, out_bytes.data(), upperBound, in_encoding, isTruncated);
    if (isTruncated)
    {
        orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "!isTruncated");
    }
    // The clamp keeps a negative result from turning into a huge size: -1 becomes 0, and a count
    // above upperBound is cut to it.
    out_bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, std::min(upperBound, written))));
}

const void* StringMetadataFilter::GetCellBytes(std::uint32_t& out_length) const
{
    // Set first, so the early returns below report length 0.
    out_length = 0;
    if (m_data.IsNull() || m_data->IsNull())
    {
        return &s_noBytes;
    }
    const void* bytes = m_data->GetBuffer();
    if (nullptr == bytes)
    {
        return &s_noBytes;
    }
    out_length = m_data->GetLength();
    return bytes;
}

Support::orlek_wstring StringMetadataFilter::GetCellText() const
{
    std::uint32_t length = 0;
    const void* bytes = GetCellBytes(length);
    // Covers both a NULL cell and a value of zero length; neither needs the converter.
    if (0 == length)
    {
        return Support::orlek_wstring("");
    }
    Support::orlek_wstring text;
    GetPlatformConverter()->ConvertToWString(bytes, length, m_encoding, text);
    return text;
}

}  // namespace DSI
}  // namespace Orlek
