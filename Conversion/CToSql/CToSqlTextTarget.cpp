// The room of the character values that the non-text rules produce.
#include "Conversion/CToSql/CToSqlTextTarget.h"

#include "Support/EncodingInfo.h"
#include "Support/SqlTypeMetadata.h"

namespace Orlek
{
namespace Support
{

std::uint64_t CToSqlTextCapacity(const SqlTypeMetadata& in_sqlMetadata, std::uint64_t in_narrowLimit,
                                 std::uint64_t in_wideLimit)
{
    const std::uint64_t declared = in_sqlMetadata.GetLengthOrIntervalPrecision();
    if (!in_sqlMetadata.IsWideCharacterType())
    {
        return declared < in_narrowLimit ? declared : in_narrowLimit;
    }
    const std::uint64_t units = declared < in_wideLimit ? declared : in_wideLimit;
    return units * EncodingInfo::GetNumBytesInCodeUnit(in_sqlMetadata.GetEncoding());
}

}  // namespace Support
}  // namespace Orlek
