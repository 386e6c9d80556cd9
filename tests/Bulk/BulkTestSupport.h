// What the bulk conversion tests share: a connection on the DSI bases with its factory, bound columns and
// arrays.
#pragma once

#include "fakes/Conversion/ConversionTestEnvironment.h"
#include "fakes/Conversion/RecordingBulkConversionListener.h"
#include "fakes/DSI/FakeBulkColumn.h"
#include "fakes/DSI/FakeBulkConnection.h"
#include "fakes/DSI/FakeDataSource.h"
#include "fakes/DSI/FakeWarningListener.h"
#include "fakes/DSI/ScopedDriverSettings.h"

#include "DSI/ISqlToCBulkConverterFactory.h"
#include "Support/AutoPtr.h"
#include "Support/ISqlConverter.h"
#include "Support/ISqlToCBulkConverter.h"
#include "Support/SqlCData.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlCTypeMetadataFactory.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/TDWGuid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace BulkTest
{

using namespace Orlek::Support;
using Orlek::DSI::ISqlToCBulkConverterFactory;
using Orlek::DSI::Fake::FakeBulkColumn;
using Orlek::Support::Fake::ProcessEncodings;
using Orlek::Support::Fake::RecordingBulkConversionListener;

// A connection of the fake data source, on the connection base that owns the factory.
class ConnectionFixture : public ::testing::Test
{
protected:
    ConnectionFixture() : m_settings({}), m_environment(&m_driver), m_connection(&m_environment) {}

    ISqlToCBulkConverterFactory& Factory() { return *m_connection.GetSqlToCBulkConverterFactory(); }

    Orlek::DSI::Fake::ScopedDriverSettings m_settings;
    Orlek::DSI::Fake::FakeDriver m_driver;
    Orlek::DSI::Fake::FakeEnvironment m_environment;
    Orlek::DSI::Fake::FakeBulkConnection m_connection;
    Orlek::DSI::Fake::FakeWarningListener m_warnings;
};

// What a single-value conversion of one value gave: its last post's state, the
// converted length and the element's bytes (fill where nothing was written).
struct SingleOutcome
{
    std::string state;
    std::int64_t length;
    std::string bytes;
};

// A column's SQL type and an application binding of a C type (ODBC codes),
// made under the given process encodings as the descriptor would make them.
class Binding
{
public:
    Binding(std::int16_t in_sqlType, std::int16_t in_cType, std::int64_t in_octetLength,
            const ProcessEncodings& in_encodings = ProcessEncodings());
    ~Binding();

    SqlTypeMetadata& Source() { return *m_source; }
    SqlCTypeMetadata& Target() { return *m_target->GetMetadata(); }
    // The element size the binding gives a row: the type's size or the octet length.
    std::int64_t ElementSize();

    AutoPtr<ISqlToCBulkConverter> CreateBulk(ISqlToCBulkConverterFactory& in_factory);
    // The single-value converter of the same binding, from the converter factory.
    AutoPtr<ISqlToCConverter> CreateSingle();
    // Converts one value with it into an element of ElementSize bytes, or
    // asks for its length only.
    SingleOutcome ConvertSingle(const std::string& in_value, bool in_hasBuffer);
    // The same with a given converter of this binding's metadata.
    SingleOutcome ConvertSingleWith(ISqlToCConverter& io_converter, const std::string& in_value,
                                    bool in_hasBuffer);

private:
    ProcessEncodings m_encodings;
    std::unique_ptr<SqlTypeMetadataFactory> m_sqlFactory;
    std::unique_ptr<SqlCTypeMetadataFactory> m_cFactory;
    std::unique_ptr<SqlTypeMetadata> m_source;
    std::unique_ptr<SqlCData> m_target;
    Orlek::DSI::Fake::FakeWarningListener m_warnings;
};

// An application array of in_rows elements of in_stride bytes and its slots,
// filled with a pattern so that untouched bytes show.
class TargetArray
{
public:
    TargetArray(std::size_t in_rows, std::int64_t in_stride)
        : m_stride(in_stride),
          m_bytes(in_rows * static_cast<std::size_t>(in_stride), FILL),
          m_slots(in_rows, UNSET)
    {
    }

    void* Data() { return m_bytes.data(); }
    std::int64_t Stride() const { return m_stride; }
    std::int64_t* Slots() { return m_slots.data(); }
    std::int64_t Slot(std::size_t in_row) const { return m_slots[in_row]; }
    std::string Element(std::size_t in_row, std::size_t in_count) const
    {
        return std::string(reinterpret_cast<const char*>(m_bytes.data()) + in_row * m_stride, in_count);
    }
    bool IsUntouched(std::size_t in_row) const
    {
        return Element(in_row, static_cast<std::size_t>(m_stride)) ==
               std::string(static_cast<std::size_t>(m_stride), static_cast<char>(FILL));
    }

    std::uint64_t Convert(ISqlToCBulkConverter& io_converter, const AbstractColumnSegment& in_segment,
                          std::int64_t in_targetLength, IBulkConversionListener& io_listener)
    {
        return io_converter.Convert(in_segment, Data(), in_targetLength, m_stride, Slots(),
                                    sizeof(std::int64_t), io_listener);
    }

    static constexpr std::uint8_t FILL = 0xCC;
    static constexpr std::int64_t UNSET = 777;

private:
    std::int64_t m_stride;
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::int64_t> m_slots;
};

// The sample GUID 12345678-9ABC-DEF0-0123-456789ABCDEF as its record.
TDWGuid SampleGuid();

}  // namespace BulkTest
