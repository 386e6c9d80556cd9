/*
 * Raises the error for a missing required connection setting in one place, so that its state,
 * message key and single parameter, the setting's name, stay the same for its callers.
 */
#include "DSI/DSIExceptionUtilities.h"

#include "DSI/DSIException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

void DSIExceptionUtilities::DSIThrowRequiredSettingNotFoundException(
    const Support::orlek_wstring& in_settingName)
{
    ORLEK_THROW(DSIException(Support::DIAG_INVALID_AUTH_SPEC, MSG_KEY("DSIReqSettingNotFound"),
                             {in_settingName}, -1, -1));
}

}  // namespace DSI
}  // namespace Orlek
