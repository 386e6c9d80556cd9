// The diagnostics of a failed catalog call of the wrapper, Divero's or Glue's; neither names an execution.
#pragma once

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

// A Glue request that the call's cancel gave up (or that failed as the cancel came) ends the call with
// HY008, not with the give-up's own error.
template <typename t_Error>
[[noreturn]] void ThrowGlueCatalogCallError(const AOClient& in_client, const t_Error& in_error,
                                            const AOClient::ShouldContinue& in_shouldContinue)
{
    if (in_shouldContinue && !in_shouldContinue())
    {
        ORLEK_THROW(DSI::OperationCanceledException(AO_ERROR_COMPONENT,
                                                    Support::orlek_wstring(MSG_KEY("AOCatalogCallCancel"))));
    }
    ThrowGlueCatalogCallError(in_client, in_error);
}
}  // namespace Divero
}  // namespace Orlek
