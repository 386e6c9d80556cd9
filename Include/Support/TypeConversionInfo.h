#pragma once

#include "Support/TDWType.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <map>

namespace Orlek
{
namespace Support
{

class SqlCDataTypeUtilities;
class SqlConverterFactory;
class SqlDataTypeUtilities;
class TypeMetadata;

// Answers the ODBC layer's questions about type codes: support, TDWType, default
// C type, names and convertibility. Where an instance has no object of its own,
// it uses the process-wide one.
class TypeConversionInfo
{
public:
    TypeConversionInfo();
    TypeConversionInfo(SqlCDataTypeUtilities* in_cTypeUtilities, SqlDataTypeUtilities* in_sqlTypeUtilities,
                       SqlConverterFactory* in_converterFactory);

    bool IsSupportedSQLType(int16_t in_sqlType) const;
    bool IsSupportedCType(int16_t in_cType) const;
    static bool IsSqlType(TDWType in_type) { return in_type > TDW_C_NOTYPE; }

    // TDW_SQL_NOTYPE for an unsupported code.
    TDWType GetTDWTypeForSqlType(int16_t in_sqlType) const;
    TDWType GetTDWTypeForCType(int16_t in_cType) const;

    TDWType GetCDefaultType(TDWType in_srcTDWType) const;
    static int16_t GetSqlTypeForTDWType(TDWType in_type);
    orlek_wstring GetNameStringForTypeMetadata(const TypeMetadata* in_metadata) const;

    bool CanConvertSqlToC(int16_t in_sqlType, int16_t in_cType) const;
    bool CanConvertCToSql(int16_t in_cType, int16_t in_sqlType) const;

    // The process-wide instance, built when the library loads.
    static TypeConversionInfo s_instance;

private:
    static const int32_t MIN_CODE = -28;
    static const int32_t MAX_CODE = 113;
    static const int32_t CODE_COUNT = MAX_CODE - MIN_CODE + 1;

    void FillMaps();
    SqlConverterFactory& GetConverterFactory() const;
    SqlCDataTypeUtilities& GetCTypeUtilities() const;
    SqlDataTypeUtilities& GetSqlTypeUtilities() const;
    TDWType SqlEntry(int16_t in_sqlType) const;
    TDWType CEntry(int16_t in_cType) const;
    // The map entries of a pair to convert; an unsupported code throws.
    TDWType KnownSqlEntry(int16_t in_sqlType) const;
    TDWType KnownCEntry(int16_t in_cType) const;

    TDWType m_sqlCodeMap[CODE_COUNT];
    TDWType m_cCodeMap[CODE_COUNT];
    SqlConverterFactory* m_converterFactory;
    SqlCDataTypeUtilities* m_cTypeUtilities;
    SqlDataTypeUtilities* m_sqlTypeUtilities;
};

}  // namespace Support
}  // namespace Orlek
