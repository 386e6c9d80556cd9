// The scope that reports one ODBC call's start and end to the data source's event callback.
#pragma once

#include "ODBC/Connection/ODBCFunctionId.h"
#include "Support/ThreadPool.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{
class IConnection;
class IEnvironment;
class IStatement;
}  // namespace DSI

namespace ODBC
{

// Lives on the stack of the thread that performs the call. It reports the
// end only when a start was reported, so a call that fails before its start
// (an unknown handle, a throwing start callback) reports nothing.
class EventHandlerHelper
{
public:
    // Copies the driver's callback; reports nothing yet.
    explicit EventHandlerHelper(ODBCFunctionId in_functionId);
    // With the callback given, for a caller that already holds the driver.
    EventHandlerHelper(ODBCFunctionId in_functionId, Support::ThreadEventHandler in_eventHandler);
    ~EventHandlerHelper();

    EventHandlerHelper(const EventHandlerHelper&) = delete;
    EventHandlerHelper& operator=(const EventHandlerHelper&) = delete;

    // A null object is a broken invariant: every handle owns its twin.
    void StartEnvironmentFunction(DSI::IEnvironment* in_environment);
    void StartConnectionFunction(DSI::IConnection* in_connection);
    void StartStatementFunction(DSI::IStatement* in_statement);

private:
    void Start(Support::ThreadEventID in_event, void* in_object);

    ODBCFunctionId m_functionId;
    Support::ThreadEventHandler m_eventHandler;
    bool m_isStarted;
};

}  // namespace ODBC
}  // namespace Orlek
