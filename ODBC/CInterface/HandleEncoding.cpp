// The application's ANSI encoding behind any handle, for the ANSI diagnostic functions.
#include "ODBC/CInterface/HandleEncoding.h"

#include "ODBC/CInterface/HandleKinds.h"
#include "ODBC/CInterface/ProfileLogger.h"
#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace ODBC
{

namespace
{

template <typename HandleT>
Connection* FindOwningConnection(Driver& in_driver, SQLHANDLE in_handle, const char* in_functionName)
{
    HandleT* object = HandleKind<HandleT>::FindInFrame(in_driver, in_handle, in_functionName);
    if (nullptr == object)
    {
        LogInvalidHandle(in_driver.GetDSILog(), in_functionName, HandleKind<HandleT>::INVALID_HANDLE_TEXT);
        return nullptr;
    }
    return HandleKind<HandleT>::GetConnection(*object);
}

}  // namespace

Support::EncodingType GetAppCharEncodingFromHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                                   const char* in_functionName)
{
    Driver& driver = *Driver::GetDriver();
    Connection* connection = nullptr;
    switch (in_handleType)
    {
        case SQL_HANDLE_DBC:
            connection = FindOwningConnection<Connection>(driver, in_handle, in_functionName);
            break;
        case SQL_HANDLE_STMT:
            connection = FindOwningConnection<Statement>(driver, in_handle, in_functionName);
            break;
        case SQL_HANDLE_DESC:
            connection = FindOwningConnection<Descriptor>(driver, in_handle, in_functionName);
            break;
        default:
            break;
    }
    return (nullptr == connection) ? Support::orlek_wstring::s_appCharEncoding : connection->GetAppCharEncoding();
}

}  // namespace ODBC
}  // namespace Orlek
