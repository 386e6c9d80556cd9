// SQL intervals written as text and as numbers; X is char*, wchar_t*, an integer type or TDWExactNumericType.
#pragma once

#include "Conversion/SqlToSql/SqlToSqlFrame.h"

namespace Orlek
{
namespace Support
{

ORLEK_SQLTOSQL_CLASS(STSIntervalSingleFieldCvt, (typename X), SSU_INTERVAL_OUT)
ORLEK_SQLTOSQL_CLASS(STSIntervalSecondCvt, (typename X), SSU_INTERVAL_OUT)
// Multi-field intervals: text only; every number target is refused.
ORLEK_SQLTOSQL_CLASS(STSIntervalYearMonthCvt, (typename X), SSU_INTERVAL_OUT)
ORLEK_SQLTOSQL_CLASS(STSIntervalDayHourCvt, (typename X), SSU_INTERVAL_OUT)
ORLEK_SQLTOSQL_CLASS(STSIntervalDayMinuteCvt, (typename X), SSU_INTERVAL_OUT)
ORLEK_SQLTOSQL_CLASS(STSIntervalDaySecondCvt, (typename X), SSU_INTERVAL_OUT)
ORLEK_SQLTOSQL_CLASS(STSIntervalHourMinuteCvt, (typename X), SSU_INTERVAL_OUT)
ORLEK_SQLTOSQL_CLASS(STSIntervalHourSecondCvt, (typename X), SSU_INTERVAL_OUT)
ORLEK_SQLTOSQL_CLASS(STSIntervalMinuteSecondCvt, (typename X), SSU_INTERVAL_OUT)

}  // namespace Support
}  // namespace Orlek
