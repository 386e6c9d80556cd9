// The statement's query timeout.
#include "Divero/DataEngine/AOQueryTimeout.h"

#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IStatement.h"
#include "Support/AttributeData.h"

namespace Orlek
{
namespace Divero
{
// Reads the property afresh at each call, so a changed timeout applies to the next run; a missing
// value counts as 0.
std::uint64_t QueryTimeoutOf(DSI::IStatement& in_statement)
{
    const Support::AttributeValue timeout = in_statement.GetProperty(DSI::DSI_STMT_QUERY_TIMEOUT);
    return (nullptr == timeout) ? 0 : timeout->GetUIntNativeValue();
}
}  // namespace Divero
}  // namespace Orlek
