// SQL cells for the SQL-to-SQL tests: real metadata and values, the table filled locally, and a cell that
// cannot grow.
#pragma once

#include "fakes/Conversion/ConversionTestEnvironment.h"
#include "fakes/Conversion/RecordingConversionListener.h"

#include "Support/AutoPtr.h"
#include "Support/ConversionResult.h"
#include "Support/ConverterTables.h"
#include "Support/EncodingType.h"
#include "Support/ISqlConverter.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWGuid.h"
#include "Support/TDWIntervals.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace SqlToSqlTest
{

using namespace Orlek::Support;
using Orlek::Support::Fake::StateOf;

// The SQL-to-SQL table as InitializeSqlToSqlConverterTable fills a zeroed one.
const SqlToSqlBuilderTable& Table();

// What a column declares beyond its type.
struct Shape
{
    bool isUnsigned = false;
    std::uint64_t length = 0;  // 0 keeps the type's default
    std::int16_t precision = -1;
    std::int16_t scale = -1;
    EncodingType encoding = ENC_UTF8;  // wide types: ENC_UTF16_LE unless said
    bool hasEncoding = false;
};

Shape Unsigned();
Shape Length(std::uint64_t in_length);
Shape Precision(std::int16_t in_precision, std::int16_t in_scale = -1);
Shape Encoded(EncodingType in_encoding);

// One SQL value with its own metadata. in_capacity > 0 makes a character or
// binary cell whose buffer never grows beyond that many bytes, as a cell a
// driver attaches to its own storage may.
class Cell
{
public:
    Cell(std::int16_t in_sqlType, const Shape& in_shape = Shape(), std::uint32_t in_capacity = 0);
    ~Cell();

    SqlTypeMetadata& Metadata() { return *m_metadata; }
    SqlData& Data() { return *m_data; }

    // A fixed-size value of exactly the cell's size.
    template <typename T>
    void Set(T in_value)
    {
        if (sizeof(T) != m_data->GetLength())
        {
            ADD_FAILURE() << "a value of " << sizeof(T) << " bytes for a cell of " << m_data->GetLength();
            return;
        }
        *static_cast<T*>(m_data->GetBuffer()) = in_value;
        m_data->SetNull(false);
    }
    template <typename T>
    T Get()
    {
        return *static_cast<const T*>(m_data->GetBuffer());
    }
    // Narrow text as it is; wide text given in UTF-8 and stored in the cell's encoding.
    void SetText(const std::string& in_text);
    void SetBytes(const std::string& in_bytes);
    void SetExact(const std::string& in_decimalText);
    void SetNull() { m_data->SetNull(true); }

    // The value's bytes (its length), and character text back in UTF-8.
    std::string Bytes();
    std::string Text();
    std::string ExactText();
    std::int64_t ConvertedLength() const { return m_data->GetConvertedLength(); }
    bool IsNull() const { return m_data->IsNull(); }

private:
    std::unique_ptr<SqlTypeMetadata> m_metadata;
    std::unique_ptr<SqlData> m_data;
};

// A cell of the SQL type with its default metadata (wide text UTF-16LE).
std::unique_ptr<Cell> CellOf(TDWType in_type, std::uint32_t in_capacity = 0);

// Builds the cell's converter from the table with both cells' metadata.
AutoPtr<ISqlToSqlConverter> Build(Cell& in_source, Cell& in_target);
// Builds the converter and converts one value.
AutoPtr<ConversionResult> Convert(Cell& in_source, Cell& in_target);

// The SQLSTATE and the direction a result names.
std::string Outcome(const AutoPtr<ConversionResult>& in_result);

}  // namespace SqlToSqlTest
