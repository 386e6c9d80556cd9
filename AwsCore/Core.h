// Basic type names shared by every part of the AWS client layer.
#pragma once

#include <functional>
#include <iostream>
#include <memory>
#include <string>

namespace Aws
{
using String = std::string;
using IOStream = std::iostream;
// Makes the stream a response body is written into; the caller of the factory owns it.
using IOStreamFactory = std::function<IOStream*()>;
}  // namespace Aws
