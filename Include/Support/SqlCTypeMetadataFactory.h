/*
 * Creates C type metadata and restores its defaults through two non-virtual entry points, beside
 * two virtual hooks that a subclass overrides for type codes of its own. The character encoding
 * and the utilities pointer are settings of the factory object, not of the metadata it makes.
 */
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class SqlCDataTypeUtilities;
class SqlCTypeMetadata;

// Makes C type metadata for an ODBC C type code and resets it to the type's defaults.
class SqlCTypeMetadataFactory
{
public:
    SqlCTypeMetadataFactory();
    virtual ~SqlCTypeMetadataFactory();

    virtual bool ResetCustomTypeDefaults(SqlCTypeMetadata* io_typeMetadata);
    virtual AutoPtr<SqlCTypeMetadata> CreateNewCustomSqlCTypeMetadata(int16_t in_cType);

    AutoPtr<SqlCTypeMetadata> CreateNewSqlCTypeMetadata(int16_t in_cType);
    void ResetTypeDefaults(SqlCTypeMetadata* io_typeMetadata);

    void SetCCharEncoding(EncodingType in_encoding) { m_cCharEncoding = in_encoding; }
    EncodingType GetCCharEncoding() const { return m_cCharEncoding; }
    void SetSqlCDataTypeUtilities(SqlCDataTypeUtilities* in_utilities)
    {
        // Stores the bare pointer; a later call replaces it without deleting the earlier object.
        m_cDataTypeUtilities = in_utilities;
    }
    SqlCDataTypeUtilities* GetSqlCDataTypeUtilities() const { return m_cDataTypeUtilities; }

private:
    EncodingType m_cCharEncoding;
    SqlCDataTypeUtilities* m_cDataTypeUtilities;
};

}  // namespace Support
}  // namespace Orlek
