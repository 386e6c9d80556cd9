/*
 * Keeps a fixed-size SQL value inside the value object and reports a length that depends on the
 * type alone. The constructor hands the metadata to SqlData, clears the value and stores
 * SqlFixedLength<T>::VALUE as the length. The primary template answers sizeof(T), and the
 * specializations replace that with a literal for the numeric, date, time, GUID and interval
 * structs.
 */
#pragma once

#include "Support/SqlData.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWGuid.h"
#include "Support/TDWIntervals.h"

namespace Orlek
{
namespace Support
{

// The byte length each fixed-size value reports, whatever its layout in memory.
template <typename T>
struct SqlFixedLength
{
    // Serves the plain arithmetic types: int16_t reports 2 and int64_t reports 8.
    static const uint32_t VALUE = sizeof(T);
};
// The specializations stand ahead of the class because each must be declared before anything
// instantiates SqlFixedLength for its type.
template <>
struct SqlFixedLength<TDWExactNumericType>
{
    // A literal does not follow the struct: adding a field changes sizeof but not this length.
    static const uint32_t VALUE = 68;
};
template <>
struct SqlFixedLength<TDWDate>
{
    static const uint32_t VALUE = 6;
};
template <>
struct SqlFixedLength<TDWTime>
{
    static const uint32_t VALUE = 12;
};
template <>
struct SqlFixedLength<TDWTimestamp>
{
    static const uint32_t VALUE = 16;
};
template <>
struct SqlFixedLength<TDWGuid>
{
    static const uint32_t VALUE = 20;
};
template <>
struct SqlFixedLength<TDWSingleFieldInterval>
{
    static const uint32_t VALUE = 8;
};
template <>
struct SqlFixedLength<TDWSecondInterval>
{
    static const uint32_t VALUE = 12;
};
template <>
struct SqlFixedLength<TDWYearMonthInterval>
{
    static const uint32_t VALUE = 12;
};
template <>
struct SqlFixedLength<TDWDayHourInterval>
{
    static const uint32_t VALUE = 12;
};
template <>
struct SqlFixedLength<TDWDayMinuteInterval>
{
    static const uint32_t VALUE = 16;
};
template <>
struct SqlFixedLength<TDWDaySecondInterval>
{
    static const uint32_t VALUE = 24;
};
template <>
struct SqlFixedLength<TDWHourMinuteInterval>
{
    static const uint32_t VALUE = 12;
};
template <>
struct SqlFixedLength<TDWHourSecondInterval>
{
    static const uint32_t VALUE = 20;
};
template <>
struct SqlFixedLength<TDWMinuteSecondInterval>
{
    static const uint32_t VALUE = 16;
};

// A fixed-size value held inside the object.
template <typename T>
class SqlFixedLengthType : public SqlData
{
public:
    explicit SqlFixedLengthType(SqlTypeMetadata* in_metadata) : SqlData(in_metadata), m_value()
    {
        // The base constructor receives no length, so it is stored here; a TDWDate value reports 6
        // from this point on.
        StoreLength(SqlFixedLength<T>::VALUE);
    }

    // The pointer leads into this object and dies with it. Declaring this overload hides the const
    // one of SqlData, so const code uses GetValue or goes through a SqlData reference.
    virtual void* GetBuffer() override { return &m_value; }

    // Writing through the reference touches neither the null flag nor the stored length; the
    // writer calls SetNull itself.
    T& GetValue() { return m_value; }
    const T& GetValue() const { return m_value; }

private:
    T m_value;
};

// These lines stop including files from instantiating the members implicitly, so one source file
// has to hold the matching explicit instantiations or linking fails.
extern template class SqlFixedLengthType<int8_t>;
extern template class SqlFixedLengthType<uint8_t>;
extern template class SqlFixedLengthType<int16_t>;
extern template class SqlFixedLengthType<uint16_t>;
extern template class SqlFixedLengthType<int32_t>;
extern template class SqlFixedLengthType<uint32_t>;
extern template class SqlFixedLengthType<int64_t>;
extern template class SqlFixedLengthType<uint64_t>;
extern template class SqlFixedLengthType<float>;
extern template class SqlFixedLengthType<double>;
extern template class SqlFixedLengthType<TDWExactNumericType>;
extern template class SqlFixedLengthType<TDWDate>;
extern template class SqlFixedLengthType<TDWTime>;
extern template class SqlFixedLengthType<TDWTimestamp>;
extern template class SqlFixedLengthType<TDWGuid>;
extern template class SqlFixedLengthType<TDWSingleFieldInterval>;
extern template class SqlFixedLengthType<TDWSecondInterval>;
extern template class SqlFixedLengthType<TDWYearMonthInterval>;
extern template class SqlFixedLengthType<TDWDayHourInterval>;
extern template class SqlFixedLengthType<TDWDayMinuteInterval>;
extern template class SqlFixedLengthType<TDWDaySecondInterval>;
extern template class SqlFixedLengthType<TDWHourMinuteInterval>;
extern template class SqlFixedLengthType<TDWHourSecondInterval>;
extern template class SqlFixedLengthType<TDWMinuteSecondInterval>;

}  // namespace Support
}  // namespace Orlek
