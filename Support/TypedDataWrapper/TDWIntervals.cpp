/*
 * Hashes interval records of several shapes, each over a fixed number of bytes. The methods read
 * the record through in_data and use none of their own object's fields, so the caller must supply
 * at least that many readable bytes. The seed passes straight through to the shared Murmur hash.
 */
#include "Support/TDWIntervals.h"

#include "Support/MurmurHashUtility.h"

namespace Orlek
{
namespace Support
{

// The hashed bytes are the fields in order and the sign byte, which is how the
// records lie in memory on this little-endian platform.
uint64_t TDWSingleFieldInterval::Hash(const uint8_t* in_data, uint32_t in_seed) const
{
    // The length is a literal because sizeof may also count padding after the sign byte, and
    // padding content could make equal intervals hash differently.
    return MurmurHashUtility::Hash(in_data, 5, in_seed);
}

uint64_t TDWYearMonthInterval::Hash(const uint8_t* in_data, uint32_t in_seed) const
{
    return MurmurHashUtility::Hash(in_data, 9, in_seed);
}

uint64_t TDWDayHourInterval::Hash(const uint8_t* in_data, uint32_t in_seed) const
{
    return MurmurHashUtility::Hash(in_data, 9, in_seed);
}

uint64_t TDWDayMinuteInterval::Hash(const uint8_t* in_data, uint32_t in_seed) const
{
    return MurmurHashUtility::Hash(in_data, 13, in_seed);
}

uint64_t TDWDaySecondInterval::Hash(const uint8_t* in_data, uint32_t in_seed) const
{
    // The longest record: 20 bytes of fields plus the sign byte.
    return MurmurHashUtility::Hash(in_data, 21, in_seed);
}

uint64_t TDWHourMinuteInterval::Hash(const uint8_t* in_data, uint32_t in_seed) const
{
    return MurmurHashUtility::Hash(in_data, 9, in_seed);
}

uint64_t TDWHourSecondInterval::Hash(const uint8_t* in_data, uint32_t in_seed) const
{
    return MurmurHashUtility::Hash(in_data, 17, in_seed);
}

uint64_t TDWMinuteSecondInterval::Hash(const uint8_t* in_data, uint32_t in_seed) const
{
    return MurmurHashUtility::Hash(in_data, 13, in_seed);
}

uint64_t TDWSecondInterval::Hash(const uint8_t* in_data, uint32_t in_seed) const
{
    return MurmurHashUtility::Hash(in_data, 9, in_seed);
}

// Uses >= since trailing padding may enlarge a type. Only the shortest and longest layouts are
// checked, so a field change in the others needs its length revisited by hand.
static_assert(sizeof(TDWSingleFieldInterval) >= 5 && sizeof(TDWDaySecondInterval) >= 21, "interval layout");

}  // namespace Support
}  // namespace Orlek
