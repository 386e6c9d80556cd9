// The handles of application descriptors, implicit and explicit.
#pragma once

#include "ODBC/Driver/HandleMap.h"
#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace ODBC
{

class AppDescriptor;

// Issues the numbers of every descriptor, the implementation ones included.
class AppDescriptorHandleMap : public HandleMap<AppDescriptor>
{
public:
    using HandleMap<AppDescriptor>::HandleMap;
    // Held lookups and withdrawal (HandleMap), instantiated where AppDescriptor is complete.
    using HandleMap<AppDescriptor>::Hold;
    using HandleMap<AppDescriptor>::Withdraw;
    using HandleMap<AppDescriptor>::WithdrawHeld;
    using HandleMap<AppDescriptor>::Restore;

    void* GenerateDescriptorHandle() { return GenerateHandle(); }

    // Mapping a number twice is a programming error here.
    void AddDescriptor(void* in_handle, AppDescriptor* in_descriptor)
    {
        Support::CriticalSectionLock lock(m_lock);
        if (IsMapped(in_handle))
        {
            ::orlek_abort(__func__, "Driver/AppDescriptorHandleMap", __LINE__, "Assertion Failed: %s",
                          "m_handleMap.end() == m_handleMap.find(in_handle)");
        }
        AddUnderHandle(in_handle, in_descriptor);
    }

    AppDescriptor* MapDescriptorHandle(void* in_handle) { return Map(in_handle); }
    void RemoveDescriptor(void* in_handle) { Remove(in_handle); }
};

}  // namespace ODBC
}  // namespace Orlek
