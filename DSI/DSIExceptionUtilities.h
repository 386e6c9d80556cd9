#pragma once

#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace DSI
{

class DSIExceptionUtilities
{
public:
    // A required connection setting is missing at connect (28000).
    [[noreturn]] static void DSIThrowRequiredSettingNotFoundException(
        const Support::orlek_wstring& in_settingName);
};

}  // namespace DSI
}  // namespace Orlek
