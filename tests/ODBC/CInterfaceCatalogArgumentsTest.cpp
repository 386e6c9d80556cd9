// A null catalog argument: when the connection's catalog support and the statement's metadata id resolve it.
#include "ConnectionTestSupport.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdint>

using Orlek::ODBC::CInterfaceUtilities;
using Orlek::Support::AttributeData;
using Orlek::Support::AutoPtr;

namespace
{

// Runs a table of cases through CInterfaceUtilities::IsNullCatalogFiltered, each pairing a
// catalog-name property with a metadata id. The property is written to the fixture's connection
// and the id is passed as an argument, so the property has to be set before the call. True is
// expected only for "Y" with an id that is false or absent.
class CInterfaceCatalogArgumentsTest : public OdbcTest::ConnectionTest
{
protected:
    // The cases share one connection, so each must set the property again before it asks.
    void SetCatalogName(const char* in_text)
    {
        Conn().GetDSIConnection().SetProperty(
            Orlek::DSI::DSI_CONN_CATALOG_NAME,
            AttributeData::MakeNewWStringAttributeData(Orlek::Support::orlek_wstring(in_text)));
    }
};

TEST_F(CInterfaceCatalogArgumentsTest, OnlyCatalogSupportWithoutMetadataIdResolvesANullCatalog)
{
    struct Case
    {
        const char* name;
        const char* catalogName;
        int metadataId;  // -1: no attribute value
        bool isFiltered;
    };
    const Case cases[] = {
        {"catalogs, metadata id false", "Y", SQL_FALSE, true},
        {"catalogs, no metadata id", "Y", -1, true},
        {"catalogs, metadata id true", "Y", SQL_TRUE, false},
        {"no catalogs, metadata id false", "N", SQL_FALSE, false},
        {"no catalogs, metadata id true", "N", SQL_TRUE, false},
        {"lower-case y is not Y", "y", SQL_FALSE, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetCatalogName(c.catalogName);
        // SQL_FALSE is 0 and SQL_TRUE is 1, which leaves -1 free to select a null value; the sign
        // test also keeps -1 from being cast to a huge unsigned number.
        const Orlek::Support::AttributeValue metadataId(
            (0 > c.metadataId)
                ? nullptr
                : AttributeData::MakeNewUIntNativeAttributeData(static_cast<std::uint64_t>(c.metadataId)));
        EXPECT_EQ(c.isFiltered, CInterfaceUtilities::IsNullCatalogFiltered(Conn(), metadataId));
    }
}

}  // namespace
