#pragma once

#include "Support/IMessageSource.h"
#include "Support/IWarningListener.h"
#include "Support/SharedPtr.h"

namespace Orlek
{
namespace DSI
{

// What every handle-level object offers for diagnostics: the shared message
// source and the listener that forwards warnings to the handle.
class IWarningSource
{
public:
    virtual ~IWarningSource() {}

    virtual Support::SharedPtr<Support::IMessageSource> GetMessageSource() = 0;

    // The listener registered last, or null.
    virtual Support::IWarningListener* GetWarningListener() = 0;

    // Not owned.
    virtual void RegisterWarningListener(Support::IWarningListener* in_listener) = 0;
};

}  // namespace DSI
}  // namespace Orlek
