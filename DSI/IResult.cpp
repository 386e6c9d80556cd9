/*
 * Supplies the default bodies for a result: the count getter that returns a value throws unless
 * overridden, and the bool overload turns a missing count into false.
 */
#include "DSI/IResult.h"

#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

#include <limits>

namespace Orlek
{
namespace DSI
{

std::uint64_t IResult::GetRowCount()
{
    ORLEK_THROW(Support::InvalidOperationException(
        Support::SupportError(Support::SI_ERR_INVALID_OPR),
        Support::MakeSourcePositionParams("GetRowCount()", __FILE__, __LINE__)));
}

bool IResult::GetRowCount(std::uint64_t& out_rowCount)
{
    if (!HasRowCount())
    {
        return false;
    }
    const std::uint64_t rowCount = GetRowCount();
    // The largest 64-bit value stands for an unknown count, so out_rowCount stays untouched.
    if (std::numeric_limits<std::uint64_t>::max() == rowCount)
    {
        return false;
    }
    out_rowCount = rowCount;
    return true;
}

const ExecutedSQLInfo& IResult::GetExecutedSQLInfo() const
{
    return ExecutedSQLInfo::UNKNOWN_STATEMENT();
}

}  // namespace DSI
}  // namespace Orlek
