// Connection-string keys that script the fake data source from inside a driver manager.
#include "fakes/DSI/FakeConnectionScript.h"

#include "DSI/DSIException.h"
#include "DSI/DSIPropertyUtilities.h"
#include "Support/MessageKey.h"
#include "fakes/DSI/FakeDataSource.h"
#include "fakes/DSI/FakeExecutionLatch.h"
#include "fakes/DSI/FakeLatchWait.h"

#include <stdexcept>

#include <sstream>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

namespace
{

// Whether the connection string holds the key, and its text.
bool FindValue(const DSIConnSettingRequestMap& in_settings, const char* in_key, std::string& out_value)
{
    // When the key is missing, out_value keeps its former text, so callers read it only after a
    // true result.
    DSIConnSettingRequestMap::const_iterator found = in_settings.find(Support::orlek_wstring(in_key));
    if (in_settings.end() == found)
    {
        return false;
    }
    out_value = found->second.GetWStringValue().GetAsAnsiString(Support::ENC_UTF8);
    return true;
}

std::vector<std::string> Split(const std::string& in_text, char in_separator)
{
    std::vector<std::string> parts;
    std::istringstream stream(in_text);
    std::string part;
    // Empty parts in the middle are kept, but none follows a trailing separator: "a,,b" gives
    // three parts, "a,b," gives two, and an empty text gives none.
    while (std::getline(stream, part, in_separator))
    {
        parts.push_back(part);
    }
    return parts;
}

void SetRows(const std::string& in_rows)
{
    FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    config.m_rows.clear();
    for (const std::string& row : Split(in_rows, '|'))
    {
        std::vector<Support::orlek_wstring> cells;
        for (const std::string& cell : Split(row, ','))
        {
            cells.push_back(Support::orlek_wstring(cell));
        }
        config.m_rows.push_back(cells);
    }
    // The first row alone sets the count: "a,b|c,d" gives two rows and two columns, and a later
    // row of another length does not change it. Without rows the count is 1.
    config.m_columnCount = config.m_rows.empty() ? 1 : static_cast<std::uint16_t>(config.m_rows[0].size());
}

}  // namespace

// A missing key leaves its setting as it was. Catalog support is set on this connection alone,
// while the other keys write to the process-wide configuration and so outlast the connection.
void FakeConnectionScript::Apply(const DSIConnSettingRequestMap& in_settings, IConnection& io_connection)
{
    std::string value;
    if (FindValue(in_settings, "FakeCatalogName", value))
    {
        // Exactly "Y" turns the support on; any other text, a lower-case "y" included, turns it
        // off. The other two switches below read their values in the same way.
        DSIPropertyUtilities::SetCatalogSupport(&io_connection, "Y" == value);
    }
    if (FindValue(in_settings, "FakeRows", value))
    {
        SetRows(value);
    }
    if (FindValue(in_settings, "FakeTransactions", value))
    {
        FakeDataSourceConfig::Get().m_hasTransactionsOnceConnected = ("Y" == value);
    }
    if (FindValue(in_settings, "FakeQueryTimeout", value))
    {
        FakeDataSourceConfig::Get().m_isQueryTimeoutApplied = ("Y" == value);
    }
}

void FakeConnectionScript::HoldConnect(const DSIConnSettingRequestMap& in_settings,
                                       const std::atomic<bool>& in_isCanceled)
{
    std::string value;
    // An empty value counts as no latch, just like a missing key, so the connect goes on at once.
    if (!FindValue(in_settings, "FakeConnectLatch", value) || value.empty())
    {
        return;
    }
    // The value is first put into the form of a latched query, so that the path and the seconds
    // are read from it by the same functions that serve queries.
    const std::string query = FakeExecutionLatch::QueryFor(value);
    AwaitLatch(FakeExecutionLatch::PathOf(query), in_isCanceled, FakeExecutionLatch::SecondsOf(query),
               "the connect");
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
