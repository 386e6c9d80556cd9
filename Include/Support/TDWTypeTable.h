// The typed-value kinds: every TDWType with its ODBC type code and its default C type, one entry a line.
//
// TDW_TYPE(Type, OdbcCode, DefaultCType)
//   Type          the TDWType enumerator. Its value is its position in this
//                 table, and the converter tables are indexed by it, so an
//                 entry never moves: new kinds go at the end of their group.
//   OdbcCode      the SQL or C type code (OdbcTypeCodes.h) the kind stands for;
//                 NO_ODBC_CODE where it has none of its own (the SQL interval
//                 kinds, the custom and no-type kinds).
//   DefaultCType  the C type a value of this SQL type reaches the application
//                 as under SQL_C_DEFAULT; NO_DEFAULT_C_TYPE for the C kinds and
//                 for TDW_SQL_NOTYPE.
// The application (C) kinds come first, the SQL kinds after them.
//
// Include it with TDW_TYPE defined; the macro is undefined again at the end.
// No include guard: each expansion includes the table anew.

#ifndef TDW_TYPE
#error "define TDW_TYPE(Type, OdbcCode, DefaultCType) first"
#endif

// clang-format off
TDW_TYPE(TDW_C_CHAR,                        SQL_C_CHAR,                    NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_BIT,                         SQL_C_BIT,                     NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_WCHAR,                       SQL_C_WCHAR,                   NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_BINARY,                      SQL_C_BINARY,                  NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_NUMERIC,                     SQL_C_NUMERIC,                 NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_STINYINT,                    SQL_C_STINYINT,                NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_UTINYINT,                    SQL_C_UTINYINT,                NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_TINYINT,                     SQL_C_TINYINT,                 NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_SBIGINT,                     SQL_C_SBIGINT,                 NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_UBIGINT,                     SQL_C_UBIGINT,                 NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_SSHORT,                      SQL_C_SSHORT,                  NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_USHORT,                      SQL_C_USHORT,                  NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_SHORT,                       SQL_C_SHORT,                   NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_SLONG,                       SQL_C_SLONG,                   NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_ULONG,                       SQL_C_ULONG,                   NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_LONG,                        SQL_C_LONG,                    NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_FLOAT,                       SQL_C_FLOAT,                   NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_DOUBLE,                      SQL_C_DOUBLE,                  NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_TYPE_DATE,                   SQL_C_TYPE_DATE,               NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_TYPE_TIME,                   SQL_C_TYPE_TIME,               NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_TYPE_TIMESTAMP,              SQL_C_TYPE_TIMESTAMP,          NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_INTERVAL_DAY,                SQL_INTERVAL_DAY,              NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_INTERVAL_DAY_TO_HOUR,        SQL_INTERVAL_DAY_TO_HOUR,      NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_INTERVAL_DAY_TO_MINUTE,      SQL_INTERVAL_DAY_TO_MINUTE,    NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_INTERVAL_DAY_TO_SECOND,      SQL_INTERVAL_DAY_TO_SECOND,    NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_INTERVAL_HOUR,               SQL_INTERVAL_HOUR,             NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_INTERVAL_HOUR_TO_MINUTE,     SQL_INTERVAL_HOUR_TO_MINUTE,   NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_INTERVAL_HOUR_TO_SECOND,     SQL_INTERVAL_HOUR_TO_SECOND,   NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_INTERVAL_MINUTE,             SQL_INTERVAL_MINUTE,           NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_INTERVAL_MINUTE_TO_SECOND,   SQL_INTERVAL_MINUTE_TO_SECOND, NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_INTERVAL_MONTH,              SQL_INTERVAL_MONTH,            NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_INTERVAL_SECOND,             SQL_INTERVAL_SECOND,           NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_INTERVAL_YEAR,               SQL_INTERVAL_YEAR,             NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_INTERVAL_YEAR_TO_MONTH,      SQL_INTERVAL_YEAR_TO_MONTH,    NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_GUID,                        SQL_C_GUID,                    NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_DEFAULT,                     SQL_C_DEFAULT,                 NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_XML,                         NO_ODBC_CODE,                  NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_CUSTOM,                      NO_ODBC_CODE,                  NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_C_NOTYPE,                      NO_ODBC_CODE,                  NO_DEFAULT_C_TYPE)

TDW_TYPE(TDW_SQL_CHAR,                      SQL_CHAR,                      TDW_C_CHAR)
TDW_TYPE(TDW_SQL_VARCHAR,                   SQL_VARCHAR,                   TDW_C_CHAR)
TDW_TYPE(TDW_SQL_LONGVARCHAR,               SQL_LONGVARCHAR,               TDW_C_CHAR)
TDW_TYPE(TDW_SQL_WCHAR,                     SQL_WCHAR,                     TDW_C_WCHAR)
TDW_TYPE(TDW_SQL_WVARCHAR,                  SQL_WVARCHAR,                  TDW_C_WCHAR)
TDW_TYPE(TDW_SQL_WLONGVARCHAR,              SQL_WLONGVARCHAR,              TDW_C_WCHAR)
TDW_TYPE(TDW_SQL_BIT,                       SQL_BIT,                       TDW_C_BIT)
TDW_TYPE(TDW_SQL_BINARY,                    SQL_BINARY,                    TDW_C_BINARY)
TDW_TYPE(TDW_SQL_VARBINARY,                 SQL_VARBINARY,                 TDW_C_BINARY)
TDW_TYPE(TDW_SQL_LONGVARBINARY,             SQL_LONGVARBINARY,             TDW_C_BINARY)
TDW_TYPE(TDW_SQL_NUMERIC,                   SQL_NUMERIC,                   TDW_C_CHAR)
TDW_TYPE(TDW_SQL_DECIMAL,                   SQL_DECIMAL,                   TDW_C_CHAR)
TDW_TYPE(TDW_SQL_STINYINT,                  SQL_TINYINT,                   TDW_C_STINYINT)
TDW_TYPE(TDW_SQL_UTINYINT,                  SQL_TINYINT,                   TDW_C_UTINYINT)
TDW_TYPE(TDW_SQL_SSMALLINT,                 SQL_SMALLINT,                  TDW_C_SSHORT)
TDW_TYPE(TDW_SQL_USMALLINT,                 SQL_SMALLINT,                  TDW_C_USHORT)
TDW_TYPE(TDW_SQL_SINTEGER,                  SQL_INTEGER,                   TDW_C_SLONG)
TDW_TYPE(TDW_SQL_UINTEGER,                  SQL_INTEGER,                   TDW_C_ULONG)
TDW_TYPE(TDW_SQL_SBIGINT,                   SQL_BIGINT,                    TDW_C_SBIGINT)
TDW_TYPE(TDW_SQL_UBIGINT,                   SQL_BIGINT,                    TDW_C_UBIGINT)
TDW_TYPE(TDW_SQL_REAL,                      SQL_REAL,                      TDW_C_FLOAT)
TDW_TYPE(TDW_SQL_FLOAT,                     SQL_FLOAT,                     TDW_C_DOUBLE)
TDW_TYPE(TDW_SQL_DOUBLE,                    SQL_DOUBLE,                    TDW_C_DOUBLE)
TDW_TYPE(TDW_SQL_TYPE_DATE,                 SQL_TYPE_DATE,                 TDW_C_TYPE_DATE)
TDW_TYPE(TDW_SQL_TYPE_TIME,                 SQL_TYPE_TIME,                 TDW_C_TYPE_TIME)
TDW_TYPE(TDW_SQL_TYPE_TIMESTAMP,            SQL_TYPE_TIMESTAMP,            TDW_C_TYPE_TIMESTAMP)
TDW_TYPE(TDW_SQL_INTERVAL_DAY,              NO_ODBC_CODE,                  TDW_C_INTERVAL_DAY)
TDW_TYPE(TDW_SQL_INTERVAL_DAY_TO_HOUR,      NO_ODBC_CODE,                  TDW_C_INTERVAL_DAY_TO_HOUR)
TDW_TYPE(TDW_SQL_INTERVAL_DAY_TO_MINUTE,    NO_ODBC_CODE,                  TDW_C_INTERVAL_DAY_TO_MINUTE)
TDW_TYPE(TDW_SQL_INTERVAL_DAY_TO_SECOND,    NO_ODBC_CODE,                  TDW_C_INTERVAL_DAY_TO_SECOND)
TDW_TYPE(TDW_SQL_INTERVAL_HOUR,             NO_ODBC_CODE,                  TDW_C_INTERVAL_HOUR)
TDW_TYPE(TDW_SQL_INTERVAL_HOUR_TO_MINUTE,   NO_ODBC_CODE,                  TDW_C_INTERVAL_HOUR_TO_MINUTE)
TDW_TYPE(TDW_SQL_INTERVAL_HOUR_TO_SECOND,   NO_ODBC_CODE,                  TDW_C_INTERVAL_HOUR_TO_SECOND)
TDW_TYPE(TDW_SQL_INTERVAL_MINUTE,           NO_ODBC_CODE,                  TDW_C_INTERVAL_MINUTE)
TDW_TYPE(TDW_SQL_INTERVAL_MINUTE_TO_SECOND, NO_ODBC_CODE,                  TDW_C_INTERVAL_MINUTE_TO_SECOND)
TDW_TYPE(TDW_SQL_INTERVAL_MONTH,            NO_ODBC_CODE,                  TDW_C_INTERVAL_MONTH)
TDW_TYPE(TDW_SQL_INTERVAL_SECOND,           NO_ODBC_CODE,                  TDW_C_INTERVAL_SECOND)
TDW_TYPE(TDW_SQL_INTERVAL_YEAR,             NO_ODBC_CODE,                  TDW_C_INTERVAL_YEAR)
TDW_TYPE(TDW_SQL_INTERVAL_YEAR_TO_MONTH,    NO_ODBC_CODE,                  TDW_C_INTERVAL_YEAR_TO_MONTH)
TDW_TYPE(TDW_SQL_GUID,                      SQL_GUID,                      TDW_C_GUID)
TDW_TYPE(TDW_SQL_NOTYPE,                    NO_ODBC_CODE,                  NO_DEFAULT_C_TYPE)
TDW_TYPE(TDW_SQL_CUSTOM,                    NO_ODBC_CODE,                  TDW_C_BINARY)
// clang-format on

#undef TDW_TYPE
