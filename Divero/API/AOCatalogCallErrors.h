// The diagnostics of a failed catalog call of the wrapper, Divero's or Glue's; neither names an execution.
#pragma once

#include "Divero/API/AOClient.h"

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
}  // namespace Divero
}  // namespace Orlek
