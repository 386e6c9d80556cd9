// Stop requests that a cancel marked under the statement's locks and sends once it has let them go.
#pragma once

#include "Divero/API/AOClient.h"
#include "Support/Mutex.h"

#include <mutex>
#include <vector>

namespace Orlek
{
namespace Divero
{
// Filled by the executor's cancel, which runs under locks that the cancelled
// call needs on its way out; emptied by the statement's completion of that
// cancel, which holds none of them. Any thread may add or send.
class AOPendingStops
{
public:
    void Add(AOClient& io_client, const AOClient::QueryStop& in_stop);

    // Sends every stop added so far, each once; when any failed, the first
    // failure is thrown after all were sent.
    void SendAll();

private:
    struct Entry
    {
        AOClient* m_client;
        AOClient::QueryStop m_stop;
    };

    Support::Mutex m_lock{Support::LockRank::PENDING_STOPS};
    std::vector<Entry> m_entries;
};
}  // namespace Divero
}  // namespace Orlek
