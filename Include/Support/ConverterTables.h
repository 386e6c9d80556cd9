// The converter factory's builder tables and the functions that fill them (defined in Conversion/).
#pragma once

#include "Support/AutoPtr.h"
#include "Support/ISqlConverter.h"
#include "Support/TDWType.h"

namespace Orlek
{
namespace Support
{

class SqlCTypeMetadata;
class SqlTypeMetadata;

// A builder makes the converter for one pair of types; a null cell means the
// pair is not supported. Builders are plain functions without state.
typedef AutoPtr<ISqlToCConverter> (*SqlToCBuilderFuncPtr)(const SqlTypeMetadata& in_source,
                                                          const SqlCTypeMetadata& in_target);
typedef AutoPtr<ISqlToSqlConverter> (*SqlToSqlBuilderFuncPtr)(const SqlTypeMetadata& in_source,
                                                              const SqlTypeMetadata& in_target);
typedef AutoPtr<ICToSqlConverter> (*CToSqlBuilderFuncPtr)(const SqlCTypeMetadata& in_source,
                                                          const SqlTypeMetadata& in_target);

// Tables indexed [source TDWType][target TDWType].
typedef SqlToCBuilderFuncPtr SqlToCBuilderTable[TDW_TYPE_COUNT][TDW_TYPE_COUNT];
typedef SqlToSqlBuilderFuncPtr SqlToSqlBuilderTable[TDW_TYPE_COUNT][TDW_TYPE_COUNT];
typedef CToSqlBuilderFuncPtr CToSqlBuilderTable[TDW_TYPE_COUNT][TDW_TYPE_COUNT];

// Provided by the conversion libraries. Each receives an all-null table and
// writes a builder into every supported cell; none throws or keeps state.
void InitializeSqlToCConverterTable(SqlToCBuilderTable& io_table);
void InitializeSqlToSqlConverterTable(SqlToSqlBuilderTable& io_table);
void InitializeCToSqlConverterTable(CToSqlBuilderTable& io_table);

}  // namespace Support
}  // namespace Orlek
