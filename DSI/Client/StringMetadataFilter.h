#pragma once

#include "DSI/Client/DSIMetadataFilter.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace Support
{
class IWStringConverter;
class SqlTypeMetadata;
}  // namespace Support

namespace DSI
{

class IConnection;

// The base of the filters whose argument is text. Their cell holds the row's
// value as (wide, unless asked otherwise) character data.
class StringMetadataFilter : public DSIMetadataFilter
{
public:
    StringMetadataFilter(IConnection& in_connection, DSIOutputMetadataColumnTag in_tag, bool in_isWide);
    ~StringMetadataFilter() override;

    Support::SqlData* GetSqlData() const override;

    // The filter's argument as the restriction generator reads it; a null
    // value is copied as null.
    virtual void GetStringFilterValue(Support::orlek_wstring& out_value) const = 0;

protected:
    // The value in the given encoding; a null value gives no bytes.
    static void ConvertToEncoding(const Support::orlek_wstring& in_value, Support::EncodingType in_encoding,
                                  Support::IWStringConverter* in_converter,
                                  std::vector<std::uint8_t>& out_bytes);

    static Support::IWStringConverter* GetPlatformConverter();

    bool IsWide() const;

    // The row's value as text. A NULL cell reads as the empty text: stale
    // bytes of an earlier row never decide a match.
    Support::orlek_wstring GetCellText() const;

    // Pointer to and length of the row's value bytes; a NULL cell has none.
    const void* GetCellBytes(std::uint32_t& out_length) const;

    IConnection& m_connection;
    Support::EncodingType m_encoding;

private:
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    Support::AutoPtr<Support::SqlData> m_data;
};

}  // namespace DSI
}  // namespace Orlek
