// Basic type names shared by every part of the AWS client layer.
#pragma once

#include <iostream>
#include <memory>
#include <string>

namespace Aws
{
using String = std::string;
using IOStream = std::iostream;
}  // namespace Aws
