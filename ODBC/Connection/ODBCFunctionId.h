// The number that names an ODBC function.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

// A function's SQL_API_ constant (11 for SQLExecDirect); the ANSI and wide forms of a function share it.
// It names the function in the event hook's end event and in the task dispatcher's pending-task check.
using ODBCFunctionId = std::uint16_t;

}  // namespace ODBC
}  // namespace Orlek
