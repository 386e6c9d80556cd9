// The identities of the catalog functions; the four forms of SQLTables are separate identities.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

enum CatalogFunctionId : std::int32_t
{
    CATALOG_FN_TABLES = 0,
    CATALOG_FN_TABLES_CATALOGS = 1,
    CATALOG_FN_TABLES_SCHEMAS = 2,
    CATALOG_FN_TABLES_TABLE_TYPES = 3,
    CATALOG_FN_TABLE_PRIVILEGES = 4,
    CATALOG_FN_COLUMNS = 5,
    CATALOG_FN_COLUMN_PRIVILEGES = 6,
    CATALOG_FN_FOREIGN_KEYS = 7,
    CATALOG_FN_PRIMARY_KEYS = 8,
    CATALOG_FN_SPECIAL_COLUMNS = 9,
    CATALOG_FN_STATISTICS = 10,
    CATALOG_FN_PROCEDURES = 11,
    CATALOG_FN_PROCEDURE_COLUMNS = 12,
    CATALOG_FN_GET_TYPE_INFO = 13
};

constexpr std::int32_t CATALOG_FN_LAST = CATALOG_FN_GET_TYPE_INFO;

}  // namespace ODBC
}  // namespace Orlek
