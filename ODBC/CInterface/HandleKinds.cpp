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
void HandleKind<Descriptor>::LogLookup(ProfileLogger& io_logger)
{
    if (0 != orlek_trace_mode)
    {
        ::orlek_trace(4, "GetHandleObject", __FILE__, __LINE__, "Entering function");
    }
    Support::ILogger* log = io_logger.GetLog();
    if ((nullptr != log) && (Support::LOG_DEBUG < log->GetLogLevel()))
    {
        log->LogFunctionEntrance(CINTERFACE_NAMESPACE, CINTERFACE_CLASS, io_logger.GetFunctionName());
    }
}

}  // namespace ODBC
}  // namespace Orlek
