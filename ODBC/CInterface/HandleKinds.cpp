// The descriptor lookup of the exported functions.
#include "ODBC/CInterface/HandleKinds.h"

#include "ODBC/CInterface/ProfileLogger.h"
#include "Support/ILogger.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace ODBC
{

// A second entrance line under the export's name marks the lookup.
HandleHold<Descriptor> HandleKind<Descriptor>::FindInFrame(Driver& in_driver, SQLHANDLE in_handle,
                                                           const char* in_functionName)
{
    if (0 != orlek_trace_mode)
    {
        ::orlek_trace(4, "GetHandleObject", __FILE__, __LINE__, "Entering function");
    }
    Support::ILogger* log = in_driver.GetDSILog();
    if ((nullptr != log) && (Support::LOG_DEBUG < log->GetLogLevel()))
    {
        log->LogFunctionEntrance(CINTERFACE_NAMESPACE, CINTERFACE_CLASS, in_functionName);
    }
    return in_driver.HoldDescriptor(in_handle);
}

}  // namespace ODBC
}  // namespace Orlek
