// Construction of the Divero driver's own diagnostics.
#include "Divero/AOErrors.h"

#include "Support/Trace.h"

#include <vector>

namespace Orlek
{
namespace Divero
{
// Builds the exception without throwing it, for callers that want to pass it on or keep it. The
// key is converted to orlek_wstring here.
Support::ErrorException MakeAOError(Support::DiagState in_state, const char* in_key,
                                    std::initializer_list<Support::orlek_wstring> in_params)
{
    // An empty list, which is also the default, selects the constructor without message
    // parameters.
    if (0 == in_params.size())
    {
        return Support::ErrorException(in_state, AO_ERROR_COMPONENT, Support::orlek_wstring(in_key));
    }
    return Support::ErrorException(in_state, AO_ERROR_COMPONENT, Support::orlek_wstring(in_key),
                                   std::vector<Support::orlek_wstring>(in_params));
}

// Declared [[noreturn]], so a caller needs no return statement after it.
void ThrowAOError(Support::DiagState in_state, const char* in_key,
                  std::initializer_list<Support::orlek_wstring> in_params)
{
    ORLEK_THROW(MakeAOError(in_state, in_key, in_params));
}
}  // namespace Divero
}  // namespace Orlek
