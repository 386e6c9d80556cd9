// Whether a null catalog argument of a catalog function is resolved or stays null.
#include "ODBC/CInterface/CInterfaceUtilities.h"

#include "ODBC/Connection/Connection.h"
#include "Support/AttributeData.h"
#include "Support/orlek_wstring.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

bool CInterfaceUtilities::IsNullCatalogFiltered(Connection& in_connection,
                                                const Support::AttributeData* in_metadataId)
{
    const Support::AttributeData* catalogName = in_connection.GetInfo(SQL_CATALOG_NAME);
    const bool isCatalogSupported = (nullptr != catalogName) && (nullptr != catalogName->GetWStringValue()) &&
                                    (Support::orlek_wstring("Y") == *catalogName->GetWStringValue());
    if (!isCatalogSupported)
    {
        return false;
    }
    // With SQL_ATTR_METADATA_ID on, catalog arguments are identifiers: a null
    // one is the application's own choice and is passed on as it is.
    return (nullptr == in_metadataId) || (SQL_TRUE != in_metadataId->GetUIntNativeValue());
}

}  // namespace ODBC
}  // namespace Orlek
