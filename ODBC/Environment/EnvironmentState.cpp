// The states of an environment handle (E1, and the base the others share).
#include "ODBC/Environment/EnvironmentState.h"

#include "ODBC/Attributes/EnvironmentAttributes.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace ODBC
{

void EnvironmentState::SQLGetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                     SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    m_environment->GetAttributes()->GetAttribute(in_attribute, out_value, in_bufferLength, out_stringLength);
}

void EnvironmentState::CheckAllocatedType(SQLSMALLINT in_handleType)
{
    // Statements and descriptors are allocated on connections.
    if (SQL_HANDLE_DBC != in_handleType)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("AllocNonConnInEnv")));
    }
}

SQLHANDLE EnvironmentState::AllocateConnection()
{
    // Connection handles arrive with the connection layer; until then they are refused plainly.
    ORLEK_THROW(Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR,
                                        MSG_KEY("ConnAllocNotSupported")));
}

EnvironmentStateResult EnvironmentState1Allocated::SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE,
                                                                  SQLHANDLE* out_handle)
{
    CheckAllocatedType(in_handleType);
    *out_handle = AllocateConnection();
    return {nullptr, SQL_SUCCESS};
}

EnvironmentStateResult EnvironmentState1Allocated::SQLEndTran(SQLSMALLINT)
{
    return {nullptr, SQL_ERROR};
}

EnvironmentState* EnvironmentState1Allocated::SQLFreeHandle(SQLSMALLINT, SQLHANDLE)
{
    ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidFreeHandleOperationInEnvAllocState")));
}

void EnvironmentState1Allocated::SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                               SQLINTEGER in_stringLength)
{
    m_environment->GetAttributes()->SetAttribute(in_attribute, in_value, in_stringLength);
}

}  // namespace ODBC
}  // namespace Orlek
