// SQL dates, times, timestamps, binaries and GUIDs into their own types, text and binary images.
#pragma once

#include "Conversion/SqlToSql/SqlToSqlFrame.h"

namespace Orlek
{
namespace Support
{

// X is the target's value type: char* or wchar_t* for text, else a record.
ORLEK_SQLTOSQL_CLASS(DateCvt, (typename X), SSU_DATETIME)
ORLEK_SQLTOSQL_CLASS(TimeCvt, (typename X), SSU_DATETIME)
ORLEK_SQLTOSQL_CLASS(TimestampCvt, (typename X), SSU_DATETIME)
// A fixed-size value V copied into the same type, or written as its bytes.
ORLEK_SQLTOSQL_CLASS(IdentFixedLenCvt, (typename V), SSU_DATETIME)
ORLEK_SQLTOSQL_CLASS(FixedToBinaryCvt, (typename V), SSU_DATETIME)
// Bytes as hexadecimal text, GUIDs as their 36 characters.
ORLEK_SQLTOSQL_CLASS(BinaryCvt, (typename P), SSU_DATETIME)
ORLEK_SQLTOSQL_CLASS(GuidToCharCvt, (typename P), SSU_DATETIME)

}  // namespace Support
}  // namespace Orlek
