// The query text "ROWS <n>": a result set with a described column that a driver manager's client can fetch.
#pragma once

#include "DSI/IResult.h"
#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// "ROWS <n>" (n from 0 to 1000) answers one INTEGER column "n" with the rows 1 to n,
// so that a program loading the test library fetches real rows without scripting it.
// Executed directly: its preparation describes no columns, so a prepared one ends
// without a cursor.
class FakeRowsQuery
{
public:
    static constexpr const char* PREFIX = "ROWS ";

    // Null when the text is no rows query; the caller owns the result.
    static IResult* MakeResult(const Support::orlek_wstring& in_query);
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
