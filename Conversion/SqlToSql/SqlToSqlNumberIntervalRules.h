// SQL numbers and bits into single-field intervals and INTERVAL SECOND.
#pragma once

#include "Conversion/SqlToSql/SqlToSqlFrame.h"

namespace Orlek
{
namespace Support
{

// Integer or exact S into the single-field interval type t.
ORLEK_SQLTOSQL_CLASS(NumToSingleFieldIntervalCvt, (typename S, TDWType t), SSU_NUMBER_INTERVAL)
ORLEK_SQLTOSQL_CLASS(NumToSecondIntervalCvt, (typename S), SSU_NUMBER_INTERVAL)
// REAL or DOUBLE F into t, INTERVAL SECOND included.
ORLEK_SQLTOSQL_CLASS(ApproxNumToSingleFieldIntervalCvt, (typename F, TDWType t), SSU_NUMBER_INTERVAL)

// Any number into a multi-field interval: always refused, the target untouched.
class NumToIntervalCvt : public ISqlToSqlConverter
{
public:
    ORLEK_SQLTOSQL_CONVERT(SSU_NUMBER_INTERVAL);
};

}  // namespace Support
}  // namespace Orlek
