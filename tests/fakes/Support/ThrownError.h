// What a call throws, as the message key and the first message parameter, for tests.
#pragma once

#include "Support/ErrorException.h"

#include <string>
#include <utility>

namespace Orlek
{
namespace Support
{
namespace Fake
{

// Empty texts when the call throws no ErrorException.
template <typename t_Call>
std::pair<std::string, std::string> ThrownKeyAndParam(t_Call in_call)
{
    try
    {
        in_call();
    }
    catch (const ErrorException& e)
    {
        const std::string param =
            e.GetMessageParams().empty() ? std::string() : e.GetMessageParams()[0].GetAsAnsiString(ENC_UTF8);
        return {e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8), param};
    }
    return {"", ""};
}

}  // namespace Fake
}  // namespace Support
}  // namespace Orlek
