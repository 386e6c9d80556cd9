// The body of the default builder, for the files that instantiate it.
#pragma once

#include "Conversion/CToSql/CToSqlBuilders.h"
#include "Conversion/CToSql/CToSqlConverter.h"

namespace Orlek
{
namespace Support
{

template <TDWType C, TDWType S>
AutoPtr<ICToSqlConverter> CToSqlDefaultBuilder(const SqlCTypeMetadata& in_cMetadata,
                                               const SqlTypeMetadata& in_sqlMetadata)
{
    // Cells of one family share their rule type, so they share one converter class.
    return AutoPtr<ICToSqlConverter>(new CToSqlConverter<CToSqlFunctor<C, S>>(in_cMetadata, in_sqlMetadata));
}

}  // namespace Support
}  // namespace Orlek
