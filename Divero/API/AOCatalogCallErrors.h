// The diagnostics of a failed catalog call of the wrapper, Divero's or Glue's; neither names an execution.
#pragma once

#include "AwsCore/Http/ContinueScope.h"
#include "DSI/DSIException.h"
#include "Divero/AOErrors.h"
#include "Divero/API/AOClient.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <cstdint>

namespace Orlek
{
namespace Divero
{
template <typename t_Error>
[[noreturn]] void ThrowDiveroCatalogCallError(const AOClient& in_client, const t_Error& in_error)
{
    in_client.ThrowDiveroClientError(static_cast<std::int32_t>(in_error.GetErrorType()),
                                     static_cast<std::int32_t>(in_error.GetResponseCode()),
                                     in_error.GetExceptionName(), in_error.GetMessage(), nullptr);
}

template <typename t_Error>
[[noreturn]] void ThrowGlueCatalogCallError(const AOClient& in_client, const t_Error& in_error)
{
    in_client.ThrowGlueClientError(static_cast<std::int32_t>(in_error.GetErrorType()),
                                   static_cast<std::int32_t>(in_error.GetResponseCode()),
                                   in_error.GetExceptionName(), in_error.GetMessage(), nullptr);
}

[[noreturn]] inline void ThrowCatalogCallCancelled()
{
    ORLEK_THROW(DSI::OperationCanceledException(AO_ERROR_COMPONENT,
                                                Support::orlek_wstring(MSG_KEY("AOCatalogCallCancel"))));
}

// A Glue request that the call's cancel gave up (or that failed as the cancel came) ends the call with
// HY008, not with the give-up's own error.
template <typename t_Error>
[[noreturn]] void ThrowGlueCatalogCallError(const AOClient& in_client, const t_Error& in_error,
                                            const AOClient::ShouldContinue& in_shouldContinue)
{
    if (in_shouldContinue && !in_shouldContinue())
    {
        ThrowCatalogCallCancelled();
    }
    ThrowGlueCatalogCallError(in_client, in_error);
}

// Runs a catalog call's requests so that a cancel ends them whatever the metadata retrieval method: every
// request made on this thread meanwhile (Divero's catalog operations, the SHOW and DESCRIBE statements with
// their polls and pages, Glue's) goes on only while in_shouldContinue answers true, so a cancel ends the
// request that waits and refuses the next. Whatever ended the requests once the call was cancelled (the
// give-up's own error, or a statement's "cancelled") is the cancel's HY008.
template <typename t_Requests>
auto RunCatalogRequests(const AOClient::ShouldContinue& in_shouldContinue, t_Requests in_requests)
    -> decltype(in_requests())
{
    const Aws::Http::ContinueScope whileNotCancelled(in_shouldContinue);
    try
    {
        return in_requests();
    }
    catch (...)
    {
        if (in_shouldContinue && !in_shouldContinue())
        {
            ThrowCatalogCallCancelled();
        }
        throw;
    }
}
}  // namespace Divero
}  // namespace Orlek
