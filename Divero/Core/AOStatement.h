// The Divero statement: it carries the catalog its queries run in and creates their data engine.
#pragma once

#include "DSI/DSIStatement.h"
#include "Divero/API/AOPendingStops.h"
#include "Divero/DataEngine/AOCancelFlag.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace Divero
{
struct DiveroSettings;

class AOStatement : public DSI::DSIStatement
{
public:
    // The catalog is the connection's current catalog now; later changes do not reach this statement.
    AOStatement(DSI::IConnection* in_connection, const DiveroSettings& in_settings,
                const std::string& in_catalog);
    ~AOStatement() override;

    DSI::IDataEngine* CreateDataEngine() override;
    // Divero runs one statement at a time: "FuncNotSupported".
    DSI::IBatchResult* ExecuteBatch(const std::vector<Support::orlek_wstring>& in_queries) override;

    // Nothing cuts a value to a maximum length or leaves a bound buffer unwritten: a maximum length or
    // SQL_RD_OFF is refused for the value in effect (0, SQL_RD_ON), which the caller answers with 01S02.
    bool IsValueSupported(DSI::DSIStmtPropertyKey in_key, Support::AttributeData* in_value) override;
    Support::AttributeData* GetNewSimilarValue(DSI::DSIStmtPropertyKey in_key,
                                               Support::AttributeData* in_value) override;

    // Marks the catalog call that may run cancelled: its requests to Glue end at once. May run on another
    // thread than the call.
    void OnCancel() override;
    // Sends the stop requests that the cancel left with the statement; a failed one is HY018.
    void CompleteCancel() override;
    // The next call starts uncancelled.
    void ClearCancel() override;

    AOPendingStops& GetPendingStops() { return m_pendingStops; }
    // Set from a cancel of a call on this statement until the next call starts (executes watch their own).
    const AOCancelFlag& GetCatalogCancel() const { return m_catalogCancel; }

    const DiveroSettings& GetSettings() const { return m_settings; }
    const std::string& GetCatalog() const { return m_catalog; }

private:
    const std::string m_catalog;
    const DiveroSettings& m_settings;
    AOPendingStops m_pendingStops;
    AOCancelFlag m_catalogCancel;
};
}  // namespace Divero
}  // namespace Orlek
