// One value of a result row as text the row keeps: no copy, null text for SQL NULL.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace Divero
{
// The text is not ended: the value is its m_length bytes, and the bytes after them are the row's.
struct AOCell
{
    const char* m_text;
    std::uint64_t m_length;
};
}  // namespace Divero
}  // namespace Orlek
