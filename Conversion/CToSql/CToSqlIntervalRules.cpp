// Application intervals converted into SQL text, numbers and SQL intervals.
#include "Conversion/CToSql/CToSqlIntervalRules.h"

#include "Conversion/CToSql/CToSqlTextTarget.h"
#include "Conversion/CToSql/CToSqlValueSize.h"
#include "Conversion/Common/CIntervalTypesConversion.h"
#include "Support/EncodingInfo.h"
#include "Support/IntervalCharSize.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"

#include <sqltypes.h>

#include <cstring>

namespace Orlek
{
namespace Support
{

// Turns an application interval structure into text, an integer, an exact number or a SQL
// interval, chosen by the target's type code. The constructor copies what it needs from both
// metadata objects and settles the capacity once; the call operator changes no member, so one rule
// object can serve value after value. It picks the routine and its arguments, while the arithmetic
// is left to CIntervalTypesConversion, which is handed the listener. The header declares this
// instantiation extern, so the converter's code is generated here.
template class CToSqlConverter<CIntervalToSqlRule>;

namespace
{

}  // namespace

// ComputeCIntervalToSqlCharSize takes the type as a template argument, so the switch leads from
// the runtime code to one instantiation per interval type. A type without a line here gets the
// size 0.
std::uint64_t CIntervalToSqlRule::GetTextSize(TDWType in_cType, std::uint64_t in_leadingPrecision,
                                              std::int16_t in_fractionPrecision)
{
    switch (in_cType)
    {
#define CTOSQL_TEXT_SIZE(cType) \
    case cType:                 \
        return ComputeCIntervalToSqlCharSize<cType>(in_leadingPrecision, in_fractionPrecision);
        CTOSQL_TEXT_SIZE(TDW_C_INTERVAL_DAY)
        CTOSQL_TEXT_SIZE(TDW_C_INTERVAL_DAY_TO_HOUR)
        CTOSQL_TEXT_SIZE(TDW_C_INTERVAL_DAY_TO_MINUTE)
        CTOSQL_TEXT_SIZE(TDW_C_INTERVAL_DAY_TO_SECOND)
        CTOSQL_TEXT_SIZE(TDW_C_INTERVAL_HOUR)
        CTOSQL_TEXT_SIZE(TDW_C_INTERVAL_HOUR_TO_MINUTE)
        CTOSQL_TEXT_SIZE(TDW_C_INTERVAL_HOUR_TO_SECOND)
        CTOSQL_TEXT_SIZE(TDW_C_INTERVAL_MINUTE)
        CTOSQL_TEXT_SIZE(TDW_C_INTERVAL_MINUTE_TO_SECOND)
        CTOSQL_TEXT_SIZE(TDW_C_INTERVAL_MONTH)
        CTOSQL_TEXT_SIZE(TDW_C_INTERVAL_SECOND)
        CTOSQL_TEXT_SIZE(TDW_C_INTERVAL_YEAR)
        CTOSQL_TEXT_SIZE(TDW_C_INTERVAL_YEAR_TO_MONTH)
#undef CTOSQL_TEXT_SIZE
        default:
            return 0;
    }
}

CIntervalToSqlRule::CIntervalToSqlRule(const SqlCTypeMetadata& in_cMetadata,
                                       const SqlTypeMetadata& in_sqlMetadata)
    : m_sourceType(in_cMetadata.GetTDWType()),
      m_targetType(in_sqlMetadata.GetTDWType()),
      m_isWide(in_sqlMetadata.IsWideCharacterType()),
      m_targetEncoding(in_sqlMetadata.GetEncoding()),
      m_cLeadingPrecision(in_cMetadata.GetLengthOrIntervalPrecision()),
      m_cFractionPrecision(in_cMetadata.GetPrecision()),
      m_sqlLeadingPrecision(in_sqlMetadata.GetLengthOrIntervalPrecision()),
      m_sqlPrecision(in_sqlMetadata.GetPrecision()),
      m_sqlScale(in_sqlMetadata.GetScale()),
      m_capacity(CToSqlValueSize(m_targetType))
{
    if (IsSqlCharacterType(m_targetType))
    {
        // Fixed-size targets keep the capacity from the initializer list. Text depends on the
        // source as well, so the size of its longest form goes to CToSqlTextCapacity together with
        // the column's metadata.
        m_capacity = CToSqlTextCapacity(in_sqlMetadata,
                                        GetTextSize(m_sourceType, m_cLeadingPrecision, m_cFractionPrecision));
    }
}

void CIntervalToSqlRule::operator()(const void* in_source, std::int64_t, void* io_target,
                                    std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    SQL_INTERVAL_STRUCT value;
    // Copying the bytes puts no alignment demand on the application's buffer, as reading through a
    // cast pointer would.
    std::memcpy(&value, in_source, sizeof(value));
    if (IsSqlCharacterType(m_targetType))
    {
        if (m_isWide)
        {
            return CIntervalTypesConversion::ConvertCIntervalToSqlWChar(
                m_sourceType, value, m_cLeadingPrecision, m_cFractionPrecision, io_target, m_targetEncoding,
                io_targetLength, io_listener);
        }
        return CIntervalTypesConversion::ConvertCIntervalToSqlChar(
            m_sourceType, value, m_cLeadingPrecision, m_cFractionPrecision, static_cast<char*>(io_target),
            io_targetLength, io_listener);
    }
    // The integer and interval routines below are not given the length, so it has to be set before
    // they are called.
    io_targetLength = CToSqlValueSize(m_targetType);
    if (IsSqlIntegerType(m_targetType))
    {
        return CIntervalTypesConversion::ConvertCIntervalToSqlInteger(m_sourceType, value, m_targetType,
                                                                      io_target, io_listener);
    }
    TDWExactNumericType* exact = static_cast<TDWExactNumericType*>(io_target);
    if (TDW_SQL_NUMERIC == m_targetType || TDW_SQL_DECIMAL == m_targetType)
    {
        // Seconds can carry a fraction, so this path needs the fraction precision and the column's
        // scale. The other fields are whole numbers and need only the room left of the decimal
        // point.
        if (TDW_C_INTERVAL_SECOND == m_sourceType)
        {
            return CIntervalTypesConversion::ConvertCIntervalSecondToSqlExactNumeric(
                value, m_cFractionPrecision, exact, m_sqlPrecision, m_sqlScale, io_targetLength, io_listener);
        }
        // NUMERIC(10,2) leaves 8 integer digits. For a scale above the precision, as in
        // NUMERIC(3,5), the difference of -2 would become a huge limit once cast to unsigned, so
        // the test gives 0 instead.
        const std::uint32_t integerDigits =
            m_sqlPrecision > m_sqlScale ? static_cast<std::uint32_t>(m_sqlPrecision - m_sqlScale) : 0;
        return CIntervalTypesConversion::ConvertCIntervalToSqlExactNumeric(
            m_sourceType, value, integerDigits, exact, io_targetLength, io_listener);
    }
    // Whatever is not text, integer or exact number is taken for a SQL interval, so cells using
    // this rule must not bring in other targets.
    CIntervalTypesConversion::ConvertCIntervalToSqlInterval(m_sourceType, value, m_cFractionPrecision,
                                                            m_targetType, io_target, m_sqlPrecision,
                                                            m_sqlLeadingPrecision, io_listener);
}

}  // namespace Support
}  // namespace Orlek
