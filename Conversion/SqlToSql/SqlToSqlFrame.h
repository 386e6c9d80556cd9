// What every SQL-to-SQL converter shares: the value kinds its thin template passes to its rule, the NULL
// frame and the text target.
#pragma once

#include "Conversion/Common/SqlIntegerTargets.h"
#include "Conversion/SqlToSql/SqlToSqlTypes.h"
#include "Support/AutoPtr.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingType.h"
#include "Support/ISqlConverter.h"
#include "Support/SqlData.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWGuid.h"
#include "Support/TDWIntervals.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// The value type of a template argument, told to the rule bodies at run time.
enum SqlValueKind
{
    SVK_INT8,
    SVK_UINT8,
    SVK_INT16,
    SVK_UINT16,
    SVK_INT32,
    SVK_UINT32,
    SVK_INT64,
    SVK_UINT64,
    SVK_FLOAT,
    SVK_DOUBLE,
    SVK_EXACT,
    SVK_NARROW,
    SVK_WIDE,
    SVK_BINARY,
    SVK_DATE,
    SVK_TIME,
    SVK_TIMESTAMP,
    SVK_GUID,
    SVK_INTERVAL
};

template <typename T>
struct SqlValueKindOf
{
    // Every interval record is a plain record of unsigned fields and a sign.
    static const SqlValueKind Value = SVK_INTERVAL;
};
#define ORLEK_SQL_VALUE_KIND(valueType, kind)   \
    template <>                                 \
    struct SqlValueKindOf<valueType>            \
    {                                           \
        static const SqlValueKind Value = kind; \
    };
ORLEK_SQL_VALUE_KIND(signed char, SVK_INT8)
ORLEK_SQL_VALUE_KIND(unsigned char, SVK_UINT8)
ORLEK_SQL_VALUE_KIND(short, SVK_INT16)
ORLEK_SQL_VALUE_KIND(unsigned short, SVK_UINT16)
ORLEK_SQL_VALUE_KIND(int, SVK_INT32)
ORLEK_SQL_VALUE_KIND(unsigned int, SVK_UINT32)
ORLEK_SQL_VALUE_KIND(long long, SVK_INT64)
ORLEK_SQL_VALUE_KIND(unsigned long long, SVK_UINT64)
ORLEK_SQL_VALUE_KIND(float, SVK_FLOAT)
ORLEK_SQL_VALUE_KIND(double, SVK_DOUBLE)
ORLEK_SQL_VALUE_KIND(TDWExactNumericType, SVK_EXACT)
ORLEK_SQL_VALUE_KIND(char*, SVK_NARROW)
ORLEK_SQL_VALUE_KIND(wchar_t*, SVK_WIDE)
ORLEK_SQL_VALUE_KIND(unsigned char*, SVK_BINARY)
ORLEK_SQL_VALUE_KIND(TDWDate, SVK_DATE)
ORLEK_SQL_VALUE_KIND(TDWTime, SVK_TIME)
ORLEK_SQL_VALUE_KIND(TDWTimestamp, SVK_TIMESTAMP)
ORLEK_SQL_VALUE_KIND(TDWGuid, SVK_GUID)
#undef ORLEK_SQL_VALUE_KIND

// The one member every converter class declares; its thin body in the
// family's unit passes the template arguments on as run-time values. "used"
// makes the family's unit emit the body wherever it instantiates the class: an
// optimised build otherwise inlines it there and emits no copy for the vtables
// that other units build.
#define ORLEK_SQLTOSQL_CONVERT(unit)         \
    static const SqlToSqlUnit s_unit = unit; \
    __attribute__((used)) AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& io_target) override

// The thin body of a converter template, defined in one line: its template
// arguments go on to the family's rule as run-time values.
#define ORLEK_SQLTOSQL_BODY(parameters, name, arguments, ...)                                        \
    template <ORLEK_SQLTOSQL_PARAMETERS parameters>                                                  \
    AutoPtr<ConversionResult> name<ORLEK_SQLTOSQL_PARAMETERS arguments>::Convert(SqlData& in_source, \
                                                                                 SqlData& io_target) \
    {                                                                                                \
        return __VA_ARGS__;                                                                          \
    }

// A converter class template, declared in one line; the parameters are given
// in parentheses: (typename S) or (typename S, TDWType t).
#define ORLEK_SQLTOSQL_PARAMETERS(...) __VA_ARGS__
#define ORLEK_SQLTOSQL_CLASS(name, parameters, unit) \
    template <ORLEK_SQLTOSQL_PARAMETERS parameters>  \
    class name : public ISqlToSqlConverter           \
    {                                                \
    public:                                          \
        ORLEK_SQLTOSQL_CONVERT(unit);                \
    };

bool IsIntegerKind(SqlValueKind in_kind);
bool IsSignedKind(SqlValueKind in_kind);
// The bytes of a fixed-size value of the kind (integers, float, double,
// the exact record).
std::uint32_t GetNumberWidth(SqlValueKind in_kind);

// The eight integer kinds as the shared SQL integer targets know them: read
// and written as sign and magnitude, written reduced to the width.
TDWType GetIntegerSqlType(SqlValueKind in_kind);
SignedMagnitude ReadInteger(SqlValueKind in_kind, const void* in_value);
void WriteInteger(SqlValueKind in_kind, const SignedMagnitude& in_value, void* out_value);
// Whether the kind's range holds the value; when not, the direction it left.
bool FitsInteger(SqlValueKind in_kind, const SignedMagnitude& in_value,
                 TypeConversionOverflowSpecifier& out_direction);

// Step 1 of every frame: a NULL source (a SQL or an application value) makes
// the target NULL and ends the conversion (false); otherwise the target's
// null flag is cleared.
template <class Source>
bool BeginConversion(const Source& in_source, SqlData& io_target)
{
    io_target.SetNull(in_source.IsNull());
    return !in_source.IsNull();
}

// The target sized for in_count characters of its encoding and given them,
// without a terminator; the converted length is their bytes. False, with
// nothing written, when the target stays shorter (only a cell that cannot
// grow does).
bool WriteTextTarget(const char* in_text, std::int64_t in_count, SqlData& io_target);

// The code-unit width of a character cell's encoding (1 for narrow text).
std::uint8_t GetUnitSize(const SqlData& in_cell);

}  // namespace Support
}  // namespace Orlek
