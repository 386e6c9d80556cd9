// SQL cells for the SQL-to-SQL tests: real metadata and values, the table filled locally, and a cell that
// cannot grow.
#include "SqlToSqlTestSupport.h"

#include "Conversion/Common/NumericTypesConversion.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace SqlToSqlTest
{

namespace
{

// Builds the cells, converters and result strings that the SQL-to-SQL tests share. This constant
// registers the conversion environment with GoogleTest while static objects are set up, ahead of
// the test run, and GoogleTest then owns it. A test makes a Cell from an SQL type and a Shape,
// fills it, and passes a source and a target to Convert, which finds the builder through Table by
// the two metadata types. Outcome then turns the result into text to compare.
const bool s_environment = []
{
    ::testing::AddGlobalTestEnvironment(new Fake::ConversionEnvironment());
    return true;
}();

// A character or binary value whose buffer stops at a fixed capacity.
class ShortSqlData : public SqlData
{
public:
    ShortSqlData(SqlTypeMetadata* in_metadata, std::uint32_t in_capacity)
        : SqlData(in_metadata), m_buffer(in_capacity)
    {
    }

    void* GetBuffer() override { return m_buffer.data(); }
    // A longer request is cut without an error: with a capacity of 2, asking for 4 stores 2.
    // Whoever writes the value has to read the length back to learn what fits.
    void SetLength(std::uint32_t in_length) override
    {
        StoreLength(std::min(in_length, static_cast<std::uint32_t>(m_buffer.size())));
    }

private:
    std::vector<std::uint8_t> m_buffer;
};

bool IsWideSqlType(std::int16_t in_sqlType)
{
    return SQL_WCHAR == in_sqlType || SQL_WVARCHAR == in_sqlType || SQL_WLONGVARCHAR == in_sqlType;
}

}  // namespace

// The table is static and zeroed, and the initializer of s_filled fills it on the first call only.
// Later calls return the same table, so references to it stay valid.
const SqlToSqlBuilderTable& Table()
{
    static SqlToSqlBuilderTable s_table = {};
    static const bool s_filled = []
    {
        InitializeSqlToSqlConverterTable(s_table);
        return true;
    }();
    (void)s_filled;
    return s_table;
}

Shape Unsigned()
{
    Shape shape;
    shape.isUnsigned = true;
    return shape;
}

Shape Length(std::uint64_t in_length)
{
    Shape shape;
    shape.length = in_length;
    return shape;
}

// A negative precision or scale makes the Cell constructor leave the type's own setting alone.
Shape Precision(std::int16_t in_precision, std::int16_t in_scale)
{
    Shape shape;
    shape.precision = in_precision;
    shape.scale = in_scale;
    return shape;
}

// The flag is needed because the encoding field already starts as UTF-8; without it a wide cell
// asked for UTF-8 would get UTF-16LE.
Shape Encoded(EncodingType in_encoding)
{
    Shape shape;
    shape.encoding = in_encoding;
    shape.hasEncoding = true;
    return shape;
}

// The metadata has to be complete before the value is made, since the value is created from a
// pointer to it.
Cell::Cell(std::int16_t in_sqlType, const Shape& in_shape, std::uint32_t in_capacity)
{
    SqlTypeMetadataFactory factory;
    m_metadata.reset(factory.CreateNewSqlTypeMetadata(in_sqlType, in_shape.isUnsigned));
    if (0 != in_shape.length)
    {
        m_metadata->SetLengthOrIntervalPrecision(in_shape.length);
    }
    if (in_shape.precision >= 0)
    {
        m_metadata->SetPrecision(in_shape.precision);
    }
    if (in_shape.scale >= 0)
    {
        m_metadata->SetScale(in_shape.scale);
    }
    if (in_shape.hasEncoding)
    {
        m_metadata->SetEncoding(in_shape.encoding);
    }
    else if (IsWideSqlType(in_sqlType))
    {
        m_metadata->SetEncoding(ENC_UTF16_LE);
    }
    else
    {
        m_metadata->SetEncoding(ENC_UTF8);
    }
    if (0 != in_capacity)
    {
        m_data.reset(new ShortSqlData(m_metadata.get(), in_capacity));
    }
    else
    {
        SqlDataFactory dataFactory;
        m_data.reset(dataFactory.CreateNewSqlData(m_metadata.get()));
    }
    // No real length is negative, so -99 marks a cell in which no converter has stored a length
    // yet.
    m_data->SetConvertedLength(-99);
}

// The value goes first because it was created on the metadata. The order of the members gives the
// same result; the reset spells it out.
Cell::~Cell()
{
    m_data.reset();
}

void Cell::SetBytes(const std::string& in_bytes)
{
    // The length is set before the buffer is asked for, so the pointer belongs to the value at its
    // new size. Empty input sets length 0 and copies nothing.
    m_data->SetLength(static_cast<std::uint32_t>(in_bytes.size()));
    if (!in_bytes.empty())
    {
        std::memcpy(m_data->GetBuffer(), in_bytes.data(), in_bytes.size());
    }
    m_data->SetNull(false);
}

void Cell::SetText(const std::string& in_text)
{
    SetBytes(m_metadata->IsWideType() ? Fake::Encode(in_text, m_metadata->GetEncoding()) : in_text);
}

// Writes an exact numeric straight into the buffer, so the cell must be of type numeric or
// decimal.
void Cell::SetExact(const std::string& in_decimalText)
{
    *static_cast<TDWExactNumericType*>(m_data->GetBuffer()) =
        TDWExactNumericType(in_decimalText.data(), in_decimalText.size(), true);
    m_data->SetNull(false);
}

// Taking the length from the value and not from a terminator keeps zero bytes in the result.
std::string Cell::Bytes()
{
    return std::string(static_cast<const char*>(m_data->GetBuffer()), m_data->GetLength());
}

std::string Cell::Text()
{
    const std::string bytes = Bytes();
    if (!m_metadata->IsWideType())
    {
        return bytes;
    }
    const orlek_wstring text(bytes.data(), static_cast<std::int32_t>(bytes.size()),
                             m_metadata->GetEncoding());
    return text.GetAsAnsiString(ENC_UTF8);
}

std::string Cell::ExactText()
{
    char text[200];
    // Goes in as the room in the array and comes back as the number of characters written, which
    // then bounds the string.
    std::int64_t length = sizeof(text);
    Fake::RecordingConversionListener ignored;
    NumericTypesConversion::FormatExactNumeric(*static_cast<const TDWExactNumericType*>(m_data->GetBuffer()),
                                               text, length, ignored, false);
    return std::string(text, static_cast<std::size_t>(length));
}

std::unique_ptr<Cell> CellOf(TDWType in_type, std::uint32_t in_capacity)
{
    struct Code
    {
        std::int16_t sqlType;
        bool isUnsigned;
    };
    // clang-format off
    static const Code s_codes[] = {
        {SQL_CHAR, false}, {SQL_VARCHAR, false}, {SQL_LONGVARCHAR, false}, {SQL_WCHAR, false},
        {SQL_WVARCHAR, false}, {SQL_WLONGVARCHAR, false}, {SQL_BIT, false}, {SQL_BINARY, false},
        {SQL_VARBINARY, false}, {SQL_LONGVARBINARY, false}, {SQL_NUMERIC, false}, {SQL_DECIMAL, false},
        {SQL_TINYINT, false}, {SQL_TINYINT, true}, {SQL_SMALLINT, false}, {SQL_SMALLINT, true},
        {SQL_INTEGER, false}, {SQL_INTEGER, true}, {SQL_BIGINT, false}, {SQL_BIGINT, true},
        {SQL_REAL, false}, {SQL_FLOAT, false}, {SQL_DOUBLE, false}, {SQL_TYPE_DATE, false},
        {SQL_TYPE_TIME, false}, {SQL_TYPE_TIMESTAMP, false}, {SQL_INTERVAL_DAY, false},
        {SQL_INTERVAL_DAY_TO_HOUR, false}, {SQL_INTERVAL_DAY_TO_MINUTE, false},
        {SQL_INTERVAL_DAY_TO_SECOND, false}, {SQL_INTERVAL_HOUR, false}, {SQL_INTERVAL_HOUR_TO_MINUTE, false},
        {SQL_INTERVAL_HOUR_TO_SECOND, false}, {SQL_INTERVAL_MINUTE, false},
        {SQL_INTERVAL_MINUTE_TO_SECOND, false}, {SQL_INTERVAL_MONTH, false}, {SQL_INTERVAL_SECOND, false},
        {SQL_INTERVAL_YEAR, false}, {SQL_INTERVAL_YEAR_TO_MONTH, false}, {SQL_GUID, false},
    };
    // clang-format on
    const Code& code = s_codes[in_type - TDW_SQL_CHAR];
    Shape shape;
    shape.isUnsigned = code.isUnsigned;
    std::unique_ptr<Cell> cell(new Cell(code.sqlType, shape, in_capacity));
    // Catches a list entry that is out of step with the internal types.
    EXPECT_EQ(in_type, cell->Metadata().GetTDWType());
    return cell;
}

AutoPtr<ISqlToSqlConverter> Build(Cell& in_source, Cell& in_target)
{
    const SqlToSqlBuilderFuncPtr builder =
        Table()[in_source.Metadata().GetTDWType()][in_target.Metadata().GetTDWType()];
    // An EXPECT, not an ASSERT, since a function that returns a value cannot use ASSERT. The empty
    // pointer then lets the caller stop without a crash.
    EXPECT_NE(nullptr, builder);
    if (nullptr == builder)
    {
        return AutoPtr<ISqlToSqlConverter>();
    }
    return builder(in_source.Metadata(), in_target.Metadata());
}

AutoPtr<ConversionResult> Convert(Cell& in_source, Cell& in_target)
{
    AutoPtr<ISqlToSqlConverter> converter = Build(in_source, in_target);
    if (converter.IsNull())
    {
        // Outcome shows this as the empty string, just like a clean conversion, but Build has
        // already recorded the failure.
        return AutoPtr<ConversionResult>();
    }
    return converter->Convert(in_source.Data(), in_target.Data());
}

std::string Outcome(const AutoPtr<ConversionResult>& in_result)
{
    if (in_result.IsNull())
    {
        return "";
    }
    std::string outcome = StateOf(in_result.Get());
    if (CONV_NUMERIC_OUT_OF_RANGE == in_result->GetConversionState() ||
        CONV_INTERVAL_FIELD_OVERFLOW == in_result->GetConversionState())
    {
        static const char* const s_overflow[] = {" too large", " too small", " invalid"};
        // The specifier is the index, so the texts must stay in the order of its values. A number
        // into a multi-field interval reads "22015 invalid", while states outside the two groups,
        // such as 01004, get no suffix.
        outcome += s_overflow[in_result->GetOverflowSpecifier()];
    }
    if (CONV_FRACTIONAL_TRUNCATION == in_result->GetConversionState())
    {
        static const char* const s_fraction[] = {" rounded up", " rounded down", " invalid"};
        outcome += s_fraction[in_result->GetFractionalTruncationSpecifier()];
    }
    return outcome;
}

}  // namespace SqlToSqlTest
