// Maps each catalog function identity to its data-store catalog table and its display name.
#pragma once

#include "DSI/Client/DSIMetadataTableID.h"
#include "ODBC/CatalogFunctions/CatalogFunctionId.h"

#include <map>

namespace Orlek
{
namespace ODBC
{

// One read-only table, built on first use.
class CatalogFunctionInfo
{
public:
    static const CatalogFunctionInfo& GetInstance();

    // An identity without a table throws "MetadataTableIDNotFoundForCatalogFunctionId".
    DSI::DSIMetadataTableID GetDSIMetadataTableIdForCatalogFunctionId(CatalogFunctionId in_id) const;
    // The identity must be 0 to 13.
    const char* GetString(CatalogFunctionId in_id) const;

private:
    CatalogFunctionInfo();
    void InitializeCatalogFunctionIdToDSIMetadataTableIdMap();

    std::map<CatalogFunctionId, DSI::DSIMetadataTableID> m_tableIds;
    const char* m_names[CATALOG_FN_LAST + 1];
};

}  // namespace ODBC
}  // namespace Orlek
