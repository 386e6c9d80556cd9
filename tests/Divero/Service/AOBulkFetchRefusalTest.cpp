// The Divero result sets refuse the column-at-a-time fetch, so the ODBC layer converts their values one by
// one.
#include "AODataSourceHarness.h"

#include "DSI/IColumn.h"
#include "DSI/IResult.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace
{

class AOBulkFetchRefusal : public DiveroTest::AODataSourceHarness
{
};

struct Transport
{
    const char* name;
    const char* streaming;
    const char* multipleBuffering;
};

}  // namespace

// Every transport's result is asked for every column of the sample table,
// before its rows and between them, and keeps its rows.
TEST_F(AOBulkFetchRefusal, EveryTransportsResultRefusesAndKeepsItsRows)
{
    const Transport transports[] = {
        {"streamed", "1", "1"}, {"prefetched pages", "0", "1"}, {"pages", "0", "0"}};
    for (const Transport& transport : transports)
    {
        SCOPED_TRACE(transport.name);
        Set("UseResultsetStreaming", transport.streaming);
        Set("UseMultipleBuffering", transport.multipleBuffering);
        Reconnect();
        Prepare("SELECT * FROM sample ORDER BY id");
        Orlek::DSI::IResult& result = Execute();
        std::set<std::uint32_t> columns;
        for (std::uint32_t c = 0; c < result.GetSelectColumns()->GetColumnCount(); ++c)
        {
            columns.insert(c);
        }
        ASSERT_EQ(17u, columns.size());
        EXPECT_FALSE(result.IsBulkFetchSupported(columns));
        ASSERT_TRUE(result.Move(Orlek::DSI::DSI_DIR_NEXT, 0));
        std::set<std::uint32_t> first = {0};
        EXPECT_FALSE(result.IsBulkFetchSupported(first));
        const std::vector<std::vector<std::string>> rows = DiveroTest::ReadRows(result);
        ASSERT_EQ(2u, rows.size()) << "the rows after the first";
        EXPECT_EQ("2", rows[0][0]);
        EXPECT_EQ("3", rows[1][0]);
    }
}
