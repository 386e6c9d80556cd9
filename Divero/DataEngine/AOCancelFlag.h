// A statement's cancelled mark, shared by the executor and its stream producer under its own lock.
#pragma once

#include "Support/CriticalSection.h"

namespace Orlek
{
namespace Divero
{
class AOCancelFlag
{
public:
    AOCancelFlag() : m_isSet(false) {}

    AOCancelFlag(const AOCancelFlag&) = delete;
    AOCancelFlag& operator=(const AOCancelFlag&) = delete;

    void Set() { Assign(true); }
    void Clear() { Assign(false); }

    bool IsSet() const
    {
        Support::CriticalSectionLock lock(m_lock);
        return m_isSet;
    }

private:
    void Assign(bool in_isSet)
    {
        Support::CriticalSectionLock lock(m_lock);
        m_isSet = in_isSet;
    }

    mutable Support::CriticalSection m_lock;
    bool m_isSet;
};
}  // namespace Divero
}  // namespace Orlek
