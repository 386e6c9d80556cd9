// Maps each catalog function identity to its data-store catalog table and its display name.
#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"

#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace ODBC
{

// Builds one shared table object on the first call and returns that same object afterwards. The
// constructor fills the names and the id map, and the lookups only read them; C++ makes the first
// construction safe between threads.
const CatalogFunctionInfo& CatalogFunctionInfo::GetInstance()
{
    static const CatalogFunctionInfo s_instance;
    return s_instance;
}

// Names are found by position, so their order must follow the enumeration: "SQLColumns" is entry
// 5, matching CATALOG_FN_COLUMNS.
CatalogFunctionInfo::CatalogFunctionInfo()
    : m_names{"SQLTables",          "SQLTables (catalogs)", "SQLTables (schemas)", "SQLTables (table types)",
              "SQLTablePrivileges", "SQLColumns",           "SQLColumnPrivileges", "SQLForeignKeys",
              "SQLPrimaryKeys",     "SQLSpecialColumns",    "SQLStatistics",       "SQLProcedures",
              "SQLProcedureColumns", "SQLGetTypeInfo"}
{
    InitializeCatalogFunctionIdToDSIMetadataTableIdMap();
}

void CatalogFunctionInfo::InitializeCatalogFunctionIdToDSIMetadataTableIdMap()
{
    for (std::int32_t id = 0; id <= CATALOG_FN_LAST; ++id)
    {
        // The number is carried over unchanged, so both enumerations must agree: function 5 maps
        // to table id 5.
        m_tableIds.emplace(static_cast<CatalogFunctionId>(id), static_cast<DSI::DSIMetadataTableID>(id));
    }
}

DSI::DSIMetadataTableID CatalogFunctionInfo::GetDSIMetadataTableIdForCatalogFunctionId(CatalogFunctionId in_id) const
{
    // Searching with find leaves the map unchanged and lets an unknown id reach the throw.
    const auto found = m_tableIds.find(in_id);
    if (m_tableIds.end() == found)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("MetadataTableIDNotFoundForCatalogFunctionId")));
    }
    return found->second;
}

const char* CatalogFunctionInfo::GetString(CatalogFunctionId in_id) const
{
    return m_names[in_id];
}

}  // namespace ODBC
}  // namespace Orlek
