// Connection-string keys that script the fake data source from inside a driver manager.
#pragma once

#include "DSI/DSITypes.h"

#include <atomic>

namespace Orlek
{
namespace DSI
{
class IConnection;

namespace Fake
{

// Read at connect, so that a program loading the test library shapes the
// data source through its connection string:
//   "FakeCatalogName=N" (or "Y"): what SQL_CATALOG_NAME reports;
//   "FakeRows=a,b|c,d": the rows of wide text every query and catalog
//   function of the process answers from then on, rows separated by "|",
//   cells by ",", as many columns as the first row has cells; "FakeRows="
//   brings back no rows in one column;
//   "FakeTransactions=Y": the process's connections support transactions
//   once connected, from then on;
//   "FakeQueryTimeout=Y": a latched execution of the process ends at its
//   statement's query timeout, from then on (FakeQueryCommand.cpp);
//   "FakeConnectLatch=[<n>s ]<path>": this connect waits on the latch first
//   (FakeExecutionLatch.h), as a service that does not answer: a cancel of
//   the connection ends it with HY008.
class FakeConnectionScript
{
public:
    static void Apply(const DSIConnSettingRequestMap& in_settings, IConnection& io_connection);
    // Holds the connect while its latch is shut, when the settings name one.
    static void HoldConnect(const DSIConnSettingRequestMap& in_settings, const std::atomic<bool>& in_isCanceled);
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
