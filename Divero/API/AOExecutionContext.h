// The per-query state that the executor owns and the wrapper and the result sets share.
#pragma once

#include "ServiceClients/Divero/Model/DiveroShapes.h"

#include <atomic>
#include <memory>
#include <string>

namespace Orlek
{
namespace Divero
{
class AOStartUnderWay;

// A plain record; the fields say who writes them.
struct AOExecutionContext
{
    // Set by a successful start; kept until the next start succeeds.
    std::string m_queryExecutionId;
    // The token of the next page or stream response; cleared before each execution.
    std::string m_nextToken;
    // The columns of the result, filled by the result sets.
    Aws::Divero::Model::ResultSetMetadata m_resultSetMetadata;
    // Written only under the wrapper's lock; atomic so that the check before
    // every streamed row can find it unset without taking the lock.
    std::atomic<bool> m_isCancelled{false};
    // The start request while the starting call waits for it: a cancel then finds the query to stop
    // through it (the cancelled call does not wait for the answer). Written under the wrapper's lock.
    std::shared_ptr<AOStartUnderWay> m_startUnderWay;
    // The last page came without a next token; cleared before each execution.
    bool m_noMorePages = false;
    // The text the next start sends, UTF-8. Written under the wrapper's lock while a cancel may read it.
    std::string m_query;
};
}  // namespace Divero
}  // namespace Orlek
