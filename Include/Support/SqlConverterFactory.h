#pragma once

#include "Support/ConverterTables.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class IWarningListener;
class SqlCData;
class SqlData;
class TypeConversionInfo;
class TypeMetadata;

// Creates the converter for a pair of value types from three builder tables
// that the conversion libraries fill. A data source adds conversions of its own
// through the virtual hooks, which are asked before the tables.
class SqlConverterFactory
{
public:
    SqlConverterFactory();
    virtual ~SqlConverterFactory();

    SqlConverterFactory(const SqlConverterFactory&) = delete;
    SqlConverterFactory& operator=(const SqlConverterFactory&) = delete;

    virtual bool CanConvertCustomCTypeToSql(int16_t in_cType, TDWType in_sqlType);
    virtual bool CanConvertSqlToCustomCType(TDWType in_sqlType, int16_t in_cType);
    virtual AutoPtr<ISqlToCConverter> CreateNewCustomSqlToCConverter(const SqlData& in_source,
                                                                     const SqlCData& in_target,
                                                                     IWarningListener* in_warningListener);
    virtual AutoPtr<ICToSqlConverter> CreateNewCustomCToSqlConverter(const SqlCData& in_source,
                                                                     const SqlData& in_target,
                                                                     IWarningListener* in_warningListener);
    virtual AutoPtr<ISqlToSqlConverter> CreateNewCustomSqlToSqlConverter(
        const SqlData& in_source, const SqlData& in_target, IWarningListener* in_warningListener);

    // Not owned; a later call replaces it.
    void AssociateTypeConversionInfo(TypeConversionInfo& in_typeConversionInfo);

    AutoPtr<ISqlToCConverter> CreateNewSqlToCConverter(const SqlData& in_source, const SqlCData& in_target,
                                                       IWarningListener* in_warningListener);
    AutoPtr<ICToSqlConverter> CreateNewCToSqlConverter(const SqlCData& in_source, const SqlData& in_target,
                                                       IWarningListener* in_warningListener);

    [[noreturn]] void ThrowUnsupportedConversionException(const TypeMetadata& in_source,
                                                          const TypeMetadata& in_target) const;

    // Whether any of the three tables holds a builder at [source][target].
    bool HasBuilder(TDWType in_source, TDWType in_target) const;

private:
    TypeConversionInfo& GetTypeConversionInfo() const;

    SqlToCBuilderTable m_sqlToCTable;
    SqlToSqlBuilderTable m_sqlToSqlTable;
    CToSqlBuilderTable m_cToSqlTable;
    TypeConversionInfo* m_typeConversionInfo;
};

}  // namespace Support
}  // namespace Orlek
