// SQL numbers and bits into other numeric types and bit, and bits into text and binary.
#pragma once

#include "Conversion/SqlToSql/SqlToSqlFrame.h"

namespace Orlek
{
namespace Support
{

class SqlTypeMetadata;

// Integer S into integer, REAL or DOUBLE T. The four classes name how the two
// ranges meet (T holds S; only S's top, only its negatives, or both ends may
// leave T); one body tests whichever bound the value leaves.
ORLEK_SQLTOSQL_CLASS(NumToNumCvt, (typename S, typename T), SSU_NUMBER)
ORLEK_SQLTOSQL_CLASS(NumToNumMaxCvt, (typename S, typename T), SSU_NUMBER)
ORLEK_SQLTOSQL_CLASS(NumToNumMinCvt, (typename S, typename T), SSU_NUMBER)
ORLEK_SQLTOSQL_CLASS(NumToNumRangeCvt, (typename S, typename T), SSU_NUMBER)
// REAL or DOUBLE F into integer T: the unrounded value is range-tested, then cut toward zero.
ORLEK_SQLTOSQL_CLASS(ApproxNumToNumCvt, (typename F, typename T), SSU_NUMBER)
// Integer, exact (TDWExactNumericType) S into BIT.
ORLEK_SQLTOSQL_CLASS(NumToBitCvt, (typename S), SSU_NUMBER)
ORLEK_SQLTOSQL_CLASS(ApproxNumToBitCvt, (typename F), SSU_NUMBER)
// BIT into any number, text (char*, wchar_t*) or binary (unsigned char*) T.
ORLEK_SQLTOSQL_CLASS(BitCvt, (typename T), SSU_NUMBER)
// Integer, float or double S into NUMERIC and DECIMAL, and back.
ORLEK_SQLTOSQL_CLASS(NumToExactNumCvt, (typename S), SSU_NUMBER)
ORLEK_SQLTOSQL_CLASS(ExactNumToNumCvt, (typename T), SSU_NUMBER)

class DoubleToSingleCvt : public ISqlToSqlConverter
{
public:
    ORLEK_SQLTOSQL_CONVERT(SSU_NUMBER);
};

class ExactNumToExactNumCvt : public ISqlToSqlConverter
{
public:
    ORLEK_SQLTOSQL_CONVERT(SSU_NUMBER);

    // Fits the value to the target's scale (cut digits are 01S07 by sign) and,
    // unless the target is DECIMAL or at least as precise as in_precision,
    // to its precision (22003 by the source's sign).
    static AutoPtr<ConversionResult> ConvertNumeric(const TDWExactNumericType& in_source,
                                                    std::int16_t in_precision, TDWExactNumericType& io_target,
                                                    const SqlTypeMetadata& in_targetMetadata);
};

}  // namespace Support
}  // namespace Orlek
