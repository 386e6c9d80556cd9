// The builders of the SQL-to-C table: one per cell, made from the cell's rule.
#pragma once

#include "Conversion/SqlToC/SqlToCCellExpansion.h"
#include "Support/AutoPtr.h"
#include "Support/ISqlConverter.h"
#include "Support/TDWType.h"

namespace Orlek
{
namespace Support
{

class SqlCTypeMetadata;
class SqlTypeMetadata;

// Names the rule of cell [S][D]; each source family specialises it beside its
// rules. The cells of one family share one rule class, told its pair when it
// is built, so they share one converter class too.
template <TDWType S, TDWType D>
struct SqlToCRuleSelector;

template <TDWType S, TDWType D>
using SqlToCFunctor = typename SqlToCRuleSelector<S, D>::Type;

// The builder of cell [S][D]: a converter over SqlToCFunctor<S, D>. Defined in
// SqlToCDefaultBuilder.h and instantiated in one file per source family.
template <TDWType S, TDWType D>
struct SqlToCDefaultBuilder
{
    static AutoPtr<ISqlToCConverter> Builder(const SqlTypeMetadata& in_source,
                                             const SqlCTypeMetadata& in_target);
};

// The builder of the twelve cells from narrow or wide text to C CHAR and C
// WCHAR: a copy when both sides share an encoding, a transcoding otherwise.
AutoPtr<ISqlToCConverter> SqlToCIdentCharCvtBuilder(const SqlTypeMetadata& in_source,
                                                    const SqlCTypeMetadata& in_target);

// The instantiations the family files provide.
#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_EXTERN(family, sqlType, cType)
#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
