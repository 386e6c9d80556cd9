// Stop requests held between a cancel's marking and its completion.
#include "Divero/API/AOPendingStops.h"
#include "Support/Mutex.h"

#include "Support/ErrorException.h"
#include "Support/Trace.h"

#include <memory>

namespace Orlek
{
namespace Divero
{
void AOPendingStops::Add(AOClient& io_client, const AOClient::QueryStop& in_stop)
{
    Support::MutexGuard guard(m_lock);
    // Only the client's address is kept, so the client must outlive the SendAll that uses it.
    m_entries.push_back(Entry{&io_client, in_stop});
}

void AOPendingStops::SendAll()
{
    std::vector<Entry> entries;
    {
        Support::MutexGuard guard(m_lock);
        // The swap hands each stop to a single caller and lets Add go on while the requests are
        // sent without the lock.
        entries.swap(m_entries);
    }
    std::unique_ptr<Support::ErrorException> firstFailure;
    for (const Entry& entry : entries)
    {
        try
        {
            entry.m_client->StopQuery(entry.m_stop);
        }
        catch (const Support::ErrorException& e)
        {
            // Later failures are dropped; the first is copied because it must outlive this handler
            // while the loop goes on.
            if (!firstFailure)
            {
                firstFailure.reset(new Support::ErrorException(e));
            }
        }
    }
    if (firstFailure)
    {
        ORLEK_THROW(Support::ErrorException(*firstFailure));
    }
}
}  // namespace Divero
}  // namespace Orlek
