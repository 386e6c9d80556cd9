// The C integer, bit and floating-point targets as the SQL-to-C number rules see them.
#include "Conversion/SqlToC/SqlToCNumberTargets.h"

#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"

#include <cstring>
#include <limits>

namespace Orlek
{
namespace Support
{

namespace
{

std::int64_t AsSigned(bool in_isNegative, std::uint64_t in_magnitude)
{
    // Two's complement: the 64-bit minimum's magnitude wraps onto itself.
    const std::uint64_t bits = in_isNegative ? (0 - in_magnitude) : in_magnitude;
    std::int64_t value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

template <typename T>
void StoreBytes(std::uint64_t in_bits, void* io_target)
{
    const T value = static_cast<T>(in_bits);
    std::memcpy(io_target, &value, sizeof(value));
}

}  // namespace

bool GetCIntegerTarget(TDWType in_cType, CIntegerTarget& out_target)
{
    switch (in_cType)
    {
        case TDW_C_STINYINT:
        case TDW_C_TINYINT:
            out_target = CIntegerTarget{1, true};
            return true;
        case TDW_C_UTINYINT:
            out_target = CIntegerTarget{1, false};
            return true;
        case TDW_C_SSHORT:
        case TDW_C_SHORT:
            out_target = CIntegerTarget{2, true};
            return true;
        case TDW_C_USHORT:
            out_target = CIntegerTarget{2, false};
            return true;
        case TDW_C_SLONG:
        case TDW_C_LONG:
            out_target = CIntegerTarget{4, true};
            return true;
        case TDW_C_ULONG:
            out_target = CIntegerTarget{4, false};
            return true;
        case TDW_C_SBIGINT:
            out_target = CIntegerTarget{8, true};
            return true;
        case TDW_C_UBIGINT:
            out_target = CIntegerTarget{8, false};
            return true;
        default:
            return false;
    }
}

bool FitsCInteger(const CIntegerTarget& in_target, bool in_isNegative, std::uint64_t in_magnitude,
                  IConversionListener& io_listener)
{
    const int bits = in_target.m_width * 8;
    const std::uint64_t largest = in_target.m_isSigned ? ((std::uint64_t(1) << (bits - 1)) - 1)
                                  : (64 == bits)       ? std::numeric_limits<std::uint64_t>::max()
                                                       : ((std::uint64_t(1) << bits) - 1);
    const std::uint64_t lowestMagnitude = in_target.m_isSigned ? (std::uint64_t(1) << (bits - 1)) : 0;
    if (!in_isNegative && in_magnitude > largest)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_LARGE));
        return false;
    }
    if (in_isNegative && in_magnitude > lowestMagnitude)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_SMALL));
        return false;
    }
    return true;
}

void StoreCInteger(const CIntegerTarget& in_target, bool in_isNegative, std::uint64_t in_magnitude, void* io_target)
{
    if (nullptr == io_target)
    {
        return;
    }
    const std::uint64_t bits = in_isNegative ? (0 - in_magnitude) : in_magnitude;
    switch (in_target.m_width)
    {
        case 1:
            StoreBytes<std::uint8_t>(bits, io_target);
            break;
        case 2:
            StoreBytes<std::uint16_t>(bits, io_target);
            break;
        case 4:
            StoreBytes<std::uint32_t>(bits, io_target);
            break;
        default:
            StoreBytes<std::uint64_t>(bits, io_target);
            break;
    }
}

double IntegerToDouble(bool in_isNegative, std::uint64_t in_magnitude)
{
    return in_isNegative ? static_cast<double>(AsSigned(true, in_magnitude)) : static_cast<double>(in_magnitude);
}

float IntegerToFloat(bool in_isNegative, std::uint64_t in_magnitude)
{
    return in_isNegative ? static_cast<float>(AsSigned(true, in_magnitude)) : static_cast<float>(in_magnitude);
}

}  // namespace Support
}  // namespace Orlek
