// The fake data source's statement as the ODBC layer meets it: the base's properties plus what it was told.
#include "fakes/DSI/FakeOdbcStatement.h"

#include "fakes/DSI/FakeDataSource.h"

namespace Orlek
{
namespace DSI
{
namespace Fake
{

FakeOdbcStatement::FakeOdbcStatement(IConnection* in_connection)
    : DSIStatement(in_connection), m_cancelCalls(0), m_clearCancelCalls(0)
{
}

IDataEngine* FakeOdbcStatement::CreateDataEngine()
{
    return new FakeDataEngine(this, &m_isCanceled);
}

IBatchResult* FakeOdbcStatement::ExecuteBatch(const std::vector<Support::orlek_wstring>&)
{
    return nullptr;
}

void FakeOdbcStatement::NotifyCursorNameChange(const Support::orlek_wstring& in_cursorName)
{
    if (FakeDataSourceConfig::Get().m_onCursorNameChange)
    {
        FakeDataSourceConfig::Get().m_onCursorNameChange(in_cursorName);
    }
    m_cursorName = in_cursorName;
    DSIStatement::NotifyCursorNameChange(in_cursorName);
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
