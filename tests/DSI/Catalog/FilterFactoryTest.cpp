// Which filters each catalog function's arguments become.

#include "CatalogTestDoubles.h"

#include "DSI/Client/DSIMetadataFilterFactory.h"
#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "DSI/DSIException.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Orlek::DSI;
using namespace Orlek::DSI::CatalogTest;
using Orlek::Support::orlek_wstring;
using Orlek::Support::Variant;

namespace
{

// A factory that records the table ids it is asked with, then delegates.
class RecordingFilterFactory : public IMetadataFilterFactory
{
public:
    // The connection is passed on to the default factory, which builds the real filters.
    explicit RecordingFilterFactory(IConnection* in_connection) : m_default(in_connection) {}

// The four string filters share one signature, so a single macro writes all four overrides. The id
// and the flag are recorded before delegating, so a creation that throws still leaves its trace.
#define ORLEK_RECORD_STRING_FILTER(name)                                                      \
    DSIMetadataFilter* name(const orlek_wstring& in_value, const orlek_wstring& in_escape,    \
                            const orlek_wstring& in_quote, DSIMetadataTableID in_tableId,     \
                            DSIOutputMetadataColumnTag in_tag, bool in_isWide) const override \
    {                                                                                         \
        m_tableIds.push_back(in_tableId);                                                     \
        m_wideFlags.push_back(in_isWide);                                                     \
        return m_default.name(in_value, in_escape, in_quote, in_tableId, in_tag, in_isWide);  \
    }
    ORLEK_RECORD_STRING_FILTER(CreateOrdinaryFilter)
    ORLEK_RECORD_STRING_FILTER(CreatePatternValueFilter)
    ORLEK_RECORD_STRING_FILTER(CreateIdentifierFilter)
    ORLEK_RECORD_STRING_FILTER(CreateValueListFilter)
#undef ORLEK_RECORD_STRING_FILTER

    DSIMetadataFilter* CreateSmallIntFilter(DSIMetadataTableID in_tableId, DSIOutputMetadataColumnTag in_tag,
                                            std::int16_t in_value) const override
    {
        // Integer filters have no wide flag, so m_wideFlags can be shorter than m_tableIds and the
        // two must not be matched by index.
        m_tableIds.push_back(in_tableId);
        return m_default.CreateSmallIntFilter(in_tableId, in_tag, in_value);
    }

    DSIDefaultMetadataFilterFactory m_default;
    // Mutable because the creation methods are const and still have to record their calls.
    mutable std::vector<DSIMetadataTableID> m_tableIds;
    mutable std::vector<bool> m_wideFlags;
};

class RecordingConnection : public TestConnection
{
public:
    explicit RecordingConnection(IEnvironment* in_environment)
        : TestConnection(in_environment), m_factory(this)
    {
    }
    // Filter lists are built with the factory the connection returns, so this override puts the
    // recorder in the path.
    IMetadataFilterFactory* GetMetadataFilterFactory() override { return &m_factory; }
    RecordingFilterFactory m_factory;
};

// "O:tag", "P:tag", "I:tag", "V:tag" or "S:tag" for each filter, in order.
std::string Describe(const std::vector<DSIMetadataFilter*>& in_filters)
{
    std::ostringstream out;
    for (const DSIMetadataFilter* filter : in_filters)
    {
        // The first cast that succeeds decides the letter, so a class derived from one of these
        // would show up under its base. An unknown type gives "?" and makes the comparison fail
        // visibly.
        const char* kind = dynamic_cast<const OAMetadataFilter*>(filter)         ? "O"
                           : dynamic_cast<const PVMetadataFilter*>(filter)       ? "P"
                           : dynamic_cast<const IDMetadataFilter*>(filter)       ? "I"
                           : dynamic_cast<const VLMetadataFilter*>(filter)       ? "V"
                           : dynamic_cast<const SmallIntMetadataFilter*>(filter) ? "S"
                                                                                 : "?";
        // tellp() is 0 while the stream is empty, so the blank goes in front of the second and
        // later entries and the text needs no trimming.
        out << (out.tellp() > 0 ? " " : "") << kind << ":" << filter->GetTag();
    }
    return out.str();
}

// The filter list is a plain vector of raw pointers that the caller has to free. Doing so in a
// destructor also covers a population that throws halfway.
struct OwnedFilters
{
    ~OwnedFilters()
    {
        for (DSIMetadataFilter* filter : m_filters)
        {
            delete filter;
        }
    }
    std::vector<DSIMetadataFilter*> m_filters;
};

// The same plain text is used for each argument, so the kind of filter depends on the argument's
// position and the table and not on what the text contains.
std::vector<Variant> Names(std::size_t in_count)
{
    return std::vector<Variant>(in_count, Variant(orlek_wstring("x")));
}

class FilterFactoryTest : public ::testing::Test
{
protected:
    // Returns text and not filters: the description is complete before the local owner deletes the
    // filters on return.
    std::string Make(DSIMetadataTableID in_tableId, const std::vector<Variant>& in_arguments,
                     bool in_metadataId, bool in_isODBCVersion3 = true)
    {
        OwnedFilters filters;
        DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(in_arguments, in_tableId, "\\", "\"",
                                                                in_metadataId, in_isODBCVersion3,
                                                                filters.m_filters, m_connection);
        return Describe(filters.m_filters);
    }

    CatalogHandles m_handles;
    // Refers into m_handles and therefore has to stay declared after it.
    TestConnection& m_connection = m_handles.m_connection;
};

TEST_F(FilterFactoryTest, EachTableGetsTheFiltersOfItsArguments)
{
    const Variant scope(static_cast<std::int16_t>(1));
    // Follows the argument order of SQLSpecialColumns: identifier type, catalog, schema, table,
    // scope, nullable. Of the three integers one becomes a filter, S:65; the other two are not
    // compared with rows.
    std::vector<Variant> special{Variant(static_cast<std::int16_t>(1)),
                                 Variant(orlek_wstring("c")),
                                 Variant(orlek_wstring("s")),
                                 Variant(orlek_wstring("t")),
                                 scope,
                                 Variant(static_cast<std::int16_t>(0))};
    // Follows SQLStatistics: catalog, schema, table, then two integers that lead to no filter at
    // all.
    std::vector<Variant> statistics{Variant(orlek_wstring("c")), Variant(orlek_wstring("s")),
                                    Variant(orlek_wstring("t")), Variant(static_cast<std::int16_t>(0)),
                                    Variant(static_cast<std::int16_t>(1))};
    struct Case
    {
        DSIMetadataTableID m_tableId;
        std::vector<Variant> m_arguments;
        std::string m_expected;
    };
    // Arguments without a filter are left out of the expected text. The schema and table-type
    // lists ignore all four arguments and the catalog list uses the first. Foreign keys map six
    // arguments to the tags 29 to 31 and 34 to 36, and primary keys share the first three of
    // these. Type 4 gives one filter, while type 0 gives none because it asks for all types.
    const Case cases[] = {
        {DSI_TABLES_METADATA, Names(4), "P:0 P:1 P:2 V:3"},
        {DSI_CATALOGONLY_METADATA, Names(4), "P:0"},
        {DSI_SCHEMAONLY_METADATA, Names(4), ""},
        {DSI_TABLETYPEONLY_METADATA, Names(4), ""},
        {DSI_TABLE_PRIVILEGES_METADATA, Names(3), "O:0 P:1 P:2"},
        {DSI_COLUMNS_METADATA, Names(4), "O:0 P:1 P:2 P:10"},
        {DSI_COLUMN_PRIVILEGES_METADATA, Names(4), "O:0 O:1 O:2 P:10"},
        {DSI_FOREIGN_KEYS_METADATA, Names(6), "O:29 O:30 O:31 O:34 O:35 O:36"},
        {DSI_PRIMARY_KEYS_METADATA, Names(3), "O:29 O:30 O:31"},
        {DSI_SPECIAL_COLUMNS_METADATA, special, "O:0 O:1 O:2 S:65"},
        {DSI_STATISTICS_METADATA, statistics, "O:0 O:1 O:2"},
        {DSI_PROCEDURES_METADATA, Names(3), "O:0 P:1 P:5"},
        {DSI_PROCEDURE_COLUMNS_METADATA, Names(4), "O:0 P:1 P:5 P:10"},
        {DSI_TYPE_INFO_METADATA, {Variant(static_cast<std::int16_t>(4))}, "S:15"},
        {DSI_TYPE_INFO_METADATA, {Variant(static_cast<std::int16_t>(0))}, ""},
        {DSI_CATALOGSCHEMAONLY_METADATA, Names(2), "P:0 P:1"},
        {DSI_FUNCTIONS_JDBC4_METADATA, Names(3), "O:0 P:1 P:5"},
        {DSI_FUNCTION_COLUMNS_JDBC4_METADATA, Names(4), "O:0 P:1 P:5 P:10"},
        {DSI_PSEUDO_COLUMNS_JDBC41_METADATA, Names(4), "O:0 P:1 P:2 P:10"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_expected, Make(c.m_tableId, c.m_arguments, false)) << "table " << c.m_tableId;
    }
}

// The flag turns names into identifiers, but a list of table types is not an identifier and
// integers have no quoting or case, so V and S stay as they are.
TEST_F(FilterFactoryTest, MetadataIdMakesIdentifiersExceptTheTableTypesAndIntegers)
{
    EXPECT_EQ("I:0 I:1 I:2 V:3", Make(DSI_TABLES_METADATA, Names(4), true));
    EXPECT_EQ("I:0 I:1 I:2 I:10", Make(DSI_COLUMNS_METADATA, Names(4), true));
    std::vector<Variant> special{
        Variant(static_cast<std::int16_t>(1)), Variant(orlek_wstring("c")),
        Variant(orlek_wstring("s")),           Variant(orlek_wstring("t")),
        Variant(static_cast<std::int16_t>(2)), Variant(static_cast<std::int16_t>(0))};
    EXPECT_EQ("I:0 I:1 I:2 S:65", Make(DSI_SPECIAL_COLUMNS_METADATA, special, true));
    EXPECT_EQ("S:15", Make(DSI_TYPE_INFO_METADATA, {Variant(static_cast<std::int16_t>(4))}, true));
}

// The version changes the catalog filter alone; schema and table name remain patterns. With the
// metadata-id flag the version makes no difference to the kinds.
TEST_F(FilterFactoryTest, CatalogOfTablesIsOrdinaryUnderOdbc2)
{
    EXPECT_EQ("O:0 P:1 P:2 V:3", Make(DSI_TABLES_METADATA, Names(4), false, false));
    EXPECT_EQ("I:0 I:1 I:2 V:3", Make(DSI_TABLES_METADATA, Names(4), true, false));
}

TEST_F(FilterFactoryTest, FunctionListsReachTheFactoryAsProcedureAndColumnTables)
{
    RecordingConnection connection(&m_handles.m_environment);
    struct Case
    {
        DSIMetadataTableID m_tableId;
        std::size_t m_argumentCount;
        // The table id the factory is expected to see in place of the one that was asked for.
        DSIMetadataTableID m_seenAs;
    };
    for (const Case& c : {Case{DSI_FUNCTIONS_JDBC4_METADATA, 3, DSI_PROCEDURES_METADATA},
                          Case{DSI_FUNCTION_COLUMNS_JDBC4_METADATA, 4, DSI_PROCEDURE_COLUMNS_METADATA},
                          Case{DSI_PSEUDO_COLUMNS_JDBC41_METADATA, 4, DSI_COLUMNS_METADATA}})
    {
        // The ids are cleared for each case because the connection is shared. The wide flags are
        // left to add up over the three cases.
        connection.m_factory.m_tableIds.clear();
        OwnedFilters filters;
        DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(
            Names(c.m_argumentCount), c.m_tableId, "\\", "\"", false, true, filters.m_filters, connection);
        // One string filter per argument, each with the substituted id: three times
        // DSI_PROCEDURES_METADATA in the first case.
        EXPECT_EQ(std::vector<DSIMetadataTableID>(c.m_argumentCount, c.m_seenAs),
                  connection.m_factory.m_tableIds);
    }
    // Compares with a list of the same length that holds nothing but true, so a single narrow
    // filter in any of the cases, 3 + 4 + 4 = 11 filters, fails the test.
    EXPECT_EQ(std::vector<bool>(connection.m_factory.m_wideFlags.size(), true),
              connection.m_factory.m_wideFlags);
}

TEST_F(FilterFactoryTest, InvalidTableIdFails)
{
    // One id above the valid range and one below it, so both ends of the check are covered.
    for (std::int32_t tableId : {18, -1})
    {
        try
        {
            Make(static_cast<DSIMetadataTableID>(tableId), Names(4), false);
            // ADD_FAILURE does not leave the function, so the second id is still tried if the
            // first one is wrongly accepted.
            ADD_FAILURE() << "expected InvalidMetadataTableID for " << tableId;
        }
        catch (const DSIException& e)
        {
            EXPECT_EQ(orlek_wstring("InvalidMetadataTableID"), e.GetMessageKeyOrText());
            // The id is reported as signed text, so -1 has to arrive as "-1".
            EXPECT_EQ(std::vector<orlek_wstring>{orlek_wstring(std::to_string(tableId))},
                      e.GetMessageParams());
        }
    }
}

TEST_F(FilterFactoryTest, FiltersMadeBeforeAFailureStayInTheList)
{
    std::vector<Variant> arguments{Variant(orlek_wstring("c")), Variant(orlek_wstring("s")),
                                   Variant(orlek_wstring("t")), Variant(orlek_wstring("TABLE,,"))};
    // Declared outside the macro so that the list can be examined after the exception.
    OwnedFilters filters;
    EXPECT_THROW(
        DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(arguments, DSI_TABLES_METADATA, "\\", "\"",
                                                                false, true, filters.m_filters, m_connection),
        DSIException);
    // The type list is handled last and fails on its second comma, so three finished filters
    // remain, in argument order. They are neither deleted nor removed from the list, which means
    // that a caller has to free them on failure too.
    EXPECT_EQ("P:0 P:1 P:2", Describe(filters.m_filters));
}

}  // namespace
