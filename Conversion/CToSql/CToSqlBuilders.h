// The builders of the C-to-SQL table: one per cell, made from the cell's rule.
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

// Names the rule of cell [C][S]; each source family specialises it beside its rules.
template <TDWType C, TDWType S>
struct CToSqlRuleSelector;

template <TDWType C, TDWType S>
using CToSqlFunctor = typename CToSqlRuleSelector<C, S>::Type;

// The builder of cell [C][S]: a converter over CToSqlFunctor<C, S>. Defined in
// CToSqlDefaultBuilder.h and instantiated in one file per source family.
template <TDWType C, TDWType S>
AutoPtr<ICToSqlConverter> CToSqlDefaultBuilder(const SqlCTypeMetadata& in_cMetadata,
                                               const SqlTypeMetadata& in_sqlMetadata);

// The builder of the twelve cells from narrow or wide text to the character
// types: a copy when both sides share an encoding, a re-encoding otherwise.
AutoPtr<ICToSqlConverter> CToSqlIdentCharCvtBuilder(const SqlCTypeMetadata& in_cMetadata,
                                                    const SqlTypeMetadata& in_sqlMetadata);

// What each family of the cell list puts into its cells, and which file
// instantiates its default builders:
//   Text, TextInterval   CToSqlTextBuilders.cpp    narrow and wide text
//   Binary               CToSqlBinaryBuilders.cpp  application bytes
//   Number, ExactText    CToSqlNumberBuilders.cpp  bits, integers and C NUMERIC
//   Approx               CToSqlApproxBuilders.cpp  float and double
//   DateTime             CToSqlDateTimeBuilders.cpp dates, times, timestamps, GUIDs
//   Interval             CToSqlIntervalBuilders.cpp application intervals
#define CTOSQL_DEFAULT_BUILDER(cType, sqlType) &CToSqlDefaultBuilder<cType, sqlType>
#define CTOSQL_BUILDER_TextCopy(cType, sqlType) &CToSqlIdentCharCvtBuilder
#define CTOSQL_BUILDER_Text CTOSQL_DEFAULT_BUILDER
#define CTOSQL_BUILDER_TextInterval CTOSQL_DEFAULT_BUILDER
#define CTOSQL_BUILDER_Binary CTOSQL_DEFAULT_BUILDER
#define CTOSQL_BUILDER_Number CTOSQL_DEFAULT_BUILDER
#define CTOSQL_BUILDER_ExactText CTOSQL_DEFAULT_BUILDER
#define CTOSQL_BUILDER_Approx CTOSQL_DEFAULT_BUILDER
#define CTOSQL_BUILDER_DateTime CTOSQL_DEFAULT_BUILDER
#define CTOSQL_BUILDER_Interval CTOSQL_DEFAULT_BUILDER

// The builder of a listed cell.
#define CTOSQL_BUILDER(family, cType, sqlType) CTOSQL_BUILDER_##family(cType, sqlType)

// The instantiation of one default builder, and its declaration for the other files.
#define CTOSQL_INSTANTIATE_BUILDER(cType, sqlType)                                                   \
    template AutoPtr<ICToSqlConverter> CToSqlDefaultBuilder<cType, sqlType>(const SqlCTypeMetadata&, \
                                                                            const SqlTypeMetadata&);
#define CTOSQL_SKIP_BUILDER(cType, sqlType)

#define CTOSQL_CELL(family, cType, sqlType) CTOSQL_EXTERN_##family(cType, sqlType)
#define CTOSQL_EXTERN_BUILDER(cType, sqlType) extern CTOSQL_INSTANTIATE_BUILDER(cType, sqlType)
#define CTOSQL_EXTERN_TextCopy CTOSQL_SKIP_BUILDER
#define CTOSQL_EXTERN_Text CTOSQL_EXTERN_BUILDER
#define CTOSQL_EXTERN_TextInterval CTOSQL_EXTERN_BUILDER
#define CTOSQL_EXTERN_Binary CTOSQL_EXTERN_BUILDER
#define CTOSQL_EXTERN_Number CTOSQL_EXTERN_BUILDER
#define CTOSQL_EXTERN_ExactText CTOSQL_EXTERN_BUILDER
#define CTOSQL_EXTERN_Approx CTOSQL_EXTERN_BUILDER
#define CTOSQL_EXTERN_DateTime CTOSQL_EXTERN_BUILDER
#define CTOSQL_EXTERN_Interval CTOSQL_EXTERN_BUILDER
#include "Conversion/CToSql/CToSqlCells.def"

// A builder file expands the cell list with CTOSQL_CELL(f, c, s) as
// CTOSQL_HERE_##f(c, s), after redefining CTOSQL_HERE_ of its own families
// as CTOSQL_INSTANTIATE_BUILDER.
#define CTOSQL_HERE_TextCopy CTOSQL_SKIP_BUILDER
#define CTOSQL_HERE_Text CTOSQL_SKIP_BUILDER
#define CTOSQL_HERE_TextInterval CTOSQL_SKIP_BUILDER
#define CTOSQL_HERE_Binary CTOSQL_SKIP_BUILDER
#define CTOSQL_HERE_Number CTOSQL_SKIP_BUILDER
#define CTOSQL_HERE_ExactText CTOSQL_SKIP_BUILDER
#define CTOSQL_HERE_Approx CTOSQL_SKIP_BUILDER
#define CTOSQL_HERE_DateTime CTOSQL_SKIP_BUILDER
#define CTOSQL_HERE_Interval CTOSQL_SKIP_BUILDER

}  // namespace Support
}  // namespace Orlek
