// What the Divero driver's logs hold of a query through a driver manager.
#include "integration/Service/ServiceTestSupport.h"

#include <string>

using namespace InterfaceTest;

namespace
{

class QueryLogServiceTest : public ServiceTest
{
};

// The Divero driver turns the query logging of the data store interface off; the logs are at TRACE here,
// the most they ever hold.
TEST_F(QueryLogServiceTest, APrepareLogsNoQueryTextAtAnyLevel)
{
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(m_stmt, Text("SELECT n FROM numbers WHERE n = 7"), SQL_NTS))
        << Record().m_message;
    const std::string logs = AllLogs();
    EXPECT_NE(std::string::npos, logs.find("SQLPrepare")) << "the logs are written";
    EXPECT_EQ(std::string::npos, logs.find("Preparing query")) << logs;
}

}  // namespace
