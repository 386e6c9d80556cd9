// The multi-buffered result set over the local Divero service: prefetched pages in order, errors at their
// page, prompt close.
#include "AOCellText.h"
#include "AOServiceHarness.h"
#include "Divero/AOErrorMatchers.h"
#include "Divero/DataEngine/AOMultiBufferedResultSet.h"
#include "fakes/DSI/FakeDataSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace Orlek::Divero;
using DiveroTest::CellText;
using DiveroTest::FirstColumn;
using DiveroTest::Numbers;

namespace
{
// The result set works on the statement, client and context held here, which outlive it because
// each test keeps it in a local variable.
class AOMultiBufferedService : public DiveroTest::AOServiceHarness
{
protected:
    AOMultiBufferedService() : m_statement(nullptr) {}

    // The client and the result set are made here from the settings, so a test changes settings
    // and installs its script before this call. The query is executed before the result set
    // exists.
    std::unique_ptr<AOMultiBufferedResultSet> Open(const std::string& in_sql)
    {
        m_client = MakeClient();
        m_context.m_query = in_sql;
        m_client->ExecuteQuery(m_context, "AwsDataCatalog");
        return std::unique_ptr<AOMultiBufferedResultSet>(
            new AOMultiBufferedResultSet(m_statement, *m_client, m_context, m_settings, &m_log, false, true));
    }

    Orlek::DSI::Fake::FakeStatement m_statement;
    std::unique_ptr<AOClient> m_client;
    AOExecutionContext m_context;
};
}  // namespace

TEST_F(AOMultiBufferedService, DeliversEveryPageInOrder)
{
    std::unique_ptr<AOMultiBufferedResultSet> result = Open("SELECT n FROM numbers ORDER BY n");
    EXPECT_EQ(Numbers(3000), FirstColumn(*result));
    // With the header row there are 3001 rows, so at 1000 rows a page the last one needs a fourth
    // request.
    EXPECT_EQ(4u, Logged("GetQueryResults").size());
}

TEST_F(AOMultiBufferedService, WithoutSpareBuffersThePageBufferCirculatesAlone)
{
    m_settings.m_resultSetBuffers = 0;
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 20 ORDER BY n");
    // The header and 20 numbers make 21 rows, seven pages of 3, so the buffer has to be reused
    // many times.
    LocalDivero::Script script(m_basePath.substr(1), R"({"match": ")" + sql + R"(", "page_size": 3})");
    std::unique_ptr<AOMultiBufferedResultSet> result = Open(sql);
    EXPECT_EQ(Numbers(20), FirstColumn(*result));
}

TEST_F(AOMultiBufferedService, AResultInOnePageFetchesNothingMore)
{
    std::unique_ptr<AOMultiBufferedResultSet> result = Open("SELECT n FROM numbers WHERE n <= 5 ORDER BY n");
    EXPECT_EQ(Numbers(5), FirstColumn(*result));
    // Closed before counting, so that a request made up to the close is counted too.
    result->CloseCursor();
    EXPECT_EQ(1u, Logged("GetQueryResults").size());
}

TEST_F(AOMultiBufferedService, ACutThirdPageFailsOnlyWhenItIsReached)
{
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 20 ORDER BY n");
    LocalDivero::Script script(m_basePath.substr(1),
                               R"({"match": ")" + sql + R"(", "page_size": 4, "malformed_pages": [3]})");
    std::unique_ptr<AOMultiBufferedResultSet> result = Open(sql);
    // Filled by reference, so the values read before the error survive the throw.
    std::vector<std::string> seen;
    DiveroTest::ExpectError([&] { DiveroTest::ReadFirstColumn(*result, seen); }, "HY000",
                            "AODiveroClientError");
    // The header takes one row of the first page: page 1 gives 1 to 3, page 2 gives 4 to 7, and
    // page 3 is the cut one.
    EXPECT_EQ(Numbers(7), seen);
}

TEST_F(AOMultiBufferedService, ClosingWhileTheProducerWaitsReturnsPromptly)
{
    m_settings.m_rowsToFetchPerBlock = 10;
    std::unique_ptr<AOMultiBufferedResultSet> result = Open("SELECT n FROM numbers ORDER BY n");
    // Page 1 holds the header and 1 to 9, so the tenth move is the first to need page 2.
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_TRUE(result->Move(Orlek::DSI::DSI_DIR_NEXT, 0));
    }
    // Page 2 is current; the producer has filled the spare buffers and waits for an empty one.
    ASSERT_TRUE(WaitForLogged("GetQueryResults", 4));
    const auto start = std::chrono::steady_clock::now();
    result->CloseCursor();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::milliseconds(500));
    // The close must wake the waiting producer without letting it request a fifth page, though
    // most of the 3000 numbers are still unfetched.
    EXPECT_EQ(4u, Logged("GetQueryResults").size());
}

TEST_F(AOMultiBufferedService, ACancelBetweenFetchesFailsTheNextOne)
{
    std::unique_ptr<AOMultiBufferedResultSet> result = Open("SELECT n FROM numbers ORDER BY n");
    ASSERT_TRUE(result->Move(Orlek::DSI::DSI_DIR_NEXT, 0));
    // Only one row has been read, so the next move must fail even though rows already fetched are
    // left.
    m_client->CancelQuery(m_context);
    DiveroTest::ExpectError([&] { result->Move(Orlek::DSI::DSI_DIR_NEXT, 0); }, "HY008", "AOQueryCancel");
}
