// The output columns of the catalog functions: name, type and length source of each column tag.
#pragma once

#include "DSI/Client/DSIOutputMetadataColumnTag.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{

// Where the length of a catalog output column comes from.
enum CatalogColumnLengthSource
{
    CATALOG_LENGTH_NONE,
    CATALOG_LENGTH_CONSTANT,
    // A connection property (DSIConnPropertyKey) holding a maximum name length.
    CATALOG_LENGTH_CONNECTION_PROPERTY
};

// The definition of the column that one tag names.
struct CatalogColumnDefinition
{
    DSIOutputMetadataColumnTag m_tag;
    // The ODBC 3 name, and the ODBC 2 and OLE DB names where they differ
    // (null where they don't). Tags whose names depend on the catalog table
    // are resolved by the column factory.
    const char* m_name;
    const char* m_odbc2Name;
    const char* m_oleDbName;
    std::int16_t m_sqlType;
    bool m_isUnsigned;
    bool m_isNullable;
    CatalogColumnLengthSource m_lengthSource;
    // The constant length or the connection property key.
    std::int32_t m_length;
};

// The definition of a tag, or null for a value that names no column.
const CatalogColumnDefinition* FindCatalogColumnDefinition(std::int32_t in_tag);

// SQL type codes of the catalog output columns.
const std::int16_t CATALOG_SQL_WVARCHAR = -9;
const std::int16_t CATALOG_SQL_WCHAR = -8;
const std::int16_t CATALOG_SQL_BIT = -7;
const std::int16_t CATALOG_SQL_GUID = -11;
const std::int16_t CATALOG_SQL_INTEGER = 4;
const std::int16_t CATALOG_SQL_SMALLINT = 5;
const std::int16_t CATALOG_SQL_TYPE_TIMESTAMP = 93;

}  // namespace DSI
}  // namespace Orlek
