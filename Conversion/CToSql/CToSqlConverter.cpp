// The standard converter body of every C-to-SQL converter.
#include "Conversion/CToSql/CToSqlConverter.h"

#include "Conversion/Common/SingleRowConversionListener.h"
#include "Support/SqlCData.h"
#include "Support/SqlData.h"

#include <limits>

namespace Orlek
{
namespace Support
{

namespace
{

// SetLength takes 32 bits; a larger request would wrap to a small buffer, so
// it is held at the largest length a value can have and the rule, which
// bounds its writes by the length it is handed, cuts the value there.
std::uint32_t ToValueLength(std::uint64_t in_length)
{
    const std::uint64_t largest = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(in_length < largest ? in_length : largest);
}

}  // namespace

std::int64_t ToConvertedLength(std::int64_t in_reportedLength)
{
    if (in_reportedLength >= 0)
    {
        return in_reportedLength;
    }
    if (in_reportedLength <= std::numeric_limits<std::int64_t>::min() + 3)
    {
        return 0;
    }
    return -in_reportedLength;
}

AutoPtr<ConversionResult> RunCToSqlConversion(SqlCData& in_source, SqlData& io_target, void* io_rule,
                                              const CToSqlRuleCalls& in_calls)
{
    if (in_source.IsNull())
    {
        io_target.SetNull(true);
        return AutoPtr<ConversionResult>();
    }
    io_target.SetNull(false);

    const std::int64_t sourceLength = in_source.GetDataLength();
    io_target.SetLength(ToValueLength(in_calls.m_capacity(io_rule, sourceLength)));
    std::int64_t targetLength = static_cast<std::int64_t>(io_target.GetLength());

    SingleRowConversionListener listener;
    const std::uint8_t* source = in_source.GetBuffer() + in_source.GetOffset();
    // After SetLength, which may have replaced the buffer.
    void* target = io_target.GetBuffer();
    in_calls.m_convert(io_rule, source, sourceLength, target, targetLength, listener);

    const std::int64_t convertedLength = ToConvertedLength(targetLength);
    io_target.SetConvertedLength(convertedLength);
    io_target.SetLength(ToValueLength(static_cast<std::uint64_t>(convertedLength)));
    return listener.TakeResult();
}

}  // namespace Support
}  // namespace Orlek
