#pragma once

#include "DSI/DSITypes.h"
#include "DSI/IWarningSource.h"
#include "Support/AttributeType.h"

#include <vector>

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace DSI
{

class IBatchResult;
class IConnection;
class IDataEngine;
class InterceptingWarningListener;

class IStatement : public IWarningSource
{
public:
    IStatement();

    // Deletes the batch interceptor.
    virtual ~IStatement();

    virtual void ClonePropertyMap(DSIStmtPropertyKeyValueMap& out_properties) = 0;
    // The caller owns the engine.
    virtual IDataEngine* CreateDataEngine() = 0;
    // Runs each text as a direct execution without parameters, one after another; the
    // caller owns the result. A failing text becomes an entry of its errors, and the batch
    // goes on unless bit 0 of DSI_CONN_STOP_BATCH_ON_ERROR is set. Warnings reach the
    // statement's listener at once.
    virtual IBatchResult* ExecuteBatch(const std::vector<Support::orlek_wstring>& in_queries);
    // Shared with the statement: a set on another thread replaces it there, and this one lives on.
    virtual Support::AttributeValue GetCustomProperty(std::int32_t in_key) = 0;
    virtual Support::AttributeType GetCustomPropertyType(std::int32_t in_key) = 0;
    virtual Support::ILogger* GetLog() = 0;
    // The nearest supported value, owned by the caller, or null when there is none.
    virtual Support::AttributeData* GetNewSimilarValue(DSIStmtPropertyKey in_key,
                                                       Support::AttributeData* in_value) = 0;
    virtual IConnection* GetParentConnection() = 0;
    // Shared with the statement: a set on another thread replaces it there, and this one lives on.
    virtual Support::AttributeValue GetProperty(DSIStmtPropertyKey in_key) = 0;
    virtual bool IsCustomProperty(std::int32_t in_key) = 0;
    virtual bool IsValueSupported(DSIStmtPropertyKey in_key, Support::AttributeData* in_value) = 0;
    virtual void NotifyCursorNameChange(const Support::orlek_wstring& in_cursorName) = 0;
    virtual void SetCustomProperty(std::int32_t in_key, Support::AttributeData* in_value) = 0;
    // Takes ownership of in_value.
    virtual void SetProperty(DSIStmtPropertyKey in_key, Support::AttributeData* in_value) = 0;
    // Called by another thread while an operation runs.
    virtual void OnCancel() = 0;
    // Called by the same cancel after OnCancel and the executor's CancelExecute, once it has let go of
    // the statement's locks: the slow part of a cancel, such as a request asking a server to stop,
    // belongs here, so that the cancelled operation can return meanwhile. May throw.
    virtual void CompleteCancel() = 0;
    virtual void ClearCancel() = 0;

private:
    IStatement(const IStatement&) = delete;
    IStatement& operator=(const IStatement&) = delete;

    // Made by the first batch, kept for later ones.
    InterceptingWarningListener* m_batchInterceptor;
};

}  // namespace DSI
}  // namespace Orlek
