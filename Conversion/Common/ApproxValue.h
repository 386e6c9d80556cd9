// Approximate numbers read from and stored into the 4-byte (float) or 8-byte (double) values that hold them.
#pragma once

#include <cstring>

namespace Orlek
{
namespace Support
{

// A float widens exactly; the buffer need not be aligned.
inline double ReadApproxValue(bool in_isFloat, const void* in_value)
{
    if (in_isFloat)
    {
        float value;
        std::memcpy(&value, in_value, sizeof(value));
        return value;
    }
    double value;
    std::memcpy(&value, in_value, sizeof(value));
    return value;
}

// A float target takes the value rounded to the nearest single.
inline void StoreApproxValue(bool in_isFloat, double in_value, void* io_target)
{
    if (in_isFloat)
    {
        const float value = static_cast<float>(in_value);
        std::memcpy(io_target, &value, sizeof(value));
        return;
    }
    std::memcpy(io_target, &in_value, sizeof(in_value));
}

}  // namespace Support
}  // namespace Orlek
