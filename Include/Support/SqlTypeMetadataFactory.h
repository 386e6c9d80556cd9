/*
 * Makes SqlTypeMetadata objects for ODBC SQL type codes and sets the defaults or the signedness of
 * existing ones. Non-virtual entry points stand beside virtual hooks that a subclass overrides for
 * its own types. As a friend of SqlTypeMetadata, the class can write the fields directly, without
 * going through virtual setters such as SetScale.
 */
#pragma once

#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class SqlTypeMetadata;

// Makes SQL type metadata with each type's standard defaults. The hooks let a
// data source add types of its own.
class SqlTypeMetadataFactory
{
public:
    SqlTypeMetadataFactory();
    virtual ~SqlTypeMetadataFactory();

    virtual SqlTypeMetadata* CreateNewCustomSqlTypeMetadata(int16_t in_sqlType, bool in_isUnsigned,
                                                            TDWBufferOwnership in_ownership);
    virtual bool SetCustomTypeDefaults(int16_t in_sqlType, SqlTypeMetadata* io_metadata);
    virtual bool SetCustomTypeSign(SqlTypeMetadata* io_metadata, bool in_isUnsigned);
    virtual bool GetStandardSignednessDefaults(int16_t in_sqlType);

    // The caller owns the result.
    SqlTypeMetadata* CreateNewSqlTypeMetadata(int16_t in_sqlType, bool in_isUnsigned = false,
                                              TDWBufferOwnership in_ownership = TDW_BUFFER_OWNED);
    void SetTypeDefaults(int16_t in_sqlType, SqlTypeMetadata* io_metadata);
    void SetTypeSign(SqlTypeMetadata* io_metadata, bool in_isUnsigned);

    void SetupStandardMetadata(SqlTypeMetadata* io_metadata, int16_t in_sqlType, bool in_isUnsigned,
                               TDWBufferOwnership in_ownership);
    // Not virtual, so a subclass cannot change what callers of the base get here.
    void SetStandardTypeDefaults(int16_t in_sqlType, SqlTypeMetadata* io_metadata);
    static void SetStandardTypeSign(SqlTypeMetadata* io_metadata, bool in_isUnsigned);

private:
    // The private helpers take the type code along with the object, so one helper can serve
    // several codes.
    void SetupDecimalNumericMetadata(SqlTypeMetadata* io_metadata, int16_t in_sqlType);
    void SetupDoubleFloatMetadata(SqlTypeMetadata* io_metadata, int16_t in_sqlType);
    void SetupNoSecondIntervalMetadata(SqlTypeMetadata* io_metadata, int16_t in_sqlType);
    void SetupSecondIntervalMetadata(SqlTypeMetadata* io_metadata, int16_t in_sqlType);

    // Private and without accessors, unlike the encoding of SqlCTypeMetadataFactory, so subclasses
    // cannot reach either encoding.
    EncodingType m_databaseCharEncoding;
    EncodingType m_databaseWCharEncoding;
};

}  // namespace Support
}  // namespace Orlek
