// The statement's query timeout, as the executions and the catalog calls of the statement read it.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace DSI
{
class IStatement;
}

namespace Divero
{
// SQL_ATTR_QUERY_TIMEOUT in seconds as the statement holds it now; 0: no limit.
std::uint64_t QueryTimeoutOf(DSI::IStatement& in_statement);
}  // namespace Divero
}  // namespace Orlek
