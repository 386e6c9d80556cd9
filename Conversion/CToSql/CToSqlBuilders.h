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

// The instantiations the family files provide.
#define CTOSQL_CELL(family, cType, sqlType) CTOSQL_EXTERN_##family(cType, sqlType)
#define CTOSQL_EXTERN_Text(cType, sqlType)                                                        \
    extern template AutoPtr<ICToSqlConverter> CToSqlDefaultBuilder<cType, sqlType>(const SqlCTypeMetadata&, \
                                                                                   const SqlTypeMetadata&);
#define CTOSQL_EXTERN_Binary(cType, sqlType) CTOSQL_EXTERN_Text(cType, sqlType)
#define CTOSQL_EXTERN_TextCopy(cType, sqlType)
#include "Conversion/CToSql/CToSqlCells.def"
#undef CTOSQL_EXTERN_Text
#undef CTOSQL_EXTERN_Binary
#undef CTOSQL_EXTERN_TextCopy

}  // namespace Support
}  // namespace Orlek
