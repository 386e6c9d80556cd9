// Filter checks, forward moves, number cells and the size tables of the catalog sources.
#include "Divero/DataEngine/Metadata/AOMetadataHelperUtilities.h"

#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/DSITypeUtilities.h"
#include "Divero/AOErrors.h"
#include "Divero/AOTextConversion.h"
#include "Support/EncodingInfo.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/orlek_wstring.h"

#include <sqlext.h>

#include <algorithm>
#include <limits>

namespace Orlek
{
namespace Divero
{
namespace
{
// Answers small questions for the catalog sources: does a text pass a filter, is a cursor move
// allowed, how does a number or NULL enter a cell, and how large is a SQL type. The functions hold
// no state; they return a value, throw, or write into the cell they are given. GetColumnSize and
// GetBufferLength switch over the same set of SQL types and share this throw for the rest, so a
// type added to one table belongs in the other too. Lengths that depend on the application's
// encoding go through InCodeUnits, while the others are constants.
[[noreturn]] void ThrowInvalidSqlType(std::int16_t in_sqlType)
{
    ThrowAOError(Support::DIAG_INVALID_SQL_DATA_TYPE, MSG_KEY("AOInvalidSqlType"),
                 {Support::NumberConverter::ConvertInt32ToWString(in_sqlType)});
}

// Bytes in one code unit of the application's character encoding.
std::int32_t CodeUnitSize()
{
    return Support::EncodingInfo::GetNumBytesInCodeUnit(Support::orlek_wstring::s_appCharEncoding);
}

// A count in bytes of the application's code units, held within INTEGER: a
// length the service reports may be the largest INTEGER itself.
std::int32_t InCodeUnits(std::int32_t in_count)
{
    // Multiplied in 64 bits so that the product can't overflow before it is clamped. With 2-byte
    // code units, 10 gives 20, while 2147483647 gives 4294967294, which is cut back to 2147483647.
    const std::int64_t bytes = static_cast<std::int64_t>(in_count) * CodeUnitSize();
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(bytes, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

// The filter judges whatever its own cell holds, so the text has to be written there, whole and
// from offset 0, before Filter() is asked. The text stays in that cell after the call.
bool AOMetadataHelperUtilities::isMetdataFilterMatched(const DSI::DSIMetadataFilter& in_filter,
                                                       const std::string& in_text)
{
    // Written as the filtered result writes a row's value, in the cell's own encoding.
    DSI::DSITypeUtilities::OutputWVarCharStringData(FromUtf8(in_text), in_filter.GetSqlData(), 0,
                                                    DSI::RETRIEVE_ALL_DATA);
    return in_filter.Filter();
}

// The sources call this before they change their cursor, so a refused move leaves the position as
// it was.
void AOMetadataHelperUtilities::CheckForwardMove(DSI::DSIDirection in_direction)
{
    if (DSI::DSI_DIR_NEXT != in_direction)
    {
        ThrowAOError(Support::DIAG_GENERAL_ERROR, MSG_KEY("AOResultSetTraverseDirNotSupported"));
    }
}

void AOMetadataHelperUtilities::OutputNumber(Support::SqlData* io_data, std::int32_t in_value)
{
    // A cell that held NULL for an earlier row would otherwise still read as NULL.
    io_data->SetNull(false);
    // The cell's type decides how many bytes are written: two for SMALLINT, four for everything
    // else. Four bytes in a SMALLINT cell would run past its value, and a number outside the
    // 16-bit range is narrowed there.
    if (SQL_SMALLINT == io_data->GetMetadata()->GetSqlType())
    {
        *static_cast<std::int16_t*>(io_data->GetBuffer()) = static_cast<std::int16_t>(in_value);
        return;
    }
    *static_cast<std::int32_t*>(io_data->GetBuffer()) = in_value;
}

void AOMetadataHelperUtilities::OutputNull(Support::SqlData* io_data)
{
    // Sets the flag alone; the old bytes stay in the buffer.
    io_data->SetNull(true);
}

// The unit depends on the type: characters for texts, decimal digits for decimals and integers,
// mantissa bits for REAL (24) and DOUBLE (53).
std::int32_t AOMetadataHelperUtilities::GetColumnSize(std::int16_t in_sqlType, std::int16_t in_precision,
                                                      std::int32_t in_characterLength,
                                                      std::int32_t in_binaryLength)
{
    switch (in_sqlType)
    {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
            return in_characterLength;
        case SQL_DECIMAL:
            return in_precision;
        case SQL_BIT:
            return 1;
        case SQL_TINYINT:
            return 3;
        case SQL_SMALLINT:
            return 5;
        case SQL_INTEGER:
            return 10;
        case SQL_BIGINT:
            return 19;
        case SQL_REAL:
            return 24;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return 53;
        case SQL_DATE:
        case SQL_TYPE_DATE:
            return 10;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            // The length of "yyyy-mm-dd hh:mm:ss.fff": 19 characters to the seconds, the point,
            // and 3 digits of fraction.
            return 23;
        case SQL_VARBINARY:
            return in_binaryLength;
        default:
            ThrowInvalidSqlType(in_sqlType);
    }
}

std::int32_t AOMetadataHelperUtilities::GetBufferLength(std::int16_t in_sqlType, std::int16_t in_precision,
                                                        std::int32_t in_characterLength,
                                                        std::int32_t in_binaryLength)
{
    switch (in_sqlType)
    {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
            return InCodeUnits(in_characterLength);
        case SQL_DECIMAL:
            // Two more than the digits, for the sign and the decimal point: precision 10 makes 12
            // code units, or 24 bytes at 2 bytes each.
            return InCodeUnits(in_precision + 2);
        case SQL_VARBINARY:
            return InCodeUnits(in_binaryLength);
        case SQL_BIT:
        case SQL_TINYINT:
            return 1;
        case SQL_SMALLINT:
            return 2;
        case SQL_INTEGER:
        case SQL_REAL:
            return 4;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return 8;
        case SQL_BIGINT:
            // The length of its text, sign included.
            return 20;
        case SQL_DATE:
        case SQL_TYPE_DATE:
            return 6;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            // The size of ODBC's timestamp structure: six 2-byte fields and a 4-byte fraction. The
            // 6 for dates is likewise three 2-byte fields.
            return 16;
        default:
            ThrowInvalidSqlType(in_sqlType);
    }
}
}  // namespace Divero
}  // namespace Orlek
