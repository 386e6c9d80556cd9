// A call on a thread of its own whose steps a host follows, and holds where it was told to.
#pragma once

#include "integration/Step/StepHost.h"
#include "integration/Teardown/TeardownSupport.h"

#include <sql.h>

#include <functional>

namespace StepTest
{

// io_host outlives the call.
inline InterfaceTest::BoundedCall FollowedCall(StepHost& io_host, std::function<SQLRETURN()> in_call)
{
    return InterfaceTest::BoundedCall(
        [&io_host, in_call]()
        {
            io_host.Install();
            const SQLRETURN result = in_call();
            StepHost::Uninstall();
            return result;
        });
}

}  // namespace StepTest
