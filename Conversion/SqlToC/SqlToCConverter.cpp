// The standard converter body of every SQL-to-C converter.
#include "Conversion/SqlToC/SqlToCConverter.h"

#include "Conversion/Common/SingleRowConversionListener.h"
#include "Support/SqlCData.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlData.h"

namespace Orlek
{
namespace Support
{

// Runs one cell conversion around a rule: handles null, finds the source and target bytes, calls
// the rule and returns what it posted to the listener. One length variable carries the target's
// room into the rule and the converted length out of it.
std::int64_t GetSqlToCTargetLength(const SqlCTypeMetadata& in_target)
{
    return in_target.IsFixedLength() ? in_target.GetFixedSize() : in_target.GetOctetLength();
}

AutoPtr<ConversionResult> RunSqlToCConversion(SqlData& in_source, SqlCData& io_target,
                                              std::int64_t in_targetLength, void* io_rule,
                                              SqlToCRuleCall in_call)
{
    if (in_source.IsNull())
    {
        // The rule is not run for a null, so the target's buffer and converted length stay as they
        // were.
        io_target.SetNull(true);
        return AutoPtr<ConversionResult>();
    }
    io_target.SetNull(false);

    std::int64_t length = in_targetLength;
    SingleRowConversionListener listener;
    const void* source = in_source.GetBuffer();
    const std::int64_t sourceLength = static_cast<std::int64_t>(in_source.GetLength());
    // SQLGetData in parts points the cell at the rest of the application's buffer.
    std::uint8_t* buffer = io_target.HasBuffer() ? io_target.GetBuffer() : nullptr;
    // The offset is added to a real buffer only, so that a missing one reaches the rule as null.
    void* target = (nullptr != buffer) ? static_cast<void*>(buffer + io_target.GetOffset()) : nullptr;
    in_call(io_rule, source, sourceLength, target, length, listener);

    io_target.SetConvertedLength(length);
    return listener.TakeResult();
}

}  // namespace Support
}  // namespace Orlek
