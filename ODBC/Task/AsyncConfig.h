// Which of the functions with a task class may run as a task on the thread pool.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

class AsyncConfig
{
public:
    enum Index : std::int32_t
    {
#define ASYNC_FUNCTION(Index, Function, Value) Index,
#include "ODBC/Task/AsyncFunctions.def"
        ASYNC_FUNCTION_COUNT
    };

    static constexpr std::int32_t ALLOW_ASYNC = -1;

    // Fixed when the library is built, so the dispatcher of a function that
    // never runs on the pool has no pool branch at all.
    static constexpr std::int32_t s_asyncConfig[ASYNC_FUNCTION_COUNT] = {
#define ASYNC_FUNCTION(Index, Function, Value) Value,
#include "ODBC/Task/AsyncFunctions.def"
    };

    static constexpr bool MayRunAsTask(Index in_index) { return ALLOW_ASYNC == s_asyncConfig[in_index]; }

    // Whether a function that may run as a task does so under the driver
    // manager that loaded the driver.
    static bool RunsAsTaskUnderManager(Index in_index);
};

}  // namespace ODBC
}  // namespace Orlek
