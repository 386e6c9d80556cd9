// Whether a null catalog argument of a catalog function is resolved or stays null.
#include "ODBC/CInterface/CInterfaceUtilities.h"

#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/CatalogFunctions/CatalogFunctionUtilities.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Statement/Statement.h"
#include "Support/OrlekAbort.h"
#include "Support/AttributeData.h"
#include "Support/StepUtilities.h"
#include "Support/orlek_wstring.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

bool CInterfaceUtilities::IsNullCatalogFiltered(Connection& in_connection,
                                                const Support::AttributeValue& in_metadataId)
{
    const Support::AttributeValue catalogName = in_connection.GetInfo(SQL_CATALOG_NAME);
    const bool isCatalogSupported = (nullptr != catalogName) && (nullptr != catalogName->GetWStringValue()) &&
                                    (Support::orlek_wstring("Y") == *catalogName->GetWStringValue());
    if (!isCatalogSupported)
    {
        return false;
    }
    // A set of the attribute on another thread may replace the statement's value from its reading on.
    Support::StepUtilities::SendStepMessage("Took_MetadataId");
    // With SQL_ATTR_METADATA_ID on, catalog arguments are identifiers: a null
    // one is the application's own choice and is passed on as it is.
    return (nullptr == in_metadataId) || (SQL_TRUE != in_metadataId->GetUIntNativeValue());
}

void CInterfaceUtilities::AddCatalogParameter(DSI::DSIMetadataTableID in_tableId, Statement& in_statement,
                                              const Support::orlek_wstring& in_catalog, bool in_isPatternValue,
                                              std::vector<Support::Variant>& io_parameters)
{
    if (!in_catalog.IsNull())
    {
        io_parameters.emplace_back(in_catalog);
        return;
    }
    Connection* connection = in_statement.GetParentConnection();
    if (nullptr == connection)
    {
        ::orlek_abort("AddCatalogParameter", "CInterface/CInterfaceUtilities", __LINE__, "Assertion Failed: %s",
                      "connection");
    }
    if (IsNullCatalogFiltered(*connection, in_statement.GetAttributes()->GetAttributeData(SQL_ATTR_METADATA_ID)))
    {
        io_parameters.emplace_back(
            CatalogFunctionUtilities::GetFilterForNullCatalog(in_tableId, in_statement, in_isPatternValue));
        return;
    }
    io_parameters.emplace_back(in_catalog);
}

}  // namespace ODBC
}  // namespace Orlek
