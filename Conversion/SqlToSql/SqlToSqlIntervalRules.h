// SQL intervals into the interval types of their family; t is the target type.
#pragma once

#include "Conversion/SqlToSql/SqlToSqlFrame.h"

namespace Orlek
{
namespace Support
{

// Declares one converter template for each source interval type of the day-time and year-month
// families. The class stands for the source type and the argument t for the target, so a pair of
// types is one instantiation. Only Convert is declared here; its bodies are in the .cpp file, so
// other units can link only to the pairs instantiated there, and a new pair has to be added to
// that instantiation.
ORLEK_SQLTOSQL_CLASS(STSIntervalDayToIntervalCvt, (TDWType t), SSU_INTERVAL_INTERVAL)
ORLEK_SQLTOSQL_CLASS(STSIntervalDayHourToIntervalCvt, (TDWType t), SSU_INTERVAL_INTERVAL)
ORLEK_SQLTOSQL_CLASS(STSIntervalDayMinuteToIntervalCvt, (TDWType t), SSU_INTERVAL_INTERVAL)
ORLEK_SQLTOSQL_CLASS(STSIntervalDaySecondToIntervalCvt, (TDWType t), SSU_INTERVAL_INTERVAL)
ORLEK_SQLTOSQL_CLASS(STSIntervalHourToIntervalCvt, (TDWType t), SSU_INTERVAL_INTERVAL)
ORLEK_SQLTOSQL_CLASS(STSIntervalHourMinuteToIntervalCvt, (TDWType t), SSU_INTERVAL_INTERVAL)
ORLEK_SQLTOSQL_CLASS(STSIntervalHourSecondToIntervalCvt, (TDWType t), SSU_INTERVAL_INTERVAL)
ORLEK_SQLTOSQL_CLASS(STSIntervalMinuteToIntervalCvt, (TDWType t), SSU_INTERVAL_INTERVAL)
ORLEK_SQLTOSQL_CLASS(STSIntervalMinuteSecondToIntervalCvt, (TDWType t), SSU_INTERVAL_INTERVAL)
ORLEK_SQLTOSQL_CLASS(STSIntervalSecondToIntervalCvt, (TDWType t), SSU_INTERVAL_INTERVAL)
ORLEK_SQLTOSQL_CLASS(STSIntervalMonthToIntervalCvt, (TDWType t), SSU_INTERVAL_INTERVAL)
ORLEK_SQLTOSQL_CLASS(STSIntervalYearToIntervalCvt, (TDWType t), SSU_INTERVAL_INTERVAL)
ORLEK_SQLTOSQL_CLASS(STSIntervalYearMonthToIntervalCvt, (TDWType t), SSU_INTERVAL_INTERVAL)

}  // namespace Support
}  // namespace Orlek
