// Which functions run as a task under the driver manager that loaded the driver.
#include "ODBC/Task/AsyncConfig.h"

#include "Support/DMCharacteristics.h"

namespace Orlek
{
namespace ODBC
{

bool AsyncConfig::RunsAsTaskUnderManager(Index in_index)
{
    // unixODBC leaves a statement whose fetch answered SQL_STILL_EXECUTING and
    // then SQL_NO_DATA in its asynchronous state, where every later call on it
    // is a sequence error: under it a fetch runs on the calling thread.
    const bool isFetch = (ASYNC_IDX_FETCH == in_index) || (ASYNC_IDX_FETCH_SCROLL == in_index);
    return !isFetch || !Support::DMCharacteristics::IsDetected(Support::UNIXODBC_NAME);
}

}  // namespace ODBC
}  // namespace Orlek
