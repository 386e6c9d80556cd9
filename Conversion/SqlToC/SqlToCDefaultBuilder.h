// The body of the default builder, for the family files that instantiate it.
#pragma once

#include "Conversion/SqlToC/SqlToCBuilders.h"
#include "Conversion/SqlToC/SqlToCConverter.h"

namespace Orlek
{
namespace Support
{

// Nothing is validated here: the rule reports what a value cannot become.
template <TDWType S, TDWType D>
AutoPtr<ISqlToCConverter> SqlToCDefaultBuilder<S, D>::Builder(const SqlTypeMetadata& in_source,
                                                              const SqlCTypeMetadata& in_target)
{
    return AutoPtr<ISqlToCConverter>(new SqlToCConverter<SqlToCFunctor<S, D>>(
        GetSqlToCTargetLength(in_target), S, D, in_source, in_target));
}

}  // namespace Support
}  // namespace Orlek
