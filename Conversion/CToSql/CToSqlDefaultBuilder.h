// The body of the default builder, for the files that instantiate it.
#pragma once

#include "Conversion/CToSql/CToSqlBuilders.h"
#include "Conversion/CToSql/CToSqlConverter.h"

#include <type_traits>

namespace Orlek
{
namespace Support
{

// Makes the converter of a rule; a rule that must know its cell (a row that no
// C type code selects reads like a neighbour) takes the cell's two types too.
template <typename F, bool t_takesCell = std::is_constructible<F, const SqlCTypeMetadata&,
                                                               const SqlTypeMetadata&, CToSqlCell>::value>
struct CToSqlConverterMaker
{
    static ICToSqlConverter* Make(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata,
                                  CToSqlCell)
    {
        return new CToSqlConverter<F>(in_cMetadata, in_sqlMetadata);
    }
};

template <typename F>
struct CToSqlConverterMaker<F, true>
{
    static ICToSqlConverter* Make(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata,
                                  CToSqlCell in_cell)
    {
        return new CToSqlConverter<F>(in_cMetadata, in_sqlMetadata, in_cell);
    }
};

template <TDWType C, TDWType S>
AutoPtr<ICToSqlConverter> CToSqlDefaultBuilder(const SqlCTypeMetadata& in_cMetadata,
                                               const SqlTypeMetadata& in_sqlMetadata)
{
    // Cells of one family share their rule type, so they share one converter class.
    return AutoPtr<ICToSqlConverter>(
        CToSqlConverterMaker<CToSqlFunctor<C, S>>::Make(in_cMetadata, in_sqlMetadata, CToSqlCell{C, S}));
}

}  // namespace Support
}  // namespace Orlek
