// The restriction map that a data source receives for a catalog call.

#include "CatalogTestDoubles.h"

#include "DSI/Client/DSIMetadataFilterFactory.h"
#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/DSIException.h"

#include <gtest/gtest.h>

using namespace Orlek::DSI;
using namespace Orlek::DSI::CatalogTest;
using Orlek::Support::orlek_wstring;
using Orlek::Support::Variant;

namespace
{

// A null pointer gives a default-constructed Variant, which the tests use for an argument the
// application did not supply.
Variant Text(const char* in_text)
{
    return (nullptr == in_text) ? Variant() : Variant(orlek_wstring(in_text));
}

Variant Small(std::int16_t in_value)
{
    return Variant(in_value);
}

// Tests compare whole maps, so an entry that should not be there fails a test just as a missing
// one does.
typedef std::map<DSIOutputMetadataColumnTag, std::string> Expected;

class RestrictionsTest : public ::testing::Test
{
protected:
    // Runs the two steps of a catalog call: the factory turns the arguments into filters, then the
    // generator walks arguments and filters together to fill the restriction map. The values are
    // converted to UTF-8 so that a test can state them as plain literals.
    Expected Generate(DSIMetadataTableID in_tableId, const std::vector<Variant>& in_arguments,
                      bool in_isDSIFiltering, bool in_metadataId = false)
    {
        // Declared outside the try block so that the handler can still reach filters the factory
        // had already added when something threw. The list holds raw pointers that this method
        // must delete on both paths.
        std::vector<DSIMetadataFilter*> filters;
        Expected result;
        try
        {
            DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(
                in_arguments, in_tableId, "\\", "\"", in_metadataId, true, filters, m_connection);
            DSIMetadataRestrictions restrictions;
            DSIMetadataRestrictionGenerator generator(restrictions, in_isDSIFiltering);
            generator.PopulateDSIInputFilterMap(in_tableId, in_arguments, filters);
            for (const DSIMetadataRestrictions::value_type& entry : restrictions)
            {
                result[entry.first] = Utf8(entry.second);
            }
        }
        catch (...)
        {
            for (DSIMetadataFilter* filter : filters)
            {
                delete filter;
            }
            throw;
        }
        for (DSIMetadataFilter* filter : filters)
        {
            delete filter;
        }
        return result;
    }

    CatalogHandles m_handles;
    // Refers into m_handles and so must stay declared after it, because members are initialised in
    // declaration order.
    TestConnection& m_connection = m_handles.m_connection;
};

TEST_F(RestrictionsTest, TablesWithDSIFilteringKeepOnlyExactKeys)
{
    const std::vector<Variant> arguments{Text("sales"), Text("%"), Text("orders"), Text("'TABLE', 'VIEW'")};
    // With filtering on, the "%" schema and the quoted list of table types leave no entry, and
    // just the two plain values remain.
    EXPECT_EQ((Expected{{DSI_TAG_TABLE_CAT, "sales"}, {DSI_TAG_TABLE_NAME, "orders"}}),
              Generate(DSI_TABLES_METADATA, arguments, true));
}

TEST_F(RestrictionsTest, TablesWithoutDSIFilteringPassEveryArgumentAsGiven)
{
    const std::vector<Variant> arguments{Text("sales"), Text("%"), Text("orders"), Text("'TABLE', 'VIEW'")};
    EXPECT_EQ((Expected{{DSI_TAG_TABLE_CAT, "sales"},
                        {DSI_TAG_TABLE_SCHEM, "%"},
                        {DSI_TAG_TABLE_NAME, "orders"},
                        {DSI_TAG_TABLE_TYPE, "'TABLE', 'VIEW'"}}),
              Generate(DSI_TABLES_METADATA, arguments, false));
}

TEST_F(RestrictionsTest, PatternsBecomeEntriesOnlyWithoutSearchCharacters)
{
    struct Case
    {
        const char* m_schema;
        bool m_isDSIFiltering;
        bool m_hasEntry;
    };
    // The C++ literal "pub\\_x" is the text pub\_x, whose underscore is escaped with the character
    // Generate passes. Even so it yields no entry while filtering is on. A null schema yields none
    // although filtering is off.
    const Case cases[] = {{"public", true, true},   {"public", false, true}, {"pub\\_x", true, false},
                          {"pub\\_x", false, true}, {"pub%", true, false},   {nullptr, false, false}};
    for (const Case& c : cases)
    {
        const Expected restrictions =
            Generate(DSI_TABLES_METADATA, {Text(nullptr), Text(c.m_schema), Text(nullptr), Text(nullptr)},
                     c.m_isDSIFiltering);
        EXPECT_EQ(c.m_hasEntry ? 1u : 0u, restrictions.count(DSI_TAG_TABLE_SCHEM))
            << (c.m_schema ? c.m_schema : "<null>") << " filtering " << c.m_isDSIFiltering;
    }
}

TEST_F(RestrictionsTest, QuotedIdentifierIsHandedOverUnquoted)
{
    // The last argument turns on the metadata-id mode. The quotes are removed and the capital O is
    // kept.
    EXPECT_EQ((Expected{{DSI_TAG_TABLE_NAME, "Orders"}}),
              Generate(DSI_COLUMNS_METADATA,
                       {Text(nullptr), Text(nullptr), Text("\"Orders\""), Text(nullptr)}, true, true));
}

TEST_F(RestrictionsTest, IntegerArgumentsOfSpecialColumnsStatisticsAndTypeInfo)
{
    // The identifier type comes first in the arguments, before the names, while scope and nullable
    // come last. The three integers differ (1, 2, 0), so a mix-up of positions would show in the
    // map.
    EXPECT_EQ((Expected{{DSI_TAG_TABLE_CAT, "c"},
                        {DSI_TAG_TABLE_SCHEM, "s"},
                        {DSI_TAG_TABLE_NAME, "t"},
                        {DSI_TAG_SCOPE, "2"},
                        {DSI_TAG_IDENTIFIER_TYPE_ARG, "1"},
                        {DSI_TAG_NULLABLE_ARG, "0"}}),
              Generate(DSI_SPECIAL_COLUMNS_METADATA,
                       {Small(1), Text("c"), Text("s"), Text("t"), Small(2), Small(0)}, true));
    // Zero is a real value here and gets its entry, while the null catalog and schema get none.
    EXPECT_EQ((Expected{{DSI_TAG_TABLE_NAME, "t"}, {DSI_TAG_UNIQUE_ARG, "0"}, {DSI_TAG_RESERVED_ARG, "1"}}),
              Generate(DSI_STATISTICS_METADATA, {Text(nullptr), Text(nullptr), Text("t"), Small(0), Small(1)},
                       true));
    EXPECT_EQ((Expected{{DSI_TAG_DATA_TYPE, "4"}}), Generate(DSI_TYPE_INFO_METADATA, {Small(4)}, true));
    EXPECT_EQ((Expected{{DSI_TAG_DATA_TYPE, "-7"}}), Generate(DSI_TYPE_INFO_METADATA, {Small(-7)}, true));
    // For type info, zero is the ODBC request for all types, so it restricts nothing and the map
    // stays empty.
    EXPECT_EQ(Expected{}, Generate(DSI_TYPE_INFO_METADATA, {Small(0)}, true));
}

TEST_F(RestrictionsTest, SchemaListAlwaysCarriesItsCatalog)
{
    EXPECT_EQ(
        (Expected{{DSI_TAG_TABLE_CAT, "sales"}}),
        Generate(DSI_SCHEMAONLY_METADATA, {Text("sales"), Text("%"), Text(nullptr), Text(nullptr)}, true));
    const Expected nullCatalog =
        Generate(DSI_SCHEMAONLY_METADATA, {Text(nullptr), Text("%"), Text(nullptr), Text(nullptr)}, true);
    // A null catalog still has an entry here, unlike in the other tables tested above. The
    // assertion stops the test before at() could throw on a missing key.
    ASSERT_EQ(1u, nullCatalog.count(DSI_TAG_TABLE_CAT));
    EXPECT_EQ("<NULL>", nullCatalog.at(DSI_TAG_TABLE_CAT));
}

TEST_F(RestrictionsTest, NullFilterIsRefused)
{
    DSIMetadataRestrictions restrictions;
    DSIMetadataRestrictionGenerator generator(restrictions, true);
    try
    {
        // The cast gives the null pointer the filter type that Visit is called with.
        generator.Visit(static_cast<const OAMetadataFilter*>(nullptr));
        FAIL() << "expected InvalidFilterInMetadataRestrictionGenerator";
    }
    catch (const DSIException& e)
    {
        EXPECT_EQ(orlek_wstring("InvalidFilterInMetadataRestrictionGenerator"), e.GetMessageKeyOrText());
    }
    // The same refusal has to come through the public walk over a filter list, here one whose
    // single element is null.
    std::vector<DSIMetadataFilter*> withNull{nullptr};
    EXPECT_THROW(generator.PopulateDSIInputFilterMap(DSI_TABLES_METADATA, {}, withNull), DSIException);
}

}  // namespace
