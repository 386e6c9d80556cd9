// How descriptor fields pass their values: read from and written to untyped buffers at the field's width.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace Orlek
{
namespace ODBC
{

// The value at in_value, which points at a value of the field's width.
template <typename T>
T ReadFieldValue(const void* in_value)
{
    T value;
    std::memcpy(&value, in_value, sizeof(T));
    return value;
}

// Writes the value and its width; a null output is skipped.
template <typename T>
void WriteFieldValue(const T& in_value, void* out_value, std::int32_t* out_length)
{
    if (nullptr != out_value)
    {
        std::memcpy(out_value, &in_value, sizeof(T));
    }
    if (nullptr != out_length)
    {
        *out_length = static_cast<std::int32_t>(sizeof(T));
    }
}

// One output of SQLGetDescRec: the field and where it goes (null: not asked for).
struct RecordOutput
{
    std::int16_t m_fieldId;
    void* m_value;
};

// Reads a record's name through in_read (buffer, length) when the name or its
// length was asked for; SQLGetDescRec reports the length as a short.
template <typename Reader>
void ReadRecordName(void* out_name, std::int16_t* out_nameLength, Reader in_read)
{
    if ((nullptr == out_name) && (nullptr == out_nameLength))
    {
        return;
    }
    std::int32_t nameLength = 0;
    in_read(out_name, &nameLength);
    if (nullptr != out_nameLength)
    {
        *out_nameLength = static_cast<std::int16_t>(nameLength);
    }
}

// Reads every output that was asked for through in_read (field id, value pointer).
template <typename Reader>
void ReadRecordOutputs(std::initializer_list<RecordOutput> in_outputs, Reader in_read)
{
    for (const RecordOutput& output : in_outputs)
    {
        if (nullptr != output.m_value)
        {
            in_read(output.m_fieldId, output.m_value);
        }
    }
}

// The highest record number whose slot is filled, 0 when none is.
template <typename Record>
std::int16_t HighestRecord(const std::vector<std::unique_ptr<Record>>& in_records)
{
    for (std::size_t recNumber = in_records.size(); recNumber > 1; --recNumber)
    {
        if (in_records[recNumber - 1])
        {
            return static_cast<std::int16_t>(recNumber - 1);
        }
    }
    return 0;
}

// Empties a record's slot; dropping the highest record lowers the count to the highest one left.
template <typename Record, typename Header>
void DropRecordSlot(std::vector<std::unique_ptr<Record>>& io_records, Header& io_header,
                    std::uint16_t in_recNumber)
{
    if (in_recNumber >= io_records.size())
    {
        return;
    }
    io_records[in_recNumber].reset();
    if (in_recNumber != static_cast<std::uint16_t>(io_header.GetCount()))
    {
        return;
    }
    io_records.resize(in_recNumber);
    io_header.SetCount(HighestRecord(io_records));
}

// Records 1 to in_count all exist and the count covers them.
template <typename Record>
bool AreRecordsSequential(const std::vector<std::unique_ptr<Record>>& in_records, std::int16_t in_descCount,
                          std::uint16_t in_count)
{
    if (static_cast<std::int32_t>(in_descCount) < static_cast<std::int32_t>(in_count))
    {
        return false;
    }
    for (std::uint16_t recNumber = 1; recNumber <= in_count; ++recNumber)
    {
        if ((recNumber >= in_records.size()) || !in_records[recNumber])
        {
            return false;
        }
    }
    return true;
}

}  // namespace ODBC
}  // namespace Orlek
