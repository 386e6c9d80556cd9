// The query text in the log of a prepare: by the log level and the data source's query-logging property.
#include "ExportTestSupport.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "fakes/DSI/FakeDataSource.h"

#include <cstdint>
#include <string>

using namespace OdbcTest;
using Orlek::DSI::Fake::FakeDataSourceConfig;

namespace
{

struct QueryLogCase
{
    // Also the start of the test's name, so it may hold only letters, digits and underscores.
    const char* m_level;
    // DSI driver property 40; 4 is the default of the data store interface.
    std::uint32_t m_queryLogging;
    bool m_isLogged;
};

class QueryLogTest : public ExportTest, public ::testing::WithParamInterface<QueryLogCase>
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override
    {
        // The base goes first and the property is appended, so what the base configured stays. The
        // level reaches the driver as a setting, the property through the data source.
        ExportTest::Configure(io_config);
        UseSettings({{"LogLevel", GetParam().m_level}});
        io_config.m_driverProperties.emplace_back(Orlek::DSI::DSI_DRIVER_QUERY_LOGGING,
                                                  GetParam().m_queryLogging);
    }
};

TEST_P(QueryLogTest, APrepareLogsItsTextFromInfoOnWhenTheDataSourceAsks)
{
    ASSERT_EQ(
        SQL_SUCCESS,
        SQLPrepare(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT logged_marker")), SQL_NTS));
    // Read once, as it serves both the search and the output of a failure.
    const std::string log = DriverLog();
    EXPECT_EQ(GetParam().m_isLogged, std::string::npos != log.find("Preparing query: SELECT logged_marker"))
        << log;
}

// The first two rows differ in the level only, which puts the threshold between WARNING and INFO.
// The last one shows that a property of 0 keeps the text out even at TRACE.
const QueryLogCase QUERY_LOG_CASES[] = {
    {"WARNING", 4, false},
    {"INFO", 4, true},
    {"DEBUG", 4, true},
    {"TRACE", 0, false},
};

// Names look like INFO_QueryLogging4. They have to be unique, so a second row with the same level
// and property needs another name.
INSTANTIATE_TEST_SUITE_P(Levels, QueryLogTest, ::testing::ValuesIn(QUERY_LOG_CASES),
                         [](const ::testing::TestParamInfo<QueryLogCase>& in_info)
                         {
                             return std::string(in_info.param.m_level) + "_QueryLogging" +
                                    std::to_string(in_info.param.m_queryLogging);
                         });

}  // namespace
