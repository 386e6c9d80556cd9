// SQLGetTypeInfo: the Divero types as ODBC types, one row each, or the rows of the requested SQL type.
#pragma once

#include "DSI/Client/DSIMetadataSource.h"
#include "Support/orlek_wstring.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace Divero
{
struct DiveroSettings;

class AOTypeInfoMetadataSource : public DSI::DSIMetadataSource
{
public:
    // One row of the list; texts never set are NULL.
    struct _SQLTypeInfo
    {
        Support::orlek_wstring m_typeName;
        std::int16_t m_dataType = 12;
        std::int32_t m_columnSize = 1;
        Support::orlek_wstring m_literalPrefix;
        Support::orlek_wstring m_literalSuffix;
        Support::orlek_wstring m_createParams;
        std::int16_t m_nullable = 1;
        std::int16_t m_caseSensitive = 0;
        std::int16_t m_searchable = 3;
        std::int16_t m_unsignedAttribute = 0;
        std::int16_t m_fixedPrecScale = 0;
        // -1 is NULL.
        std::int16_t m_autoUniqueValue = -1;
        std::int16_t m_minimumScale = 0;
        std::int16_t m_maximumScale = 0;
        // -1 is NULL.
        std::int16_t m_intervalPrecision = -1;
        std::int16_t m_userDataType = 0;
    };

    // Builds the rows at once, with the settings' string and complex type
    // lengths; a DATA_TYPE restriction that is no number throws. The log may
    // be null; neither is owned.
    AOTypeInfoMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions, Support::ILogger* in_log,
                             const DiveroSettings* in_settings);
    ~AOTypeInfoMetadataSource() override;

    // Rewinds: the next move gives the first row again.
    void CloseCursor() override;

    // The twenty columns of SQLGetTypeInfo; any other tag is "InvalidColumnNum".
    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                     std::int64_t in_offset, std::int64_t in_maxSize) override;

    bool Move(DSI::DSIDirection in_direction, std::int64_t in_offset) override;

private:
    void InitializeData();
    void LogEntrance(const char* in_function);

    // A number of the current row that is NULL for types outside the class.
    void OutputNumberIf(bool in_applies, std::int16_t in_value, Support::SqlData* io_data);

    std::vector<_SQLTypeInfo> m_rows;
    // The row last moved to; m_rows.size() before the first move and past the last row.
    std::size_t m_current;
    Support::ILogger* m_log;
    const DiveroSettings* m_settings;
    bool m_isStarted;
};
}  // namespace Divero
}  // namespace Orlek
