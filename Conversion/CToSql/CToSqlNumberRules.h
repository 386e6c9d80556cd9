// The rule of the cells from C BIT, C integers and C NUMERIC to bits, numbers and single-field intervals.
#pragma once

#include "Conversion/CToSql/CToSqlBuilders.h"
#include "Conversion/CToSql/CToSqlConverter.h"
#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Converts an application bit, integer or numeric structure into the SQL
// value; ranges are checked from the two types' bounds, so one rule serves
// the whole integer grid. C BIT also becomes the text "0" or "1".
class NumberToSqlRule
{
public:
    // The row's own C type counts: TDW_C_TINYINT reads like its signed
    // neighbour but copies its byte into UTINYINT.
    NumberToSqlRule(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata,
                    CToSqlCell in_cell);

    std::uint64_t GetCapacity(std::int64_t) const { return m_capacity; }

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener);

private:
    void ConvertBit(std::uint8_t in_bit, void* io_target, std::int64_t& io_targetLength,
                    IConversionListener& io_listener) const;
    void ConvertInteger(const void* in_source, void* io_target, std::int64_t& io_targetLength,
                        IConversionListener& io_listener) const;
    void ConvertNumeric(const void* in_source, void* io_target, std::int64_t& io_targetLength,
                        IConversionListener& io_listener) const;

    TDWType m_sourceType;
    TDWType m_targetType;
    EncodingType m_targetEncoding;
    std::int16_t m_cPrecision;
    std::int16_t m_cScale;
    std::int16_t m_sqlPrecision;
    std::int16_t m_sqlScale;
    std::uint64_t m_leadingPrecision;
    std::uint64_t m_capacity;
};

// C BIT in every cell; C integers and C NUMERIC outside the character
// targets, whose cells the text rule holds.
template <TDWType S>
struct CToSqlRuleSelector<TDW_C_BIT, S>
{
    typedef NumberToSqlRule Type;
};
#define CTOSQL_NUMBER_ROW(cType)        \
    template <TDWType S>                \
    struct CToSqlRuleSelector<cType, S> \
    {                                   \
        typedef NumberToSqlRule Type;   \
    };
CTOSQL_NUMBER_ROW(TDW_C_NUMERIC)
CTOSQL_NUMBER_ROW(TDW_C_STINYINT)
CTOSQL_NUMBER_ROW(TDW_C_UTINYINT)
CTOSQL_NUMBER_ROW(TDW_C_TINYINT)
CTOSQL_NUMBER_ROW(TDW_C_SSHORT)
CTOSQL_NUMBER_ROW(TDW_C_USHORT)
CTOSQL_NUMBER_ROW(TDW_C_SHORT)
CTOSQL_NUMBER_ROW(TDW_C_SLONG)
CTOSQL_NUMBER_ROW(TDW_C_ULONG)
CTOSQL_NUMBER_ROW(TDW_C_LONG)
CTOSQL_NUMBER_ROW(TDW_C_SBIGINT)
CTOSQL_NUMBER_ROW(TDW_C_UBIGINT)
#undef CTOSQL_NUMBER_ROW

extern template class CToSqlConverter<NumberToSqlRule>;

}  // namespace Support
}  // namespace Orlek
