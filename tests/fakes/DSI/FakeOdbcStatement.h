// The fake data source's statement as the ODBC layer meets it: the base's properties plus what it was told.
#pragma once

#include "DSI/DSIStatement.h"
#include "Support/orlek_wstring.h"

#include <atomic>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// A statement over the data store interface's statement base, so that the
// ODBC layer meets the base's property defaults and limits. It counts the
// cancel calls, keeps the cursor name it was told, and tells its data engines
// whether a cancel is raised (OnCancel up to the next ClearCancel).
class FakeOdbcStatement : public DSIStatement
{
public:
    explicit FakeOdbcStatement(IConnection* in_connection);

    IDataEngine* CreateDataEngine() override;
    IBatchResult* ExecuteBatch(const std::vector<Support::orlek_wstring>& in_queries) override;
    void NotifyCursorNameChange(const Support::orlek_wstring& in_cursorName) override;
    void OnCancel() override
    {
        m_isCanceled.store(true);
        ++m_cancelCalls;
    }
    void ClearCancel() override
    {
        m_isCanceled.store(false);
        ++m_clearCancelCalls;
    }

    const Support::orlek_wstring& GetCursorNameSeen() const { return m_cursorName; }
    int GetCancelCalls() const { return m_cancelCalls.load(); }
    int GetClearCancelCalls() const { return m_clearCancelCalls.load(); }

private:
    Support::orlek_wstring m_cursorName;
    std::atomic<int> m_cancelCalls;
    std::atomic<int> m_clearCancelCalls;
    std::atomic<bool> m_isCanceled{false};
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
