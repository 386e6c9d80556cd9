// For a family's builder file: every family of the cell list it does not instantiate expands to nothing.
// Define SQLTOC_INSTANTIATE_<family> for the file's own family first, then include this and the cell list.
#pragma once
#ifndef SQLTOC_INSTANTIATE_TextCopy
#define SQLTOC_INSTANTIATE_TextCopy(sqlType, cType)
#endif
#ifndef SQLTOC_INSTANTIATE_CharNumber
#define SQLTOC_INSTANTIATE_CharNumber(sqlType, cType)
#endif
#ifndef SQLTOC_INSTANTIATE_Exact
#define SQLTOC_INSTANTIATE_Exact(sqlType, cType)
#endif
#ifndef SQLTOC_INSTANTIATE_Integer
#define SQLTOC_INSTANTIATE_Integer(sqlType, cType)
#endif
#ifndef SQLTOC_INSTANTIATE_Approx
#define SQLTOC_INSTANTIATE_Approx(sqlType, cType)
#endif
#ifndef SQLTOC_INSTANTIATE_DateTime
#define SQLTOC_INSTANTIATE_DateTime(sqlType, cType)
#endif
#ifndef SQLTOC_INSTANTIATE_BitBinary
#define SQLTOC_INSTANTIATE_BitBinary(sqlType, cType)
#endif
#ifndef SQLTOC_INSTANTIATE_CharDateTime
#define SQLTOC_INSTANTIATE_CharDateTime(sqlType, cType)
#endif
#ifndef SQLTOC_INSTANTIATE_IntervalSingle
#define SQLTOC_INSTANTIATE_IntervalSingle(sqlType, cType)
#endif
#ifndef SQLTOC_INSTANTIATE_IntervalMulti
#define SQLTOC_INSTANTIATE_IntervalMulti(sqlType, cType)
#endif
#ifndef SQLTOC_INSTANTIATE_CharInterval
#define SQLTOC_INSTANTIATE_CharInterval(sqlType, cType)
#endif
