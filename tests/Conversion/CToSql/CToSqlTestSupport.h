// Parameter bindings for the C-to-SQL tests: an application cell, a SQL cell and their converter.
#pragma once

#include "fakes/Conversion/ConversionTestEnvironment.h"
#include "fakes/Conversion/RecordingConversionListener.h"
#include "fakes/DSI/FakeWarningListener.h"

#include "Conversion/CToSql/CToSqlConverter.h"
#include "Support/AutoPtr.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingType.h"
#include "Support/ISqlConverter.h"
#include "Support/SqlCData.h"
#include "Support/SqlCTypeMetadataFactory.h"
#include "Support/SqlConverterFactory.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CToSqlTest
{

using namespace Orlek::Support;
using Orlek::Support::Fake::StateOf;

// The encodings on both sides of a parameter.
using Encodings = Fake::ProcessEncodings;
using Fake::Encode;

// The SQL type of a parameter marker.
struct SqlShape
{
    std::uint64_t length = 0;
    std::int16_t precision = 0;
    std::int16_t scale = 0;
    bool isUnsigned = false;
};

SqlShape Shape(std::uint64_t in_length, std::int16_t in_precision = 0, std::int16_t in_scale = 0,
               bool in_isUnsigned = false);

// The converter factory every test shares; its tables are the real ones.
SqlConverterFactory& Factory();

// One bound parameter: the application value, the SQL value and the converter
// that the factory built for them, kept for every value as the parameter layer does.
class Binding
{
public:
    Binding(std::int16_t in_cType, std::int16_t in_sqlType, const SqlShape& in_shape = SqlShape(),
            const Encodings& in_encodings = Encodings());
    ~Binding();

    ICToSqlConverter& Converter();

    // Converts with this converter instead of the factory's, as one built
    // straight from a table cell.
    void SetConverter(AutoPtr<ICToSqlConverter> in_converter) { m_converter = in_converter; }

    // The capacity the converter's rule asks of the SQL value.
    template <typename Rule>
    std::uint64_t CapacityOf()
    {
        return ConverterAs<CToSqlConverter<Rule>>()->GetFunctor().GetCapacity(0);
    }
    template <typename C>
    C* ConverterAs()
    {
        return dynamic_cast<C*>(&Converter());
    }

    // Converts in_length bytes at in_data (kept alive by the binding).
    AutoPtr<ConversionResult> Convert(const void* in_data, std::int64_t in_length);
    AutoPtr<ConversionResult> Convert(const std::string& in_bytes);
    AutoPtr<ConversionResult> ConvertNull();

    SqlData& Target() { return *m_target; }
    SqlCData& Source() { return *m_source; }
    SqlTypeMetadata& TargetMetadata() { return *m_sqlMetadata; }

    // The bytes the SQL value carries.
    std::string Bytes() const;

    template <typename T>
    T Value() const
    {
        return *static_cast<const T*>(m_target->GetBuffer());
    }

private:
    std::unique_ptr<SqlTypeMetadataFactory> m_sqlMetadataFactory;
    std::unique_ptr<SqlCTypeMetadataFactory> m_cMetadataFactory;
    std::unique_ptr<SqlTypeMetadata> m_sqlMetadata;
    std::unique_ptr<SqlData> m_target;
    std::unique_ptr<SqlCData> m_source;
    AutoPtr<ICToSqlConverter> m_converter;
    Orlek::DSI::Fake::FakeWarningListener m_warnings;
    std::string m_data;
    Encodings m_encodings;
};

// A result as "state detail": the direction of 22003, 22015 and 01S07 ("large",
// "small", "invalid", "up", "down"), or "leading" and "fraction" for the
// precision keys of 22015. Empty for no result.
std::string Outcome(const ConversionResult* in_result);

// The SQL value a binding holds, as text: numbers in decimal, dates and times
// in their SQL form, GUIDs in 8-4-4-4-12, character values as their ASCII
// characters, intervals as "[-]field field ... [fraction]".
std::string Render(Binding& in_binding);

// The C type's metadata values a case sets; negative means the type default.
struct CShape
{
    std::int64_t length = -1;
    std::int16_t precision = -1;
    std::int16_t scale = -1;
};

CShape CMeta(std::int64_t in_length, std::int16_t in_precision = -1, std::int16_t in_scale = -1);

// One parameter value converted: the outcome and the value it leaves. A null
// value is not looked at (nothing useful is stored after an error).
struct ParameterCase
{
    const char* name;
    std::int16_t cType;
    std::int16_t sqlType;
    SqlShape shape;
    std::string input;
    const char* outcome;
    const char* value;
    CShape cShape = CShape();
};

void CheckParameter(const ParameterCase& in_case, const Encodings& in_encodings = Encodings());

// Sets the C metadata values of a shape on a binding's application cell.
void ApplyCShape(Binding& io_binding, const CShape& in_shape);

// The capacity a rule asks of the SQL value for one column and encoding.
struct CapacityCase
{
    const char* name;
    std::int16_t cType;
    std::int16_t sqlType;
    std::uint64_t length;
    EncodingType wideEncoding;
    std::uint64_t capacity;
    CShape cShape = CShape();
};

template <typename Rule>
void CheckCapacity(const CapacityCase& in_case)
{
    SCOPED_TRACE(in_case.name);
    Encodings encodings;
    encodings.databaseWChar = in_case.wideEncoding;
    Binding binding(in_case.cType, in_case.sqlType, Shape(in_case.length), encodings);
    ApplyCShape(binding, in_case.cShape);
    EXPECT_EQ(in_case.capacity, binding.CapacityOf<Rule>());
}

// The bytes of a plain value or structure, as an application binds them.
template <typename T>
std::string Raw(const T& in_value)
{
    return std::string(reinterpret_cast<const char*>(&in_value), sizeof(T));
}

// Bytes as upper-case hexadecimal pairs separated by blanks.
std::string Hex(const std::string& in_bytes);

}  // namespace CToSqlTest
