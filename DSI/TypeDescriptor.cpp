// The memory layout of the value record of a standard SQL type, as data.
#include "DSI/TypeDescriptor.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWType.h"
#include "Support/TraceError.h"

#include <algorithm>
#include <stdexcept>

namespace Orlek
{
namespace DSI
{

namespace
{

typedef TypeDescriptor::Field Field;

// A type size of 0 means no fixed size, so nothing lies beyond it. The sum is made in 64 bits
// because offset and size are 32-bit and could wrap. Offset 4 with size 4 ends at 8: too far for a
// type size of 6, but right for 8.
bool EndsBeyond(const Field& in_field, std::size_t in_typeSize)
{
    return (0 != in_typeSize) &&
           (static_cast<std::uint64_t>(in_field.m_offset) + in_field.m_size > in_typeSize);
}

// Works on its own copy, so sorting does not disturb the order that GetFields later returns. The
// list must not be empty, because back() is called on it; the constructor checks that first.
void CheckLayout(std::vector<Field> io_sorted, std::size_t in_typeSize)
{
    std::stable_sort(io_sorted.begin(), io_sorted.end(),
                     [](const Field& in_a, const Field& in_b) { return in_a.m_offset < in_b.m_offset; });
    // After sorting, comparing neighbours is enough: if each field ends at or before the start of
    // the next, no two fields can overlap. Gaps are allowed, as records have padding. A single
    // field skips the loop.
    for (std::size_t i = 1; i < io_sorted.size(); ++i)
    {
        const Field& earlier = io_sorted[i - 1];
        // A field at offset 0 with size 4 followed by one at offset 2 fails, since 4 > 2; a
        // following offset of 4 passes.
        if (static_cast<std::uint64_t>(earlier.m_offset) + earlier.m_size > io_sorted[i].m_offset)
        {
            throw std::runtime_error("Orlek::TypeDescriptor::TypeDescriptor(): Fields overlap.");
        }
        // Reached only when the maximum length ends before the next field. Such a layout is
        // refused too, because a variable-length field must be the last one.
        if (FIELD_VAR_BYTES == earlier.m_type)
        {
            throw std::runtime_error(
                "Orlek::TypeDescriptor::TypeDescriptor(): Only highest-offset field may be of type "
                "FIELD_VAR_BYTES.");
        }
    }
    // With overlaps ruled out, the field with the highest offset also ends last, so checking it
    // covers the whole record.
    if (EndsBeyond(io_sorted.back(), in_typeSize))
    {
        throw std::runtime_error(
            "Orlek::TypeDescriptor::TypeDescriptor(const std::vector<Field>&, size_t, "
            "TypeValidationFunction, void*): in_typeSize non-zero and too small for given "
            "field(s).");
    }
}

// Fields of one kind and size at consecutive offsets.
std::vector<Field> Run(FieldType in_type, std::uint32_t in_firstOffset, std::uint32_t in_size,
                       std::uint32_t in_count)
{
    // Offsets grow by the field size, leaving no gaps: Run(FIELD_UINT16, 2, 2, 5) gives offsets 2,
    // 4, 6, 8 and 10. A count of 0 gives an empty list.
    std::vector<Field> fields;
    for (std::uint32_t i = 0; i < in_count; ++i)
    {
        fields.push_back(Field{in_type, in_firstOffset + i * in_size, in_size});
    }
    return fields;
}

// Appends a one-byte flag to the interval fields. The offset is given by the caller and not
// derived from the fields, so it must be changed together with their number.
std::vector<Field> WithNegativeFlag(std::vector<Field> in_fields, std::uint32_t in_flagOffset)
{
    in_fields.push_back(Field{FIELD_UINT8, in_flagOffset, 1});
    return in_fields;
}

// Takes the first list by value and extends that copy, so calls can be nested to build a record
// from several pieces.
std::vector<Field> Concat(std::vector<Field> in_first, const std::vector<Field>& in_second)
{
    in_first.insert(in_first.end(), in_second.begin(), in_second.end());
    return in_first;
}

}  // namespace

TypeDescriptor::TypeDescriptor(const Field& in_field, std::size_t in_typeSize,
                               TypeValidationFunction in_validate, void* in_context)
    : m_typeSize(in_typeSize), m_validate(in_validate), m_context(in_context)
{
    // One field cannot overlap another, so only its end needs checking, and a lone FIELD_VAR_BYTES
    // is accepted.
    if (EndsBeyond(in_field, in_typeSize))
    {
        throw std::runtime_error(
            "Orlek::TypeDescriptor::TypeDescriptor(const Field&, size_t): in_typeSize "
            "non-zero and too small for given field.");
    }
    m_fields.push_back(in_field);
}

TypeDescriptor::TypeDescriptor(const std::vector<Field>& in_fields, std::size_t in_typeSize,
                               TypeValidationFunction in_validate, void* in_context)
    : m_fields(in_fields), m_typeSize(in_typeSize), m_validate(in_validate), m_context(in_context)
{
    // Must precede CheckLayout, which takes the last element of the list without testing for one.
    if (in_fields.empty())
    {
        throw std::runtime_error("Orlek::TypeDescriptor::TypeDescriptor(): in_fields is empty.");
    }
    // m_fields already holds the caller's order; this call only checks. When it throws, no
    // descriptor comes into being.
    CheckLayout(in_fields, in_typeSize);
}

// Fourteen 4-byte words fill offsets 4 to 59, a 2-byte field follows at 60, and two single bytes
// lie at 64 and 65. The type size of 68 leaves bytes 62, 63, 66 and 67 outside any field. This is
// the one descriptor here with a validation function.
TypeDescriptor TypeDescriptor::InitExactNumericDesc()
{
    // The exponent lies first in the record but is listed last.
    std::vector<Field> fields = Run(FIELD_UINT32, 4, 4, 14);
    fields.push_back(Field{FIELD_UINT16, 60, 2});
    fields.push_back(Field{FIELD_INT8, 64, 1});
    fields.push_back(Field{FIELD_INT8, 65, 1});
    fields.push_back(Field{FIELD_INT32, 0, 4});
    return TypeDescriptor(fields, 68, &Support::TDWExactNumericType::Validate, nullptr);
}

// Compares kind, offset and size, so two fields of equal size at the same place still differ if
// one is signed and the other is not.
bool operator==(const TypeDescriptor::Field& in_left, const TypeDescriptor::Field& in_right)
{
    return (in_left.m_type == in_right.m_type) && (in_left.m_offset == in_right.m_offset) &&
           (in_left.m_size == in_right.m_size);
}

// The static table, built in this one unit in this order.
const TypeDescriptor TypeDescriptor::s_exactNumericTypeDesc = TypeDescriptor::InitExactNumericDesc();

namespace
{

// For the plain numbers the single field fills the record, so type size and field size are equal.
const TypeDescriptor s_i8TypeDesc(Field{FIELD_INT8, 0, 1}, 1);
const TypeDescriptor s_u8TypeDesc(Field{FIELD_UINT8, 0, 1}, 1);
const TypeDescriptor s_i16TypeDesc(Field{FIELD_INT16, 0, 2}, 2);
const TypeDescriptor s_u16TypeDesc(Field{FIELD_UINT16, 0, 2}, 2);
const TypeDescriptor s_i32TypeDesc(Field{FIELD_INT32, 0, 4}, 4);
const TypeDescriptor s_u32TypeDesc(Field{FIELD_UINT32, 0, 4}, 4);
const TypeDescriptor s_i64TypeDesc(Field{FIELD_INT64, 0, 8}, 8);
const TypeDescriptor s_u64TypeDesc(Field{FIELD_UINT64, 0, 8}, 8);
const TypeDescriptor s_floatTypeDesc(Field{FIELD_FLOAT, 0, 4}, 4);
const TypeDescriptor s_doubleTypeDesc(Field{FIELD_DOUBLE, 0, 8}, 8);
// Three 2-byte fields end at 6, but the 4-byte field starts at 8, so bytes 6 and 7 belong to no
// field.
const TypeDescriptor s_timeTypeDesc(Concat(Run(FIELD_UINT16, 0, 2, 3), {Field{FIELD_UINT32, 8, 4}}), 12);
// A signed 2-byte field comes first, then two unsigned ones at 2 and 4, which fills all 6 bytes.
const TypeDescriptor s_dateTypeDesc(Concat({Field{FIELD_INT16, 0, 2}}, Run(FIELD_UINT16, 2, 2, 2)), 6);
// The signed field and five unsigned ones end exactly at 12, where the 4-byte field starts, so
// this record has no gap.
const TypeDescriptor s_timestampTypeDesc(
    Concat(Concat({Field{FIELD_INT16, 0, 2}}, Run(FIELD_UINT16, 2, 2, 5)), {Field{FIELD_UINT32, 12, 4}}), 16);
// The first four fields take 16 bytes, with the last 8 as one raw run. The extra byte at 16 brings
// the type size to 20, leaving bytes 17 to 19 outside any field.
const TypeDescriptor s_guidTypeDesc({Field{FIELD_UINT32, 0, 4}, Field{FIELD_UINT16, 4, 2},
                                     Field{FIELD_UINT16, 6, 2}, Field{FIELD_BYTES, 8, 8},
                                     Field{FIELD_UINT8, 16, 1}},
                                    20);
// In this and the following interval records, n words take 4 * n bytes, the flag sits right behind
// them, and the type size is 4 more than the flag's offset. Five words, for example, put the flag
// at 20 and give size 24.
const TypeDescriptor s_singleFieldIntervalTypeDesc(WithNegativeFlag(Run(FIELD_UINT32, 0, 4, 1), 4), 8);
const TypeDescriptor s_yearMonthIntervalTypeDesc(WithNegativeFlag(Run(FIELD_UINT32, 0, 4, 2), 8), 12);
const TypeDescriptor s_dayHourIntervalTypeDesc(WithNegativeFlag(Run(FIELD_UINT32, 0, 4, 2), 8), 12);
const TypeDescriptor s_dayMinuteIntervalTypeDesc(WithNegativeFlag(Run(FIELD_UINT32, 0, 4, 3), 12), 16);
const TypeDescriptor s_daySecondIntervalTypeDesc(WithNegativeFlag(Run(FIELD_UINT32, 0, 4, 5), 20), 24);
const TypeDescriptor s_hourMinuteIntervalTypeDesc(WithNegativeFlag(Run(FIELD_UINT32, 0, 4, 2), 8), 12);
const TypeDescriptor s_hourSecondIntervalTypeDesc(WithNegativeFlag(Run(FIELD_UINT32, 0, 4, 4), 16), 20);
const TypeDescriptor s_minuteSecondIntervalTypeDesc(WithNegativeFlag(Run(FIELD_UINT32, 0, 4, 3), 12), 16);
// Holds two words, unlike the other intervals of a single unit, and so cannot share
// s_singleFieldIntervalTypeDesc.
const TypeDescriptor s_secondIntervalTypeDesc(WithNegativeFlag(Run(FIELD_UINT32, 0, 4, 2), 8), 12);

const char* const INVALID_TYPE_TEXT = "Invalid TDWType %d (SQL type is: %d)";

// Only reports; the caller throws afterwards. The trace line is written first because it needs no
// driver, while the log line needs a driver, a log and a level of at least LOG_ERROR.
void ReportInvalidType(const Support::SqlTypeMetadata& in_metadata)
{
    const int tdwType = static_cast<int>(in_metadata.GetTDWType());
    const int sqlType = in_metadata.GetSqlType();
    ORLEK_TRACE(1, INVALID_TYPE_TEXT, tdwType, sqlType);
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    Support::ILogger* log = (nullptr == driver) ? nullptr : driver->GetDriverLog();
    if ((nullptr == log) || (log->GetLogLevel() < Support::LOG_ERROR))
    {
        return;
    }
    // Catching here keeps a failing log call from taking the place of the runtime_error the caller
    // is about to throw.
    try
    {
        log->LogError("Orlek::DSI", "TypeDescriptor", "GetDescriptorForStandardType", INVALID_TYPE_TEXT,
                      tdwType, sqlType);
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(log, "Orlek::DSI", "TypeDescriptor",
                                                     "GetDescriptorForStandardType");
    }
}

// The size is the maximum in bytes, not characters: length 10 with 2-byte code units gives 20. A
// unit size of 0 counts as 1, so the length is then taken as bytes. Type size 0 marks the record
// as having no fixed size and turns off the end check.
TypeDescriptor VariableLengthDescriptor(const Support::SqlTypeMetadata& in_metadata)
{
    const std::uint32_t unitSize = Support::EncodingInfo::GetNumBytesInCodeUnit(in_metadata.GetEncoding());
    const std::uint32_t length = static_cast<std::uint32_t>(in_metadata.GetLengthOrIntervalPrecision());
    return TypeDescriptor(Field{FIELD_VAR_BYTES, 0, std::max<std::uint32_t>(1, unitSize) * length}, 0);
}

// Returns a pointer to a static descriptor, which the caller must not delete, or null for a type
// not listed. Types with the same record layout share one descriptor.
const TypeDescriptor* FixedDescriptor(Support::TDWType in_type)
{
    using namespace Support;
    switch (in_type)
    {
        case TDW_SQL_NUMERIC:
        case TDW_SQL_DECIMAL:
            return &TypeDescriptor::s_exactNumericTypeDesc;
        case TDW_SQL_STINYINT:
            return &s_i8TypeDesc;
        case TDW_SQL_BIT:
        case TDW_SQL_UTINYINT:
            return &s_u8TypeDesc;
        case TDW_SQL_SSMALLINT:
            return &s_i16TypeDesc;
        case TDW_SQL_USMALLINT:
            return &s_u16TypeDesc;
        case TDW_SQL_SINTEGER:
            return &s_i32TypeDesc;
        case TDW_SQL_UINTEGER:
            return &s_u32TypeDesc;
        case TDW_SQL_SBIGINT:
            return &s_i64TypeDesc;
        case TDW_SQL_UBIGINT:
            return &s_u64TypeDesc;
        case TDW_SQL_REAL:
            return &s_floatTypeDesc;
        // FLOAT uses the 8-byte layout together with DOUBLE; only REAL has the 4-byte one.
        case TDW_SQL_FLOAT:
        case TDW_SQL_DOUBLE:
            return &s_doubleTypeDesc;
        case TDW_SQL_TYPE_TIME:
            return &s_timeTypeDesc;
        case TDW_SQL_TYPE_DATE:
            return &s_dateTypeDesc;
        case TDW_SQL_TYPE_TIMESTAMP:
            return &s_timestampTypeDesc;
        case TDW_SQL_GUID:
            return &s_guidTypeDesc;
        case TDW_SQL_INTERVAL_YEAR:
        case TDW_SQL_INTERVAL_MONTH:
        case TDW_SQL_INTERVAL_DAY:
        case TDW_SQL_INTERVAL_HOUR:
        case TDW_SQL_INTERVAL_MINUTE:
            return &s_singleFieldIntervalTypeDesc;
        case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
            return &s_yearMonthIntervalTypeDesc;
        case TDW_SQL_INTERVAL_DAY_TO_HOUR:
            return &s_dayHourIntervalTypeDesc;
        case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
            return &s_dayMinuteIntervalTypeDesc;
        case TDW_SQL_INTERVAL_DAY_TO_SECOND:
            return &s_daySecondIntervalTypeDesc;
        case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
            return &s_hourMinuteIntervalTypeDesc;
        case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            return &s_hourSecondIntervalTypeDesc;
        case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
            return &s_minuteSecondIntervalTypeDesc;
        case TDW_SQL_INTERVAL_SECOND:
            return &s_secondIntervalTypeDesc;
        // Character and binary types would end here as well, so the caller must handle them before
        // asking.
        default:
            return nullptr;
    }
}

}  // namespace

TypeDescriptor TypeDescriptor::GetDescriptorForStandardType(const Support::SqlTypeMetadata& in_metadata)
{
    // Standard means user data type 0 and data type version 1; anything else is refused before its
    // TDWType is looked at.
    if ((0 != in_metadata.GetUserDataType()) || (1 != in_metadata.GetDataTypeVersion()))
    {
        throw std::runtime_error(
            "Orlek::TypeDescriptor::GetDescriptorForStandardType(): Non-standard type given.");
    }
    // Character and binary values have no fixed layout: one run of bytes of their length.
    if (in_metadata.IsAnyCharacterType() || in_metadata.IsBinaryType())
    {
        return VariableLengthDescriptor(in_metadata);
    }
    const TypeDescriptor* fixed = FixedDescriptor(in_metadata.GetTDWType());
    if (nullptr == fixed)
    {
        ReportInvalidType(in_metadata);
        throw std::runtime_error("Orlek::TypeDescriptor::GetDescriptorForStandardType(): Invalid TDWType.");
    }
    // Returned by value, so the caller's copy is independent of the static table.
    return *fixed;
}

}  // namespace DSI
}  // namespace Orlek
