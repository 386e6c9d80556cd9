// The connection settings that shape a result set's columns and its handling of short rows.
#pragma once

#include "Divero/AOTypeUtilities.h"

#include <cstdint>

namespace Orlek
{
namespace Divero
{
struct AOResultSetSettings
{
    AOTypeMappingOptions m_typeMapping;
    std::int32_t m_stringColumnLength = 255;
    std::int32_t m_binaryColumnLength = 32767;
    std::int32_t m_complexTypeColumnLength = 65535;
    // A row with fewer values than columns is read as one tab-separated line.
    bool m_parseBadRowsAsTabDelimited = true;
    // Row-width warnings go to the log instead of the application.
    bool m_suppressWarningDuringFetch = true;
};
}  // namespace Divero
}  // namespace Orlek
