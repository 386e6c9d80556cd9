/*
 * Picks the converter for a pair of SQL and C types. Both creation methods first ask a custom
 * method, then look up a builder function in a table indexed by source and target type, and call
 * it with the metadata of both sides. A null entry means that the pair is unsupported and leads to
 * an exception. TypeConversionInfo supplies the concrete type for TDW_C_DEFAULT and the type names
 * for the error.
 */
#include "Support/SqlConverterFactory.h"

#include "Support/SqlCData.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"
#include "Support/TypeConversionInfo.h"
#include "Support/TypedDataWrapper/TDWErrors.h"

#include <cstring>
#include <vector>

namespace Orlek
{
namespace Support
{

SqlConverterFactory::SqlConverterFactory() : m_typeConversionInfo(nullptr)
{
    // The tables are cleared before they are filled, so a pair that the initializers skip stays
    // null and is recognised as unsupported.
    std::memset(m_sqlToCTable, 0, sizeof(m_sqlToCTable));
    std::memset(m_sqlToSqlTable, 0, sizeof(m_sqlToSqlTable));
    std::memset(m_cToSqlTable, 0, sizeof(m_cToSqlTable));
    InitializeSqlToCConverterTable(m_sqlToCTable);
    InitializeSqlToSqlConverterTable(m_sqlToSqlTable);
    InitializeCToSqlConverterTable(m_cToSqlTable);
}

SqlConverterFactory::~SqlConverterFactory() {}

bool SqlConverterFactory::CanConvertCustomCTypeToSql(int16_t, TDWType)
{
    return false;
}

bool SqlConverterFactory::CanConvertSqlToCustomCType(TDWType, int16_t)
{
    return false;
}

AutoPtr<ISqlToCConverter> SqlConverterFactory::CreateNewCustomSqlToCConverter(const SqlData&, const SqlCData&,
                                                                              IWarningListener*)
{
    // A null pointer means no custom converter, and the caller goes on to the built-in table.
    return AutoPtr<ISqlToCConverter>();
}

AutoPtr<ICToSqlConverter> SqlConverterFactory::CreateNewCustomCToSqlConverter(const SqlCData&, const SqlData&,
                                                                              IWarningListener*)
{
    return AutoPtr<ICToSqlConverter>();
}

AutoPtr<ISqlToSqlConverter> SqlConverterFactory::CreateNewCustomSqlToSqlConverter(const SqlData&,
                                                                                  const SqlData&,
                                                                                  IWarningListener*)
{
    return AutoPtr<ISqlToSqlConverter>();
}

void SqlConverterFactory::AssociateTypeConversionInfo(TypeConversionInfo& in_typeConversionInfo)
{
    // Only the address is kept, so the object must outlive its use by this factory.
    m_typeConversionInfo = &in_typeConversionInfo;
}

TypeConversionInfo& SqlConverterFactory::GetTypeConversionInfo() const
{
    // Without an associated object the shared instance is used, so callers get a valid reference
    // either way.
    return m_typeConversionInfo ? *m_typeConversionInfo : TypeConversionInfo::s_instance;
}

namespace
{

// Guards the table reads: a type below zero or from TDW_TYPE_COUNT upwards would index outside the
// arrays.
bool IsTableIndex(TDWType in_type)
{
    return in_type >= 0 && in_type < TDW_TYPE_COUNT;
}

}  // namespace

AutoPtr<ISqlToCConverter> SqlConverterFactory::CreateNewSqlToCConverter(const SqlData& in_source,
                                                                        const SqlCData& in_target,
                                                                        IWarningListener* in_warningListener)
{
    ORLEK_ASSERT(in_warningListener);
    // Asked before the table, so a custom converter can also replace a built-in one for the same
    // pair.
    AutoPtr<ISqlToCConverter> converter =
        CreateNewCustomSqlToCConverter(in_source, in_target, in_warningListener);
    if (!converter.IsNull())
    {
        return converter;
    }
    const SqlTypeMetadata* sourceMeta = in_source.GetMetadata();
    const SqlCTypeMetadata* targetMeta = in_target.GetMetadata();
    ORLEK_ASSERT(sourceMeta);
    ORLEK_ASSERT(targetMeta);

    const TDWType sourceType = sourceMeta->GetTDWType();
    TDWType targetType = targetMeta->GetTDWType();
    // TDW_C_DEFAULT leaves the choice to the SQL side, so the C type is derived from the source.
    // This has to happen before the lookup, which needs the concrete type.
    if (TDW_C_DEFAULT == targetType)
    {
        targetType = GetTypeConversionInfo().GetCDefaultType(sourceType);
    }
    SqlToCBuilderFuncPtr builder = (IsTableIndex(sourceType) && IsTableIndex(targetType))
                                       ? m_sqlToCTable[sourceType][targetType]
                                       : nullptr;
    // An index out of range and an empty table entry both end here. The call below depends on this
    // function throwing, as the builder would otherwise be null.
    if (nullptr == builder)
    {
        ThrowUnsupportedConversionException(*sourceMeta, *targetMeta);
    }
    return builder(*sourceMeta, *targetMeta);
}

AutoPtr<ICToSqlConverter> SqlConverterFactory::CreateNewCToSqlConverter(const SqlCData& in_source,
                                                                        const SqlData& in_target,
                                                                        IWarningListener* in_warningListener)
{
    ORLEK_ASSERT(in_warningListener);
    AutoPtr<ICToSqlConverter> converter =
        CreateNewCustomCToSqlConverter(in_source, in_target, in_warningListener);
    if (!converter.IsNull())
    {
        return converter;
    }
    const SqlCTypeMetadata* sourceMeta = in_source.GetMetadata();
    const SqlTypeMetadata* targetMeta = in_target.GetMetadata();
    ORLEK_ASSERT(sourceMeta);
    ORLEK_ASSERT(targetMeta);

    TDWType sourceType = sourceMeta->GetTDWType();
    const TDWType targetType = targetMeta->GetTDWType();
    // Here the SQL side is the target, so the default C type is derived from the target type.
    if (TDW_C_DEFAULT == sourceType)
    {
        sourceType = GetTypeConversionInfo().GetCDefaultType(targetType);
    }
    CToSqlBuilderFuncPtr builder = (IsTableIndex(sourceType) && IsTableIndex(targetType))
                                       ? m_cToSqlTable[sourceType][targetType]
                                       : nullptr;
    if (nullptr == builder)
    {
        ThrowUnsupportedConversionException(*sourceMeta, *targetMeta);
    }
    return builder(*sourceMeta, *targetMeta);
}

void SqlConverterFactory::ThrowUnsupportedConversionException(const TypeMetadata& in_source,
                                                              const TypeMetadata& in_target) const
{
    // Both names come from the same conversion info, source first and target second.
    const TypeConversionInfo& info = GetTypeConversionInfo();
    ORLEK_THROW(InvalidTypeConversionException(
        SupportError(SI_ERR_DATA_CONV_ALG_NOT_SUPPORTED),
        {info.GetNameStringForTypeMetadata(&in_source), info.GetNameStringForTypeMetadata(&in_target)}));
}

// True if at least one of the three tables has an entry for the pair. The same two numbers index
// each table, whichever direction it serves. Custom converters are not asked, and TDW_C_DEFAULT is
// not resolved first.
bool SqlConverterFactory::HasBuilder(TDWType in_source, TDWType in_target) const
{
    if (!IsTableIndex(in_source) || !IsTableIndex(in_target))
    {
        return false;
    }
    return nullptr != m_sqlToCTable[in_source][in_target] ||
           nullptr != m_sqlToSqlTable[in_source][in_target] || nullptr != m_cToSqlTable[in_source][in_target];
}

}  // namespace Support
}  // namespace Orlek
