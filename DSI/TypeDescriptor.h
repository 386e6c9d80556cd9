// The memory layout of the value record of a standard SQL type, as data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orlek
{
namespace Support
{
class SqlTypeMetadata;
}

namespace DSI
{

// The kinds of field a value record is made of.
enum FieldType : std::int32_t
{
    FIELD_INT8 = 0,
    FIELD_UINT8 = 1,
    FIELD_INT16 = 2,
    FIELD_UINT16 = 3,
    FIELD_INT32 = 4,
    FIELD_UINT32 = 5,
    FIELD_INT64 = 6,
    FIELD_UINT64 = 7,
    FIELD_DOUBLE = 8,
    FIELD_FLOAT = 9,
    FIELD_BYTES = 10,
    // Variable length; its size is the maximum length.
    FIELD_VAR_BYTES = 11
};

// Throws when a record's bytes (the second pointer, with their length) are no valid value.
typedef void (*TypeValidationFunction)(const void* in_context, const void* in_data, std::uint32_t in_length);

// The fields of a value record, each with its kind, byte offset and byte size, so a
// consumer can copy, compare or check a value without knowing its record type.
// Constructors refuse overlapping fields, a variable-length field below another and
// fields beyond a non-zero type size, with a std::runtime_error.
class TypeDescriptor
{
public:
    struct Field
    {
        FieldType m_type;
        std::uint32_t m_offset;
        std::uint32_t m_size;
    };

    TypeDescriptor(const Field& in_field, std::size_t in_typeSize,
                   TypeValidationFunction in_validate = nullptr, void* in_context = nullptr);

    TypeDescriptor(const std::vector<Field>& in_fields, std::size_t in_typeSize,
                   TypeValidationFunction in_validate = nullptr, void* in_context = nullptr);

    // A copy of the descriptor of the metadata's standard type; a one-field descriptor for
    // character and binary types. A user or non-standard type, or a TDWType outside the
    // SQL types, throws a std::runtime_error.
    static TypeDescriptor GetDescriptorForStandardType(const Support::SqlTypeMetadata& in_metadata);

    static TypeDescriptor InitExactNumericDesc();

    // In the order given, not sorted.
    const std::vector<Field>& GetFields() const { return m_fields; }

    // 0 when the record has no fixed size.
    std::size_t GetTypeSize() const { return m_typeSize; }

    TypeValidationFunction GetValidationFunction() const { return m_validate; }

    void* GetContext() const { return m_context; }

    static const TypeDescriptor s_exactNumericTypeDesc;

private:
    std::vector<Field> m_fields;
    std::size_t m_typeSize;
    TypeValidationFunction m_validate;
    void* m_context;
};

bool operator==(const TypeDescriptor::Field& in_left, const TypeDescriptor::Field& in_right);

}  // namespace DSI
}  // namespace Orlek
