// What a statement offers an explicit descriptor it uses: being told the descriptor goes.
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
};

}  // namespace ODBC
}  // namespace Orlek
