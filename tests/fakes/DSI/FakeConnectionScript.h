// Connection-string keys that script the fake data source from inside a driver manager.
#pragma once

#include "DSI/DSITypes.h"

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
//   brings back no rows in one column.
class FakeConnectionScript
{
public:
    static void Apply(const DSIConnSettingRequestMap& in_settings, IConnection& io_connection);
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
