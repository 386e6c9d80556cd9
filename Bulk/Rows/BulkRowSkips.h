// For a unit of Rows/: every row of the cell list that the unit does not register expands to nothing.
// Define SQLTOC_BULK_FILL_<row> for the unit's own row first, then include this and the cell list.
#pragma once
#ifndef SQLTOC_BULK_FILL_Character
#define SQLTOC_BULK_FILL_Character(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_Binary
#define SQLTOC_BULK_FILL_Binary(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_Exact
#define SQLTOC_BULK_FILL_Exact(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_Integer8And16
#define SQLTOC_BULK_FILL_Integer8And16(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_Integer32And64
#define SQLTOC_BULK_FILL_Integer32And64(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_Approx
#define SQLTOC_BULK_FILL_Approx(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_Bit
#define SQLTOC_BULK_FILL_Bit(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_DateTime
#define SQLTOC_BULK_FILL_DateTime(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_DayTimeInterval
#define SQLTOC_BULK_FILL_DayTimeInterval(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_DayTimeSecondsInterval
#define SQLTOC_BULK_FILL_DayTimeSecondsInterval(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_SecondInterval
#define SQLTOC_BULK_FILL_SecondInterval(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_MinuteInterval
#define SQLTOC_BULK_FILL_MinuteInterval(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_HourInterval
#define SQLTOC_BULK_FILL_HourInterval(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_DayInterval
#define SQLTOC_BULK_FILL_DayInterval(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_YearMonthInterval
#define SQLTOC_BULK_FILL_YearMonthInterval(capture, sqlType, cType)
#endif
#ifndef SQLTOC_BULK_FILL_Guid
#define SQLTOC_BULK_FILL_Guid(capture, sqlType, cType)
#endif
