/*
 * Reads environment variables as strings; a null name and an unset variable both come back as
 * empty text.
 */
#include "AwsCore/Utils/Environment.h"

#include <cstdlib>

namespace Aws
{
namespace Environment
{
std::string GetEnv(const char* in_name)
{
    if (!in_name)
    {
        return std::string();
    }
    const char* value = std::getenv(in_name);
    return value ? std::string(value) : std::string();
}
}  // namespace Environment
}  // namespace Aws
