/*
 * Compiles the SqlFixedLengthType template for a fixed list of value types: integers, floating
 * point types and the TDW structures for numbers, dates, GUIDs and intervals. Explicit
 * instantiation generates the members of the class, so they must compile for each listed type,
 * even those that no code calls.
 */
#include "Support/SqlFixedLengthType.h"

namespace Orlek
{
namespace Support
{

// A type may be listed only once; repeating it, even through a typedef, is an error.
template class SqlFixedLengthType<int8_t>;
template class SqlFixedLengthType<uint8_t>;
template class SqlFixedLengthType<int16_t>;
template class SqlFixedLengthType<uint16_t>;
template class SqlFixedLengthType<int32_t>;
template class SqlFixedLengthType<uint32_t>;
template class SqlFixedLengthType<int64_t>;
template class SqlFixedLengthType<uint64_t>;
template class SqlFixedLengthType<float>;
template class SqlFixedLengthType<double>;
template class SqlFixedLengthType<TDWExactNumericType>;
template class SqlFixedLengthType<TDWDate>;
template class SqlFixedLengthType<TDWTime>;
template class SqlFixedLengthType<TDWTimestamp>;
template class SqlFixedLengthType<TDWGuid>;
template class SqlFixedLengthType<TDWSingleFieldInterval>;
template class SqlFixedLengthType<TDWSecondInterval>;
template class SqlFixedLengthType<TDWYearMonthInterval>;
template class SqlFixedLengthType<TDWDayHourInterval>;
template class SqlFixedLengthType<TDWDayMinuteInterval>;
template class SqlFixedLengthType<TDWDaySecondInterval>;
template class SqlFixedLengthType<TDWHourMinuteInterval>;
template class SqlFixedLengthType<TDWHourSecondInterval>;
template class SqlFixedLengthType<TDWMinuteSecondInterval>;

}  // namespace Support
}  // namespace Orlek
