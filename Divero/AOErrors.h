// The Divero driver's message component and the one way its own diagnostics are raised.
#pragma once

#include "Support/DiagState.h"
#include "Support/ErrorException.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <initializer_list>

namespace Orlek
{
namespace Divero
{
// Keys beginning "AO" live in messages/<locale>/AOMessages.xml under this id.
const std::int32_t AO_ERROR_COMPONENT = 101;

// An ErrorException of the Divero component, without row or column.
Support::ErrorException MakeAOError(Support::DiagState in_state, const char* in_key,
                                    std::initializer_list<Support::orlek_wstring> in_params = {});

[[noreturn]] void ThrowAOError(Support::DiagState in_state, const char* in_key,
                               std::initializer_list<Support::orlek_wstring> in_params = {});
}  // namespace Divero
}  // namespace Orlek
