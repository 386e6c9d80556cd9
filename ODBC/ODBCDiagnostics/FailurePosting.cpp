// How a handle's method frame turns the exception in flight into an error record.
#include "ODBC/ODBCDiagnostics/FailurePosting.h"

#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"

#include <new>

namespace Orlek
{
namespace ODBC
{

// Rethrows the exception the caller's handler is holding so that typed handlers can sort it, wraps
// it in an ErrorException if it is not one, then posts it and logs it. Posting comes first, so the
// record does not depend on the log. The outer handler catches a failure of the posting itself, so
// the caller gets SQL_ERROR even when no record could be made.
SQLRETURN PostCurrentFailure(DiagManager& io_diagnostics, Support::ILogger* in_log, const char* in_className,
                             const char* in_functionName, bool in_isAside, std::uint64_t* out_serial)
{
    // The aside flag is tested first: with it set, out_serial is not written and the caller's
    // variable keeps its value.
    auto post = [&](Support::ErrorException& io_error)
    {
        if (in_isAside)
        {
            io_diagnostics.PostErrorAside(io_error);
        }
        else if (nullptr != out_serial)
        {
            *out_serial = io_diagnostics.PostErrorNumbered(io_error);
        }
        else
        {
            io_diagnostics.PostError(io_error);
        }
    };
    try
    {
        try
        {
            // With no exception in flight a bare throw ends the process through std::terminate,
            // which no handler here can stop.
            throw;
        }
        catch (Support::ErrorException& e)
        {
            post(e);
            LogErrorSwallowing(in_log, in_className, in_functionName, e);
        }
        catch (const std::bad_alloc&)
        {
            Support::ErrorException error(Support::DIAG_MEM_ALLOC_ERROR, Support::ODBC_ERROR,
                                          MSG_KEY("MemAllocErr"));
            post(error);
            LogErrorSwallowing(in_log, in_className, in_functionName, error);
        }
        catch (...)
        {
            // The text must be read inside this handler, while the unknown exception is still the
            // current one.
            const Support::orlek_wstring text = Support::ErrorException::GetCurrentExceptionMessage(
                io_diagnostics.GetMessageSource().Get(), io_diagnostics.GetLocale());
            Support::ErrorException error(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                          MSG_KEY("GenErr1"), {text});
            post(error);
            LogErrorSwallowing(in_log, in_className, in_functionName, error);
        }
    }
    catch (...)
    {
        TraceSwallowedLogFailure();
    }
    return SQL_ERROR;
}

}  // namespace ODBC
}  // namespace Orlek
