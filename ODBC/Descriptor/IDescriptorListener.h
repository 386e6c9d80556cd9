// What a statement offers an explicit descriptor it uses: being told the descriptor goes, and whether it
// runs a function asynchronously.
#pragma once

namespace Orlek
{
namespace ODBC
{

class Descriptor;

class IDescriptorListener
{
public:
    virtual ~IDescriptorListener() {}
    // The descriptor is being destroyed: stop using it.
    virtual void DropDescriptor(Descriptor* in_descriptor) = 0;
    // Whether an asynchronous function is pending on the statement that the calling thread does not run.
    virtual bool HasPendingTaskBeside() = 0;
};

}  // namespace ODBC
}  // namespace Orlek
