// The handles of implementation descriptors.
#pragma once

#include "ODBC/Driver/HandleMap.h"

namespace Orlek
{
namespace ODBC
{

class Descriptor;

// Takes numbers issued through the application-descriptor map.
class ImplDescriptorHandleMap : public HandleMap<Descriptor>
{
public:
    using HandleMap<Descriptor>::HandleMap;
    // Held lookups and withdrawal (HandleMap), instantiated where Descriptor is complete.
    using HandleMap<Descriptor>::Hold;
    using HandleMap<Descriptor>::Withdraw;
    using HandleMap<Descriptor>::WithdrawHeld;
    using HandleMap<Descriptor>::Restore;

    void AddDescriptor(void* in_handle, Descriptor* in_descriptor)
    {
        AddUnderHandle(in_handle, in_descriptor);
    }
    Descriptor* MapDescriptorHandle(void* in_handle) { return Map(in_handle); }
    void RemoveDescriptor(void* in_handle) { Remove(in_handle); }
};

}  // namespace ODBC
}  // namespace Orlek
