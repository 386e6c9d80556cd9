// The connection's bulk converter factory: one per connection, its cell list counted against the single-value
// list, the table filled row unit by row unit, and the default C type resolved.
#include "BulkTestSupport.h"

#include "Bulk/SqlToCBulkBuilders.h"
#include "Support/SupportExceptions.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <map>
#include <set>
#include <utility>

using namespace BulkTest;
using Orlek::DSI::InitializeSqlToCBulkBuilderTable;
using Orlek::DSI::SqlToCBulkBuilderTable;

namespace
{

// Checks the factory that picks a bulk converter for a pair of SQL and C types, and the two
// sources it must agree with. The cell lists are read in by including their .def files under local
// macros, which yields plain data to count and compare. The builder table is then held against
// that list in both directions. The remaining tests go through the connection's factory: its
// lifetime, new converters per call, default C types and pairs that have no cell.
struct BulkCell
{
    std::string row;
    std::string capture;
    std::string nullTarget;
    int sqlType;
    int cType;
};

std::vector<BulkCell> BulkCells()
{
    std::vector<BulkCell> cells;
// The list is included inside the function, so its entries turn into push_back calls here. The #
// operator keeps the first three arguments as the text written in the list, while the type codes
// stay values that can index the table.
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    cells.push_back(BulkCell{#row, #capture, #nullTarget, sqlType, cType});
#include "Bulk/SqlToCBulkCells.def"
    return cells;
}

std::set<std::pair<int, int>> SingleValueCells()
{
    std::set<std::pair<int, int>> cells;
// The family is dropped: only the type pair counts when the two lists are compared.
#define SQLTOC_CELL(family, sqlType, cType) cells.insert(std::make_pair(sqlType, cType));
#include "Conversion/SqlToC/SqlToCCells.def"
    return cells;
}

bool IsListed(const std::vector<BulkCell>& in_cells, int in_sqlType, int in_cType)
{
    for (const BulkCell& cell : in_cells)
    {
        if (cell.sqlType == in_sqlType && cell.cType == in_cType)
        {
            return true;
        }
    }
    return false;
}

// A column of the type no ODBC code names: a data source's own.
class CustomTypeMetadata : public SqlTypeMetadata
{
public:
    explicit CustomTypeMetadata(SqlTypeMetadataFactory* in_factory) : SqlTypeMetadata(in_factory)
    {
        // Set directly, since the base class is given no ODBC code from which this type could
        // follow.
        m_tdwType = TDW_SQL_CUSTOM;
    }
};

class BulkConverterFactoryTest : public ConnectionFixture
{
};

}  // namespace

TEST_F(BulkConverterFactoryTest, ConnectionKeepsOneFactoryThroughReset)
{
    ISqlToCBulkConverterFactory* first = m_connection.GetSqlToCBulkConverterFactory();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, m_connection.GetSqlToCBulkConverterFactory());
    // The factory pointer must outlive a reset. The call count checked next proves that the reset
    // really took place, so the last comparison means something.
    m_connection.Reset();
    EXPECT_EQ(1, m_connection.GetResetCalls());
    EXPECT_EQ(first, m_connection.GetSqlToCBulkConverterFactory());
}

TEST_F(BulkConverterFactoryTest, EachCreateMakesANewConverterAndPostsNothing)
{
    Binding binding(SQL_GUID, SQL_C_GUID, 16);
    AutoPtr<ISqlToCBulkConverter> first = Factory().Create(binding.Source(), binding.Target(), m_warnings);
    AutoPtr<ISqlToCBulkConverter> second = Factory().Create(binding.Source(), binding.Target(), m_warnings);
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    // Both holders are still alive here, so two different addresses do mean two objects and not
    // reused memory.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_TRUE(m_warnings.m_errors.empty());
    EXPECT_TRUE(m_warnings.m_warnings.empty());
}

TEST_F(BulkConverterFactoryTest, CellListIsTheSingleValueListLessThreeLongCells)
{
    const std::vector<BulkCell> cells = BulkCells();
    std::set<std::pair<int, int>> expected = SingleValueCells();
    for (int sqlType : {TDW_SQL_CHAR, TDW_SQL_NUMERIC, TDW_SQL_DECIMAL})
    {
        // erase returns 1 only if the pair was present, so this also proves that the single-value
        // list has the three cells the bulk list leaves out.
        EXPECT_EQ(1u, expected.erase(std::make_pair(sqlType, static_cast<int>(TDW_C_LONG)))) << sqlType;
    }
    std::set<std::pair<int, int>> listed;
    std::map<std::string, int> captures;
    for (const BulkCell& cell : cells)
    {
        // insert reports false for a pair seen before, which catches a cell listed twice;
        // comparing the sets alone would hide it.
        EXPECT_TRUE(listed.insert(std::make_pair(cell.sqlType, cell.cType)).second)
            << cell.sqlType << "/" << cell.cType;
        ++captures[cell.capture];
        EXPECT_EQ("LengthQuery", cell.nullTarget);
    }
    EXPECT_EQ(expected, listed);

    int filled = 0;
    int empty = 0;
    for (int sqlType = TDW_SQL_CHAR; sqlType <= TDW_SQL_CUSTOM; ++sqlType)
    {
        for (int cType = TDW_C_CHAR; cType <= TDW_C_CUSTOM; ++cType)
        {
            (listed.count(std::make_pair(sqlType, cType)) ? filled : empty) += 1;
        }
    }
    // 884 + 712 = 1596 pairs lie in the scanned ranges. The filled count covers distinct pairs and
    // cells.size() covers entries, so both being 884 rules out duplicates and types beyond the
    // ranges.
    EXPECT_EQ(884, filled);
    EXPECT_EQ(712, empty);
    EXPECT_EQ(884u, cells.size());
    // 12 + 872 = 884, which leaves no cell with a third kind of capture. Adding cells to the list
    // means updating these totals as well.
    EXPECT_EQ(12, captures["IdentChar"]);
    EXPECT_EQ(872, captures["Default"]);

    EXPECT_FALSE(IsListed(cells, TDW_SQL_CHAR, TDW_C_LONG));
    EXPECT_TRUE(IsListed(cells, TDW_SQL_LONGVARCHAR, TDW_C_LONG));
    EXPECT_FALSE(IsListed(cells, TDW_SQL_INTERVAL_MINUTE, TDW_C_TINYINT));
    EXPECT_TRUE(IsListed(cells, TDW_SQL_INTERVAL_MINUTE, TDW_C_STINYINT));
    EXPECT_TRUE(IsListed(cells, TDW_SQL_INTERVAL_MINUTE, TDW_C_UTINYINT));
    for (int cType : {TDW_C_DEFAULT, TDW_C_XML, TDW_C_CUSTOM})
    {
        for (int sqlType = TDW_SQL_CHAR; sqlType <= TDW_SQL_CUSTOM; ++sqlType)
        {
            EXPECT_FALSE(IsListed(cells, sqlType, cType)) << sqlType << "/" << cType;
        }
    }
}

// A row unit registers all of its cells or none; the GUID row is registered.
TEST_F(BulkConverterFactoryTest, TableHoldsWholeRegisteredRowsOfTheList)
{
    // The empty initializer sets the entries to null, so a non-null one afterwards was put there
    // by a row unit.
    SqlToCBulkBuilderTable table = {};
    InitializeSqlToCBulkBuilderTable(table);
    const std::vector<BulkCell> cells = BulkCells();
    std::map<std::string, std::pair<int, int>> filledPerRow;
    for (const BulkCell& cell : cells)
    {
        // The first use of a row name creates its pair as 0, 0. The first number counts cells
        // filled in the table, the second the cells listed.
        std::pair<int, int>& counts = filledPerRow[cell.row];
        ++counts.second;
        counts.first += nullptr != table[cell.sqlType][cell.cType] ? 1 : 0;
    }
    for (const auto& row : filledPerRow)
    {
        EXPECT_TRUE(0 == row.second.first || row.second.second == row.second.first) << row.first;
    }
    // A row with nothing registered passes the loop above, so this line makes sure that at least
    // the GUID row is really there.
    EXPECT_EQ(std::make_pair(4, 4), filledPerRow["Guid"]);

    // The reverse check: a builder for a pair outside the list would go unseen above. It scans the
    // whole table from index 0, not just the range of named types.
    for (int sqlType = 0; sqlType < TDW_TYPE_COUNT; ++sqlType)
    {
        for (int cType = 0; cType < TDW_TYPE_COUNT; ++cType)
        {
            if (nullptr != table[sqlType][cType])
            {
                EXPECT_TRUE(IsListed(cells, sqlType, cType)) << sqlType << "/" << cType;
            }
        }
    }
}

TEST_F(BulkConverterFactoryTest, DefaultCTypeIsResolvedFromTheSqlType)
{
    Binding guid(SQL_GUID, SQL_C_DEFAULT, 0);
    EXPECT_FALSE(guid.CreateBulk(Factory()).IsNull());

    // A data source's own type defaults to C BINARY, which has no cell.
    SqlTypeMetadataFactory metadataFactory;
    CustomTypeMetadata custom(&metadataFactory);
    // The target comes from the GUID binding and still asks for the default C type, so the custom
    // source decides what it becomes. No cell means an empty holder, not an exception.
    EXPECT_TRUE(Factory().Create(custom, guid.Target(), m_warnings).IsNull());

    // SQL type 0 gives no type to derive a default from, so here the factory throws instead of
    // returning an empty holder.
    Binding noType(0, SQL_C_DEFAULT, 0);
    ASSERT_EQ(TDW_SQL_NOTYPE, noType.Source().GetTDWType());
    try
    {
        noType.CreateBulk(Factory());
        // Reached only if the call above did not throw; an exception of another type would leave
        // the test through the catch.
        ADD_FAILURE() << "no exception";
    }
    catch (const InvalidArgumentException& e)
    {
        // An assertion that stops the test, because calling front() on an empty list is undefined.
        ASSERT_FALSE(e.GetMessageParams().empty());
        EXPECT_EQ("in_srcTDWType", e.GetMessageParams().front().GetAsAnsiString(ENC_UTF8));
    }
}

TEST_F(BulkConverterFactoryTest, PairsWithoutACellGiveAnEmptyHolder)
{
    struct Case
    {
        std::int16_t sqlType;
        std::int16_t cType;
    };
    const Case cases[] = {
        {SQL_GUID, SQL_C_SLONG},
        {SQL_GUID, SQL_C_TYPE_DATE},
        {SQL_BINARY, SQL_C_SLONG},
        {SQL_TYPE_DATE, SQL_C_TYPE_TIME},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sqlType) + " to " + std::to_string(c.cType));
        // Callers must test the holder with IsNull() before use, since an unsupported pair is
        // reported in no other way here.
        Binding binding(c.sqlType, c.cType, 32);
        EXPECT_TRUE(binding.CreateBulk(Factory()).IsNull());
    }
}
