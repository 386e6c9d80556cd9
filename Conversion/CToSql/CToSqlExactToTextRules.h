// The rule of the cells from C integers and C NUMERIC to the SQL character types.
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

// Writes the application's integer or numeric value as decimal text through
// the one exact-number formatter, without a terminator.
class ExactNumericToTextRule
{
public:
    // Copies what it needs out of the metadata and keeps no reference to either object. The room
    // is settled here, so one converter can be run for value after value.
    ExactNumericToTextRule(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata);

    // The source length does not matter, because the C type and the column bound the text. The
    // room is at least 1, so the cast loses nothing.
    std::uint64_t GetCapacity(std::int64_t) const { return static_cast<std::uint64_t>(m_room); }

    // The source must hold a complete value of the C type, as its length is not looked at.
    // io_targetLength is overwritten on entry and is meaningful only as a result.
    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener);

    // Counted in bytes, not characters, so a wide column reports its code units times their size.
    std::int64_t GetRoom() const { return m_room; }

    // The longest narrow text of the C type: its digits and its sign.
    static std::int64_t GetNarrowCap(TDWType in_cType);

private:
    // Selects both how the source bytes are read and the longest text expected; the two must
    // agree.
    TDWType m_sourceType;
    // Decides which formatter runs and how the room is counted.
    bool m_isWide;
    // Matters only for wide text, where it gives the size of a code unit and the form of the
    // output.
    EncodingType m_targetEncoding;
    // Bytes the text may take in the target.
    std::int64_t m_room;
};

// Names the six character types one by one instead of taking a whole row of SQL types, so the
// other SQL types of the same C type stay open to other rules. These specializations must be seen
// before the selector is first used for such a pair.
#define CTOSQL_EXACT_TO_TEXT(cType)                         \
    template <>                                             \
    struct CToSqlRuleSelector<cType, TDW_SQL_CHAR>          \
    {                                                       \
        typedef ExactNumericToTextRule Type;                \
    };                                                      \
    template <>                                             \
    struct CToSqlRuleSelector<cType, TDW_SQL_VARCHAR>       \
    {                                                       \
        typedef ExactNumericToTextRule Type;                \
    };                                                      \
    template <>                                             \
    struct CToSqlRuleSelector<cType, TDW_SQL_LONGVARCHAR>   \
    {                                                       \
        typedef ExactNumericToTextRule Type;                \
    };                                                      \
    template <>                                             \
    struct CToSqlRuleSelector<cType, TDW_SQL_WCHAR>         \
    {                                                       \
        typedef ExactNumericToTextRule Type;                \
    };                                                      \
    template <>                                             \
    struct CToSqlRuleSelector<cType, TDW_SQL_WVARCHAR>      \
    {                                                       \
        typedef ExactNumericToTextRule Type;                \
    };                                                      \
    template <>                                             \
    struct CToSqlRuleSelector<cType, TDW_SQL_WLONGVARCHAR>  \
    {                                                       \
        typedef ExactNumericToTextRule Type;                \
    };
// A C type added to this list also needs its case in ReadValue and in GetNarrowCap. Without them
// it would fall into their default branches and be read as a SQL_NUMERIC_STRUCT.
CTOSQL_EXACT_TO_TEXT(TDW_C_NUMERIC)
CTOSQL_EXACT_TO_TEXT(TDW_C_STINYINT)
CTOSQL_EXACT_TO_TEXT(TDW_C_UTINYINT)
CTOSQL_EXACT_TO_TEXT(TDW_C_TINYINT)
CTOSQL_EXACT_TO_TEXT(TDW_C_SSHORT)
CTOSQL_EXACT_TO_TEXT(TDW_C_USHORT)
CTOSQL_EXACT_TO_TEXT(TDW_C_SHORT)
CTOSQL_EXACT_TO_TEXT(TDW_C_SLONG)
CTOSQL_EXACT_TO_TEXT(TDW_C_ULONG)
CTOSQL_EXACT_TO_TEXT(TDW_C_LONG)
CTOSQL_EXACT_TO_TEXT(TDW_C_SBIGINT)
CTOSQL_EXACT_TO_TEXT(TDW_C_UBIGINT)
#undef CTOSQL_EXACT_TO_TEXT

extern template class CToSqlConverter<ExactNumericToTextRule>;

}  // namespace Support
}  // namespace Orlek
