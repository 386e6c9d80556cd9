// The Divero statement.
#include "Divero/Core/AOStatement.h"

#include "DSI/DSIException.h"
#include "Divero/AOLogging.h"
#include "Divero/DataEngine/AODataEngine.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace Divero
{
namespace
{
#define AO_STATEMENT_ENTRANCE(function)                     \
    do                                                      \
    {                                                       \
        ORLEK_TRACE(4, "Core/AOStatement");                 \
        AO_LOG_ENTRANCE(GetLog(), "AOStatement", function); \
    } while (0)
}  // namespace

AOStatement::AOStatement(DSI::IConnection* in_connection, const DiveroSettings& in_settings,
                         const std::string& in_catalog)
    : DSIStatement(in_connection, true), m_catalog(in_catalog), m_settings(in_settings)
{
    AO_STATEMENT_ENTRANCE("AOStatement");
}

AOStatement::~AOStatement()
{
    AO_STATEMENT_ENTRANCE("~AOStatement");
}

DSI::IDataEngine* AOStatement::CreateDataEngine()
{
    AO_STATEMENT_ENTRANCE("CreateDataEngine");
    return new AODataEngine(this, m_catalog);
}

void AOStatement::OnCancel()
{
    AO_STATEMENT_ENTRANCE("OnCancel");
    m_catalogCancel.Set();
}

void AOStatement::CompleteCancel()
{
    AO_STATEMENT_ENTRANCE("CompleteCancel");
    m_pendingStops.SendAll();
}

void AOStatement::ClearCancel()
{
    AO_STATEMENT_ENTRANCE("ClearCancel");
    m_catalogCancel.Clear();
}

DSI::IBatchResult* AOStatement::ExecuteBatch(const std::vector<Support::orlek_wstring>&)
{
    AO_STATEMENT_ENTRANCE("ExecuteBatch");
    ORLEK_THROW(DSI::DSIException(MSG_KEY("FuncNotSupported")));
}
}  // namespace Divero
}  // namespace Orlek
