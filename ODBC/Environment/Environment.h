// The object behind an ODBC environment handle.
#pragma once

#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"

#include <sql.h>

namespace Orlek
{
namespace DSI
{
class IEnvironment;
}  // namespace DSI

namespace Support
{
class ILogger;
}  // namespace Support

namespace ODBC
{

class EnvironmentAttributes;
class EnvironmentState;

// Owns its data source twin, its attributes and its diagnostics, and runs the
// environment functions through its current state, one call at a time.
class Environment
{
public:
    explicit Environment(Support::AutoPtr<DSI::IEnvironment> in_dsiEnvironment);
    ~Environment();

    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    SQLRETURN SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle, SQLHANDLE* out_handle);
    SQLRETURN SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle);
    // 0 SQL_COMMIT or 1 SQL_ROLLBACK.
    SQLRETURN SQLEndTran(SQLSMALLINT in_completionType);
    SQLRETURN SQLGetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                            SQLINTEGER* out_stringLength);
    SQLRETURN SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);

    EnvironmentAttributes* GetAttributes() { return m_attributes.Get(); }
    DiagManager& GetDiagManager() { return m_diagManager; }
    DSI::IEnvironment& GetDSIEnvironment() { return *m_dsiEnvironment; }
    Support::ILogger* GetLog() { return m_log; }

private:
    enum ResultRule
    {
        // The call's own result, SQL_SUCCESS turned into SQL_SUCCESS_WITH_INFO after a warning.
        RESULT_WITH_WARNINGS,
        // SQL_SUCCESS whatever the call returned.
        RESULT_ALWAYS_SUCCESS
    };

    template <typename Body>
    SQLRETURN RunInFrame(const char* in_functionName, ResultRule in_rule, bool in_isNoDataAnswer,
                         Body in_body);
    SQLRETURN PostFailure(const char* in_functionName);
    void Install(EnvironmentState* in_nextState);
    void LogAttribute(const char* in_functionName, SQLINTEGER in_attribute);

    Support::AutoPtr<DSI::IEnvironment> m_dsiEnvironment;
    Support::AutoPtr<EnvironmentState> m_state;
    Support::ILogger* m_log;
    DiagManager m_diagManager;
    Support::AutoPtr<EnvironmentAttributes> m_attributes;
    Support::CriticalSection m_functionLock;
};

}  // namespace ODBC
}  // namespace Orlek
