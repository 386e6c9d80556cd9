// The builders of the SQL-to-SQL table and the machinery that expands its blocks of cells.
#pragma once

#include "Conversion/SqlToSql/SqlToSqlTypes.h"
#include "Support/AutoPtr.h"
#include "Support/ConverterTables.h"
#include "Support/ISqlConverter.h"

#include <type_traits>

namespace Orlek
{
namespace Support
{

class SqlTypeMetadata;

// The builder of every cell whose converter is class Cvt: converters capture
// nothing when built, so both metadata are ignored here.
template <class Cvt>
AutoPtr<ISqlToSqlConverter> SqlToSqlBuilder(const SqlTypeMetadata&, const SqlTypeMetadata&)
{
    return AutoPtr<ISqlToSqlConverter>(new Cvt());
}

// The builder of the 36 cells between character types: a byte copy for equal
// encodings, else a transcoding chosen by the source's width.
AutoPtr<ISqlToSqlConverter> SqlToSqlIdentCharCvtBuilder(const SqlTypeMetadata& in_source,
                                                        const SqlTypeMetadata& in_target);

// What a block's selector names for one cell: a converter class, the
// character builder, or no cell at all.
template <class Cvt>
struct SqlToSqlCell
{
    typedef Cvt Type;
    static SqlToSqlBuilderFuncPtr Builder() { return &SqlToSqlBuilder<Cvt>; }
};

struct SqlToSqlIdentCharCell
{
    typedef void Type;
    static SqlToSqlBuilderFuncPtr Builder() { return &SqlToSqlIdentCharCvtBuilder; }
};

struct SqlToSqlNoCell
{
    typedef void Type;
    static SqlToSqlBuilderFuncPtr Builder() { return nullptr; }
};

// Writes the builder of every cell of a block: each source of the first set
// to each target of the second, as Select<source, target> names it.
template <template <TDWType, TDWType> class Select, TDWType t_source, TDWType... t_targets>
void FillSqlToSqlRow(SqlToSqlBuilderTable& io_table, SqlTypeSet<t_targets...>)
{
    ((Select<t_source, t_targets>::Builder()
          ? (io_table[t_source][t_targets] = Select<t_source, t_targets>::Builder())
          : nullptr),
     ...);
}

template <template <TDWType, TDWType> class Select, TDWType... t_sources, class Targets>
void FillSqlToSqlBlock(SqlToSqlBuilderTable& io_table, SqlTypeSet<t_sources...>, Targets in_targets)
{
    (FillSqlToSqlRow<Select, t_sources>(io_table, in_targets), ...);
}

// A direct call of the converter's own Convert: taking its address compiles
// that body here, which the address of a virtual member does not promise.
template <class Cvt>
AutoPtr<ConversionResult> CallSqlToSqlConverter(Cvt& io_converter, SqlData& in_source, SqlData& io_target)
{
    return io_converter.Cvt::Convert(in_source, io_target);
}

// Instantiates, in the unit t_unit, the converters of a block that belong to
// it. Each family unit runs it over the whole cell list, so a converter is
// compiled once, where its body is.
template <SqlToSqlUnit t_unit, class Cvt>
void InstantiateSqlToSqlConverter()
{
    if constexpr (!std::is_void<Cvt>::value)
    {
        if constexpr (Cvt::s_unit == t_unit)
        {
            AutoPtr<ConversionResult> (*convert)(Cvt&, SqlData&, SqlData&) = &CallSqlToSqlConverter<Cvt>;
            (void)convert;
        }
    }
}

template <SqlToSqlUnit t_unit, template <TDWType, TDWType> class Select, TDWType t_source,
          TDWType... t_targets>
void InstantiateSqlToSqlRow(SqlTypeSet<t_targets...>)
{
    (InstantiateSqlToSqlConverter<t_unit, typename Select<t_source, t_targets>::Type>(), ...);
}

template <SqlToSqlUnit t_unit, template <TDWType, TDWType> class Select, TDWType... t_sources, class Targets>
void InstantiateSqlToSqlBlock(SqlTypeSet<t_sources...>, Targets in_targets)
{
    (InstantiateSqlToSqlRow<t_unit, Select, t_sources>(in_targets), ...);
}

}  // namespace Support
}  // namespace Orlek
