// The Divero statement.
#include "Divero/Core/AOStatement.h"

#include "DSI/DSIException.h"
#include "DSI/DSIPropertyValue.h"
#include "Divero/AOLogging.h"
#include "Divero/DataEngine/AODataEngine.h"
#include "Support/AttributeData.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace Divero
{
namespace
{
// Supplies the statement's data engine, limits two statement attributes to the values the driver
// can honour, and carries cancellation. For an attribute, IsValueSupported judges the value and
// GetNewSimilarValue offers a replacement when it is refused; both leave other keys to the base
// class. Cancelling has separate steps: OnCancel raises the m_catalogCancel flag, CompleteCancel
// sends the pending stops, and ClearCancel lowers the flag again.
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

bool AOStatement::IsValueSupported(DSI::DSIStmtPropertyKey in_key, Support::AttributeData* in_value)
{
    switch (in_key)
    {
        // Zero means no limit in ODBC, so any real length limit is refused.
        case DSI::DSI_STMT_MAX_LENGTH:
            return 0 == DSI::GetPropertyValueAsUInt64(*in_value);
        case DSI::DSI_STMT_RETRIEVE_DATA:
            return SQL_RD_ON == DSI::GetPropertyValueAsUInt64(*in_value);
        default:
            return DSI::DSIStatement::IsValueSupported(in_key, in_value);
    }
}

Support::AttributeData* AOStatement::GetNewSimilarValue(DSI::DSIStmtPropertyKey in_key,
                                                        Support::AttributeData* in_value)
{
    // A null value must go to the base class here, because the checks below dereference it. A
    // supported value needs no replacement from this class.
    if ((nullptr == in_value) || IsValueSupported(in_key, in_value))
    {
        return DSI::DSIStatement::GetNewSimilarValue(in_key, in_value);
    }
    switch (in_key)
    {
        case DSI::DSI_STMT_MAX_LENGTH:
            // A limit of 4096, for instance, is answered with 0, the one value IsValueSupported
            // accepts.
            return Support::AttributeData::MakeNewUIntNativeAttributeData(0);
        case DSI::DSI_STMT_RETRIEVE_DATA:
            // Only off stands for on; any other value is no retrieve-data value at all.
            return (SQL_RD_OFF == DSI::GetPropertyValueAsUInt64(*in_value))
                       ? Support::AttributeData::MakeNewUIntNativeAttributeData(SQL_RD_ON)
                       : nullptr;
        default:
            return DSI::DSIStatement::GetNewSimilarValue(in_key, in_value);
    }
}

void AOStatement::OnCancel()
{
    AO_STATEMENT_ENTRANCE("OnCancel");
    // Only sets the flag; the pending stops are left to CompleteCancel.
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
    // Without this the flag set by an earlier cancel would still be up for later work on the
    // statement.
    m_catalogCancel.Clear();
}

DSI::IBatchResult* AOStatement::ExecuteBatch(const std::vector<Support::orlek_wstring>&)
{
    AO_STATEMENT_ENTRANCE("ExecuteBatch");
    // Thrown whatever the batch holds, an empty one included, so no result is ever returned.
    ORLEK_THROW(DSI::DSIException(MSG_KEY("FuncNotSupported")));
}
}  // namespace Divero
}  // namespace Orlek
