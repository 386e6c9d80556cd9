// The per-query state that the executor owns and the wrapper and the result sets share.
#pragma once

#include "ServiceClients/Divero/Model/DiveroShapes.h"

#include <atomic>
#include <string>

namespace Orlek
{
namespace Divero
{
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
    // A start request is under way: a cancel leaves the stop to the starting thread, which is the
    // first to know the new id. Written under the wrapper's lock.
    bool m_isStarting = false;
    // The last page came without a next token; cleared before each execution.
    bool m_noMorePages = false;
    // The text the next start sends, UTF-8.
    std::string m_query;
};
}  // namespace Divero
}  // namespace Orlek
