// The deadline of a query's first result.
#include "Divero/API/AOQueryDeadline.h"

#include "Support/CallStart.h"

namespace Orlek
{
namespace Divero
{
namespace
{
// A century: the steady clock counts nanoseconds in 64 bits, about 292 years from its epoch.
const std::uint64_t LONGEST_COUNTED_SECONDS = 100ull * 365 * 24 * 3600;
}  // namespace

AOQueryDeadline::AOQueryDeadline(std::uint64_t in_seconds) : m_seconds(in_seconds)
{
    if ((0 != in_seconds) && (in_seconds <= LONGEST_COUNTED_SECONDS))
    {
        const std::optional<std::chrono::steady_clock::time_point> callStart =
            Support::CallStartScope::Current();
        m_end = callStart.value_or(std::chrono::steady_clock::now()) + std::chrono::seconds(in_seconds);
    }
}
}  // namespace Divero
}  // namespace Orlek
