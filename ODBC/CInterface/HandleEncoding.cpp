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

// The owning connection is read while the handle's object is held, which
// keeps the connection alive too.
template <typename HandleT>
Support::EncodingType OwningConnectionEncoding(Driver& in_driver, SQLHANDLE in_handle, const char* in_functionName)
{
    const HandleHold<HandleT> object = HandleKind<HandleT>::Find(in_handle, HoldKind::ADMITTED_CALL);
    if (nullptr == object.Get())
    {
        LogInvalidHandle(in_driver.GetDSILog(), in_functionName, HandleKind<HandleT>::INVALID_HANDLE_TEXT);
        return Support::orlek_wstring::s_appCharEncoding;
    }
    Connection* connection = HandleKind<HandleT>::GetConnection(*object);
    return (nullptr == connection) ? Support::orlek_wstring::s_appCharEncoding : connection->GetAppCharEncoding();
}

}  // namespace

Support::EncodingType GetAppCharEncodingFromHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                                   const char* in_functionName)
{
    Driver& driver = *Driver::GetDriver();
    switch (in_handleType)
    {
        case SQL_HANDLE_DBC:
            return OwningConnectionEncoding<Connection>(driver, in_handle, in_functionName);
        case SQL_HANDLE_STMT:
            return OwningConnectionEncoding<Statement>(driver, in_handle, in_functionName);
        case SQL_HANDLE_DESC:
            return OwningConnectionEncoding<Descriptor>(driver, in_handle, in_functionName);
        default:
            return Support::orlek_wstring::s_appCharEncoding;
    }
}

}  // namespace ODBC
}  // namespace Orlek
