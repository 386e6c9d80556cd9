// Reading the process environment.
#pragma once

#include <string>

namespace Aws
{
namespace Environment
{
// The value of an environment variable, empty when it is not set.
std::string GetEnv(const char* in_name);
}  // namespace Environment
}  // namespace Aws
