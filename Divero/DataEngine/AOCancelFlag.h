// A cancelled mark: a statement's, shared by the executor and its stream producer, or by the statement and
// its catalog call; or a connection's, read by its connect's requests.
#pragma once

#include <atomic>

namespace Orlek
{
namespace Divero
{
// An atomic flag rather than a flag under a lock: the stream producer reads it
// before every line it reads.
class AOCancelFlag
{
public:
    AOCancelFlag() : m_isSet(false) {}

    AOCancelFlag(const AOCancelFlag&) = delete;
    AOCancelFlag& operator=(const AOCancelFlag&) = delete;

    void Set() { m_isSet.store(true); }
    void Clear() { m_isSet.store(false); }

    bool IsSet() const { return m_isSet.load(); }

private:
    std::atomic<bool> m_isSet;
};
}  // namespace Divero
}  // namespace Orlek
