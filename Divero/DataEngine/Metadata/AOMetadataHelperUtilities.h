// What the catalog sources share: filter checks before a service call, forward moves, cells of numbers, and
// COLUMN_SIZE and BUFFER_LENGTH of a SQL type.
#pragma once

#include "DSI/DSITypes.h"

#include <cstdint>
#include <string>

namespace Orlek
{
namespace Support
{
class SqlData;
}

namespace DSI
{
class DSIMetadataFilter;
}

namespace Divero
{
// Stateless; every function may be called from any thread.
class AOMetadataHelperUtilities
{
public:
    // Whether the UTF-8 text passes the catalog-function argument's filter; writes the text into the filter's
    // cell.
    static bool isMetdataFilterMatched(const DSI::DSIMetadataFilter& in_filter, const std::string& in_text);

    // Throws HY000 "AOResultSetTraverseDirNotSupported" for any move but the next.
    static void CheckForwardMove(DSI::DSIDirection in_direction);

    // Stores the number in the cell with the cell's own width (SMALLINT or INTEGER).
    static void OutputNumber(Support::SqlData* io_data, std::int32_t in_value);

    static void OutputNull(Support::SqlData* io_data);

    // COLUMN_SIZE of a column of the SQL type. Throws HY004 "AOInvalidSqlType"
    // for a type the driver never reports.
    static std::int32_t GetColumnSize(std::int16_t in_sqlType, std::int16_t in_precision,
                                      std::int32_t in_characterLength, std::int32_t in_binaryLength);

    // BUFFER_LENGTH (and CHAR_OCTET_LENGTH): texts, decimals and binaries in
    // code units of the application's encoding, the rest their fixed sizes.
    static std::int32_t GetBufferLength(std::int16_t in_sqlType, std::int16_t in_precision,
                                        std::int32_t in_characterLength, std::int32_t in_binaryLength);
};
}  // namespace Divero
}  // namespace Orlek
