// Basic type names shared by every part of the AWS client layer.
#pragma once

#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Aws
{
using String = std::string;
using IOStream = std::iostream;
using IStream = std::istream;
using OStringStream = std::ostringstream;
template <typename T>
using Vector = std::vector<T>;
template <typename K, typename V>
using Map = std::map<K, V>;
}  // namespace Aws
