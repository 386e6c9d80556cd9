// Metadata sources and the filtered catalog result.

#include "CatalogTestDoubles.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIEmptyMetadataSource.h"
#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIOutputMetadataColumn.h"
#include "DSI/Client/DSIOutputMetadataColumnFactory.h"
#include "DSI/Client/DSITableTypeOnlyMetadataSource.h"
#include "DSI/Client/FilteredMetadataResult.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

using namespace Orlek::DSI;
using namespace Orlek::DSI::CatalogTest;
using Orlek::Support::orlek_wstring;

namespace
{

// Cells as text, in the order of the output columns. A tables row has five, with "<NULL>" where
// the source has no value.
typedef std::vector<std::vector<std::string>> Rows;

// Sets catalog and table name alone, so schema, type and remarks of such a row read as "<NULL>".
FakeRow Row(const char* in_catalog, const char* in_table)
{
    FakeRow row;
    row[DSI_TAG_TABLE_CAT] = FakeValue::Text(in_catalog);
    row[DSI_TAG_TABLE_NAME] = FakeValue::Text(in_table);
    return row;
}

template <typename T>
void DeleteAll(std::vector<T*>& io_items)
{
    for (T* item : io_items)
    {
        delete item;
    }
    // Clearing the list after the deletions leaves no dangling pointers behind for a second call.
    io_items.clear();
}

// Takes the common base class, so it serves DSIException and BadColumnException alike. Leaving out
// in_params is itself a check: the exception must then carry no parameters.
void ExpectKey(const Orlek::Support::ErrorException& in_exception, const char* in_key,
               const std::vector<orlek_wstring>& in_params = {})
{
    EXPECT_EQ(orlek_wstring(in_key), in_exception.GetMessageKeyOrText());
    EXPECT_EQ(in_params, in_exception.GetMessageParams());
}

// A source with one custom column (tag 500) holding "custom".
class CustomColumnSource : public FakeMetadataSource
{
public:
    CustomColumnSource(const std::vector<FakeRow>& in_rows, FakeSourceLog* io_log, IConnection& in_connection)
        : FakeMetadataSource(DSIMetadataRestrictions(), in_rows, io_log), m_connection(in_connection)
    {
    }

    // The type and the column metadata go into the new column, and the column goes to the caller's
    // list; the source keeps none of these pointers. The tag 500 is what GetCustomMetadata is
    // later called with.
    void GetCustomColumns(std::vector<DSICustomMetadataColumn*>& io_columns) override
    {
        Orlek::Support::SqlTypeMetadata* type =
            m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(-9);
        DSIColumnMetadata* metadata = new DSIColumnMetadata();
        metadata->m_name = "CUSTOM";
        io_columns.push_back(new DSICustomMetadataColumn(type, metadata, 500));
    }

    bool GetCustomMetadata(std::uint16_t in_tag, Orlek::Support::SqlData* io_data, std::int64_t in_offset,
                           std::int64_t in_maxSize) override
    {
        // Recorded so that the test can see which tag the result asked for and how often.
        m_customTags.push_back(in_tag);
        // Offset and size limit are passed through, so a caller may also fetch the text in pieces.
        return DSITypeUtilities::OutputWVarCharStringData(orlek_wstring("custom"), io_data, in_offset,
                                                          in_maxSize);
    }

    std::vector<std::uint16_t> m_customTags;

private:
    IConnection& m_connection;
};

// A source that applies the first filter itself.
class FilterTakingSource : public FakeMetadataSource
{
public:
    using FakeMetadataSource::FakeMetadataSource;

    void PassdownFilters(std::vector<DSIMetadataFilter*>& io_filters) override
    {
        // The base comes first so that its log counts the complete list, before one filter is
        // taken out.
        FakeMetadataSource::PassdownFilters(io_filters);
        // Needs at least one filter in the list, since front() on an empty vector is undefined.
        m_taken.reset(io_filters.front());
        // The entry must go once the source owns the filter; otherwise the result would apply it
        // again and delete it a second time.
        io_filters.erase(io_filters.begin());
    }

    std::unique_ptr<DSIMetadataFilter> m_taken;
};

class FilteredResultTest : public ::testing::Test
{
protected:
    // Builds the five columns of the tables layout. They belong to the caller until a result takes
    // them over.
    std::vector<DSIOutputMetadataColumn*> TableColumns()
    {
        std::vector<DSIOutputMetadataColumn*> columns;
        DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
            &m_handles.m_statement, DSI_TABLES_METADATA, false, true, columns,
            m_handles.m_engine->GetCatalogFunctionHelper(), nullptr);
        return columns;
    }

    // Filters on the catalog and the table name.
    std::vector<DSIMetadataFilter*> Filters(const char* in_catalog, const char* in_table)
    {
        IMetadataFilterFactory* factory = m_handles.m_connection.GetMetadataFilterFactory();
        // The catalog filter comes first and the tests rely on that: a row with the wrong catalog
        // is dropped before its table name is read.
        return {factory->CreateOrdinaryFilter(in_catalog, "\\", "\"", DSI_TABLES_METADATA, DSI_TAG_TABLE_CAT,
                                              true),
                factory->CreateOrdinaryFilter(in_table, "\\", "\"", DSI_TABLES_METADATA, DSI_TAG_TABLE_NAME,
                                              true)};
    }

    // The filters are taken by value because the result's constructor empties the vector it is
    // given.
    std::unique_ptr<FilteredMetadataResult> Make(DSIMetadataSource* in_source,
                                                 std::vector<DSIMetadataFilter*> in_filters,
                                                 bool in_filterRows)
    {
        std::vector<DSIOutputMetadataColumn*> columns = TableColumns();
        std::unique_ptr<FilteredMetadataResult> result(
            new FilteredMetadataResult(in_source, columns, in_filters, &m_log, in_filterRows));
        // Empty vectors show that the result took over the pointers. If any were left here, it
        // would be unclear who deletes them.
        EXPECT_TRUE(columns.empty());
        EXPECT_TRUE(in_filters.empty());
        return result;
    }

    CatalogHandles m_handles;
    RecordingLogger m_log;
    // A fixture member, so it outlives the results made in a test and can report that a source was
    // destroyed.
    FakeSourceLog m_sourceLog;
    // For "sales" and "orders" the first and last rows match. The second fails on the table and
    // the third on the catalog.
    const std::vector<FakeRow> m_rows{Row("sales", "orders"), Row("sales", "items"), Row("hr", "orders"),
                                      Row("sales", "orders")};
};

TEST_F(FilteredResultTest, EmptySourceGivesTheColumnsAndNoRows)
{
    std::unique_ptr<FilteredMetadataResult> result = Make(new DSIEmptyMetadataSource({}), {}, true);
    EXPECT_EQ(5, result->GetSelectColumns()->GetColumnCount());
    EXPECT_FALSE(result->Move(DSI_DIR_NEXT, 0));
    std::uint64_t count = 0;
    EXPECT_FALSE(result->GetRowCount(count));
    // A source that does not know its count answers false and leaves -1, the largest unsigned
    // value, in the output.
    EXPECT_EQ(static_cast<std::uint64_t>(-1), count);
    EXPECT_EQ(RESULT_SET, result->GetResultType());
}

TEST_F(FilteredResultTest, RowsFailingAFilterAreSkippedAtTheFirstFailingFilter)
{
    std::unique_ptr<FilteredMetadataResult> result =
        Make(new FakeMetadataSource({}, m_rows, &m_sourceLog), Filters("sales", "orders"), true);
    // The source is offered the filters once, while the result is being constructed and before any
    // row is read.
    EXPECT_EQ(1, m_sourceLog.m_passdownCalls);
    EXPECT_EQ(2u, m_sourceLog.m_filtersSeen);
    EXPECT_EQ((Rows{{"sales", "<NULL>", "orders", "<NULL>", "<NULL>"},
                    {"sales", "<NULL>", "orders", "<NULL>", "<NULL>"}}),
              ReadAll(*result));
    // Beyond the two reads of each returned row: four catalogs were tested,
    // and the table of the "hr" row was never asked for.
    EXPECT_EQ(4, m_sourceLog.m_reads[DSI_TAG_TABLE_CAT] - 2);
    // The raw counters are 6 and 5. Rows one, two and four reached the table filter, and the two
    // rows that passed were each read once more for output.
    EXPECT_EQ(3, m_sourceLog.m_reads[DSI_TAG_TABLE_NAME] - 2);
}

TEST_F(FilteredResultTest, WithoutRowFilteringEveryRowIsReturned)
{
    std::unique_ptr<FilteredMetadataResult> result =
        Make(new FakeMetadataSource({}, m_rows, &m_sourceLog), Filters("sales", "orders"), false);
    // With filtering off the source is not offered the filters either, although the result still
    // takes them over and owns them.
    EXPECT_EQ(0, m_sourceLog.m_passdownCalls);
    EXPECT_EQ(4u, ReadAll(*result).size());
}

TEST_F(FilteredResultTest, RowCountIsWithheldWhileFiltering)
{
    // The last constructor argument makes the source report 4 rows. That number would be wrong for
    // the application as soon as a filter can drop rows.
    std::unique_ptr<FilteredMetadataResult> filtered =
        Make(new FakeMetadataSource({}, m_rows, &m_sourceLog, 4), Filters("sales", nullptr), true);
    std::uint64_t count = 99;
    EXPECT_FALSE(filtered->GetRowCount(count));
    // The starting value 99 shows that the output is left untouched and that the source's 4 does
    // not leak out.
    EXPECT_EQ(99u, count);
    EXPECT_FALSE(filtered->HasRowCount());

    FakeSourceLog otherLog;
    // Row filtering is still switched on here, but the list is empty. It is the presence of
    // filters that withholds the count, not the flag.
    std::unique_ptr<FilteredMetadataResult> unfiltered =
        Make(new FakeMetadataSource({}, m_rows, &otherLog, 4), {}, true);
    EXPECT_TRUE(unfiltered->GetRowCount(count));
    EXPECT_EQ(4u, count);
    EXPECT_TRUE(unfiltered->HasRowCount());
}

TEST_F(FilteredResultTest, SourceMayApplyFiltersItself)
{
    // The raw pointer is kept to look at m_taken later. The result owns the source, so the pointer
    // is good as long as the result lives.
    FilterTakingSource* source = new FilterTakingSource(DSIMetadataRestrictions(), m_rows, &m_sourceLog);
    std::unique_ptr<FilteredMetadataResult> result = Make(source, Filters("sales", "orders"), true);
    ASSERT_NE(nullptr, source->m_taken);
    EXPECT_EQ(DSI_TAG_TABLE_CAT, source->m_taken->GetTag());
    // Only the table filter remains with the result: the "hr" row passes.
    EXPECT_EQ(3u, ReadAll(*result).size());
}

TEST_F(FilteredResultTest, DerivedNullColumnIsNotAskedOfTheSource)
{
    std::vector<DSIOutputMetadataColumn*> columns;
    // Make() would build the tables layout, so this test fills the catalog-only columns itself.
    DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
        &m_handles.m_statement, DSI_CATALOGONLY_METADATA, false, true, columns,
        m_handles.m_engine->GetCatalogFunctionHelper(), nullptr);
    std::vector<DSIMetadataFilter*> filters;
    FilteredMetadataResult result(new FakeMetadataSource({}, m_rows, &m_sourceLog), columns, filters, &m_log,
                                  true);
    // Comparing the first row is enough, as the source does not remove repeated catalogs and the
    // first row already has a table name that must not show.
    EXPECT_EQ((Rows{{"sales", "<NULL>", "<NULL>", "<NULL>", "<NULL>"}}), Rows{ReadAll(result).front()});
    // The source rows do hold table names. Zero reads prove that the NULL comes from the column's
    // own derivation and not from the data.
    EXPECT_EQ(0, m_sourceLog.m_reads[DSI_TAG_TABLE_NAME]);
    try
    {
        // The null data pointer is harmless because the id is rejected before any data is written.
        result.GetDerivedMetadata(DSI_NOT_DERIVED, nullptr, 0, RETRIEVE_ALL_DATA);
        FAIL() << "expected InvalidDerivedColumnID";
    }
    catch (const DSIException& e)
    {
        ExpectKey(e, "InvalidDerivedColumnID");
    }
}

TEST_F(FilteredResultTest, CustomColumnsFollowTheOutputColumns)
{
    CustomColumnSource* source = new CustomColumnSource(m_rows, &m_sourceLog, m_handles.m_connection);
    std::unique_ptr<FilteredMetadataResult> result = Make(source, {}, true);
    ASSERT_EQ(6, result->GetSelectColumns()->GetColumnCount());
    // Data can be fetched once the cursor is on a row, so the first Move comes before
    // RetrieveData.
    ASSERT_TRUE(result->Move(DSI_DIR_NEXT, 0));

    // Output columns take the indexes 0 to 4, so the first custom column is 5.
    Orlek::Support::SqlTypeMetadata* type = result->GetSelectColumns()->GetColumn(5)->GetMetadata();
    Orlek::Support::SqlDataFactory dataFactory;
    // The cell is created from the column's own type, so it fits what the source writes into it.
    std::unique_ptr<Orlek::Support::SqlData> cell(dataFactory.CreateNewSqlData(type));
    result->RetrieveData(5, cell.get(), 0, RETRIEVE_ALL_DATA);
    EXPECT_EQ("custom", Utf8(orlek_wstring(*cell)));
    EXPECT_EQ(std::vector<std::uint16_t>{500}, source->m_customTags);
    try
    {
        // Index 6 is one past the last column, and the message reports the index as it was passed.
        result->RetrieveData(6, cell.get(), 0, RETRIEVE_ALL_DATA);
        FAIL() << "expected InvalidColumnNum";
    }
    catch (const BadColumnException& e)
    {
        ExpectKey(e, "InvalidColumnNum", {"6"});
    }
}

TEST_F(FilteredResultTest, UnsupportedOperationsFailAndLeaveTheResult)
{
    std::unique_ptr<FilteredMetadataResult> result = Make(new DSIEmptyMetadataSource({}), {}, true);
    struct Case
    {
        std::function<void()> m_call;
        const char* m_key;
        std::vector<orlek_wstring> m_params;
    };
    std::set<std::uint32_t> columns;
    // The calls are wrapped in lambdas so that one loop can check them all. They capture the
    // result by reference and must run while it exists. The "1" is the number of the refused
    // cursor type.
    const Case cases[] = {
        {[&]() { result->SetCursorType(DSI_STATIC); }, "CursorTypeNotSupported", {"1"}},
        {[&]() { result->MarkCell(0); }, "CellmarkingNotSupported", {}},
        {[&]() { result->BulkFetch(1, {}); }, "FuncNotSupported", {}},
    };
    for (const Case& c : cases)
    {
        try
        {
            c.m_call();
            ADD_FAILURE() << "expected " << c.m_key;
        }
        catch (const DSIException& e)
        {
            ExpectKey(e, c.m_key, c.m_params);
        }
    }
    // A forward-only cursor is the type that is accepted, and setting a rowset size is harmless
    // even though bulk fetching is refused.
    result->SetCursorType(DSI_FORWARD_ONLY);
    result->SetFetchRowsetSize(10);
    EXPECT_FALSE(result->IsBulkFetchSupported(columns));
    EXPECT_EQ(5, result->GetSelectColumns()->GetColumnCount());
}

TEST_F(FilteredResultTest, DataNeededFlagsGrowOnDemand)
{
    std::unique_ptr<FilteredMetadataResult> result = Make(new DSIEmptyMetadataSource({}), {}, true);
    EXPECT_FALSE(result->GetDataNeeded(3));
    // Setting column 3 makes room for the columns before it as well, but they stay false, as the
    // check of column 2 shows.
    result->SetDataNeeded(3, true);
    EXPECT_TRUE(result->GetDataNeeded(3));
    EXPECT_FALSE(result->GetDataNeeded(2));
    // A column that was not set reads as false, even an index far beyond the five columns; asking
    // is not an error.
    EXPECT_FALSE(result->GetDataNeeded(40));
}

TEST_F(FilteredResultTest, MissingSourceTakesNothing)
{
    std::vector<DSIOutputMetadataColumn*> columns = TableColumns();
    std::vector<DSIMetadataFilter*> filters = Filters("a", "b");
    try
    {
        // The destructor of an object whose constructor throws does not run. The null source
        // therefore has to be detected before the lists are taken over, or their contents would be
        // lost.
        FilteredMetadataResult result(nullptr, columns, filters, &m_log, true);
        ADD_FAILURE() << "expected MetadataSourceNotFound";
    }
    catch (const DSIException& e)
    {
        ExpectKey(e, "MetadataSourceNotFound");
    }
    EXPECT_EQ(5u, columns.size());
    EXPECT_EQ(2u, filters.size());
    // Both lists are still full and still belong to the test, so it has to delete them.
    DeleteAll(columns);
    DeleteAll(filters);
}

TEST_F(FilteredResultTest, ResultOwnsAndDeletesItsSource)
{
    {
        // The inner block ends the result's life, so the deletion can be checked from outside it.
        std::unique_ptr<FilteredMetadataResult> result =
            Make(new FakeMetadataSource({}, m_rows, &m_sourceLog), Filters("x", "y"), true);
        EXPECT_FALSE(m_sourceLog.m_isDestroyed);
    }
    EXPECT_TRUE(m_sourceLog.m_isDestroyed);
}

TEST_F(FilteredResultTest, TableTypeSourceWalksItsTypes)
{
    DSITableTypeOnlyMetadataSource source({}, {"TABLE", "VIEW"});
    Orlek::Support::SqlTypeMetadataFactory typeFactory;
    std::unique_ptr<Orlek::Support::SqlTypeMetadata> type(typeFactory.CreateNewSqlTypeMetadata(-9));
    Orlek::Support::SqlDataFactory dataFactory;
    std::unique_ptr<Orlek::Support::SqlData> cell(dataFactory.CreateNewSqlData(type.get()));

    // The second pass proves that CloseCursor puts the source back in front of its first type.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<std::string> types;
        while (source.Move(DSI_DIR_NEXT, 0))
        {
            source.GetMetadata(DSI_TAG_TABLE_TYPE, cell.get(), 0, RETRIEVE_ALL_DATA);
            types.push_back(Utf8(orlek_wstring(*cell)));
        }
        EXPECT_EQ((std::vector<std::string>{"TABLE", "VIEW"}), types) << "pass " << pass;
        // Moving again after the end stays at the end and does not start over.
        EXPECT_FALSE(source.Move(DSI_DIR_NEXT, 0));
        source.CloseCursor();
    }

    // The source is placed on a row first, so the failure below is due to the column and not to a
    // missing row.
    ASSERT_TRUE(source.Move(DSI_DIR_NEXT, 0));
    try
    {
        source.GetMetadata(DSI_TAG_TABLE_NAME, cell.get(), 0, RETRIEVE_ALL_DATA);
        FAIL() << "expected InvalidColumnNum";
    }
    catch (const BadColumnException& e)
    {
        ExpectKey(e, "InvalidColumnNum", {"2"});
    }
    try
    {
        // The source can go forward only. The parameter "3" is the number of the refused
        // direction.
        source.Move(DSI_DIR_PRIOR, 0);
        FAIL() << "expected ResultSetTraverseDirNotSupported";
    }
    catch (const DSIException& e)
    {
        ExpectKey(e, "ResultSetTraverseDirNotSupported", {"3"});
    }

    DSITableTypeOnlyMetadataSource none({}, {});
    EXPECT_FALSE(none.Move(DSI_DIR_NEXT, 0));
}

}  // namespace

namespace
{

// Sources mark NULL values only; a value after a NULL row is still judged by
// its own bytes, and the NULL row is judged as NULL.
TEST_F(FilteredResultTest, SmallIntegerFilterJudgesEachRowByItsOwnValue)
{
    std::vector<FakeRow> rows(4);
    rows[0][DSI_TAG_DATA_TYPE] = FakeValue::SmallInt(4);
    rows[1][DSI_TAG_DATA_TYPE] = FakeValue::Null();
    rows[2][DSI_TAG_DATA_TYPE] = FakeValue::SmallInt(4);
    rows[3][DSI_TAG_DATA_TYPE] = FakeValue::SmallInt(5);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        // Each row is named after its index, so the names that come back tell which rows passed.
        rows[i][DSI_TAG_TYPE_NAME] = FakeValue::Text(std::to_string(i).c_str());
    }
    std::vector<DSIOutputMetadataColumn*> columns;
    DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
        &m_handles.m_statement, DSI_TYPE_INFO_METADATA, false, true, columns,
        m_handles.m_engine->GetCatalogFunctionHelper(), nullptr);
    std::vector<DSIMetadataFilter*> filters{
        m_handles.m_connection.GetMetadataFilterFactory()->CreateSmallIntFilter(DSI_TYPE_INFO_METADATA,
                                                                                DSI_TAG_DATA_TYPE, 4)};
    FilteredMetadataResult result(new FakeMetadataSource({}, rows, &m_sourceLog), columns, filters, &m_log,
                                  true);
    std::vector<std::string> names;
    for (const std::vector<std::string>& row : ReadAll(result))
    {
        // Columns 0 and 1 are TYPE_NAME and DATA_TYPE, joined to entries such as "0:4".
        names.push_back(row.at(0) + ":" + row.at(1));
    }
    // Row 1 is NULL and does not equal 4. Row 2 passes although it follows the NULL, so no NULL
    // mark may be carried over from the row before. Row 3 holds 5 and fails.
    EXPECT_EQ((std::vector<std::string>{"0:4", "2:4"}), names);
}

}  // namespace
