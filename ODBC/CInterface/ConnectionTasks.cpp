// The work of the connection functions that go through the dispatcher, for both text forms.
#include "ODBC/CInterface/ConnectionTasks.h"

#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/Attributes/ConnectionAttributesInfo.h"
#include "ODBC/Attributes/StatementAttributesInfo.h"
#include "ODBC/CInterface/AnsiStrings.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Orlek
{
namespace ODBC
{

namespace
{


}  // namespace

// Carries out the dispatched connection calls, with one DoSynchronously specialization for each
// text form. The wide forms (true) pass the parameters on to the Connection as they came; the ANSI
// forms (false) widen the input, call the same wide method and, where text comes back, narrow it
// into the application's buffer. For attributes, GetConnectionAttributeType decides whether a
// value is text at all, and an unknown attribute ends in ThrowUnknownAttribute. Nothing is kept
// here between calls: the state lies in the Connection and the caller's buffers.
template <>
SQLRETURN SQLConnectTask<true>::DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters)
{
    return io_connection.SQLConnectW(in_parameters.ServerName, in_parameters.NameLength1, in_parameters.UserName,
                                     in_parameters.NameLength2, in_parameters.Authentication,
                                     in_parameters.NameLength3);
}

// Widens all three texts before connecting. The WideInput objects are named locals so that the
// pointers from Get stay valid until SQLConnectW returns.
template <>
SQLRETURN SQLConnectTask<false>::DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters)
{
    const WideInput serverName(in_parameters.ServerName, in_parameters.NameLength1, LengthUnit::CHARACTERS);
    const WideInput userName(in_parameters.UserName, in_parameters.NameLength2, LengthUnit::CHARACTERS);
    const WideInput authentication(in_parameters.Authentication, in_parameters.NameLength3,
                                   LengthUnit::CHARACTERS);
    // The lengths come from the widened texts, not from the NameLength parameters, as conversion
    // can change the count: in UTF-8, a letter of two bytes becomes one wide unit.
    return io_connection.SQLConnectW(serverName.Get(), ToSmallLength(serverName.GetLength()), userName.Get(),
                                     ToSmallLength(userName.GetLength()), authentication.Get(),
                                     ToSmallLength(authentication.GetLength()));
}

template <>
SQLRETURN SQLDriverConnectTask<true>::DoSynchronously(Connection& io_connection,
                                                      const TaskParameters& in_parameters)
{
    return io_connection.SQLDriverConnectW(in_parameters.WindowHandle, in_parameters.InConnectionString,
                                           in_parameters.StringLength1, in_parameters.OutConnectionString,
                                           in_parameters.BufferLength, in_parameters.StringLength2Ptr,
                                           in_parameters.DriverCompletion);
}

// Checks the output length, widens the connection string, then connects with a scratch buffer
// whose text is narrowed for the application.
template <>
SQLRETURN SQLDriverConnectTask<false>::DoSynchronously(Connection& io_connection,
                                                       const TaskParameters& in_parameters)
{
    // Refused before anything is converted or connected, so a bad length cannot leave an open
    // connection behind a failed call. A length of 0 passes. Unlike in SQLNativeSql, the pointers
    // play no part in the check.
    if (0 > in_parameters.BufferLength)
    {
        return RefuseBufferLength(io_connection.GetDiagManager());
    }
    const WideInput input(in_parameters.InConnectionString, in_parameters.StringLength1, LengthUnit::CHARACTERS);
    // ONCE matters because the wide call has a lasting effect: repeating it, say with a larger
    // scratch buffer, would try to connect a second time. The flag before it is false, as
    // SQLDriverConnect has no SQL_NEED_DATA step; browsing passes true.
    return CallWithNarrowCharacters(
        io_connection.GetDiagManager(), io_connection.GetAppCharEncoding(), in_parameters.OutConnectionString,
        in_parameters.BufferLength, in_parameters.StringLength2Ptr,
        [&](SQLWCHAR* io_scratch, SQLINTEGER in_scratchLength)
        {
            return io_connection.SQLDriverConnectW(in_parameters.WindowHandle, input.Get(),
                                                   ToSmallTextLength(input), io_scratch,
                                                   ToSmallLength(in_scratchLength), in_parameters.StringLength2Ptr,
                                                   in_parameters.DriverCompletion);
        },
        false, WideCallKind::ONCE);
}

template <>
SQLRETURN SQLBrowseConnectTask<true>::DoSynchronously(Connection& io_connection,
                                                      const TaskParameters& in_parameters)
{
    return io_connection.SQLBrowseConnectW(in_parameters.InConnectionString, in_parameters.StringLength1,
                                           in_parameters.OutConnectionString, in_parameters.BufferLength,
                                           in_parameters.StringLength2Ptr);
}

// Has the same shape as the ANSI driver connect. Each browsing step converts its own input afresh,
// and the progress between steps is left to the connection.
template <>
SQLRETURN SQLBrowseConnectTask<false>::DoSynchronously(Connection& io_connection,
                                                       const TaskParameters& in_parameters)
{
    // Stops before the wide call, so a refused length does not use up a browsing step.
    if (0 > in_parameters.BufferLength)
    {
        return RefuseBufferLength(io_connection.GetDiagManager());
    }
    const WideInput input(in_parameters.InConnectionString, in_parameters.StringLength1, LengthUnit::CHARACTERS);
    // Browsing asks for more attributes with SQL_NEED_DATA and the text that lists them.
    return CallWithNarrowCharacters(
        io_connection.GetDiagManager(), io_connection.GetAppCharEncoding(), in_parameters.OutConnectionString,
        in_parameters.BufferLength, in_parameters.StringLength2Ptr,
        [&](SQLWCHAR* io_scratch, SQLINTEGER in_scratchLength)
        {
            return io_connection.SQLBrowseConnectW(input.Get(), ToSmallTextLength(input), io_scratch,
                                                   ToSmallLength(in_scratchLength), in_parameters.StringLength2Ptr);
        },
        true, WideCallKind::ONCE);
}

// Looks the attribute up in three places and takes the first match: standard connection
// attributes, statement attributes, then custom ones. SQLGetConnectAttr and the ANSI setter both
// rely on it to choose between converting a value and passing it through.
Support::AttributeType GetConnectionAttributeType(Connection& in_connection, SQLINTEGER in_attribute)
{
    const ConnectionAttributesInfo& standard = ConnectionAttributesInfo::GetInstance();
    if (standard.IsConnectionAttribute(in_attribute))
    {
        return standard.GetAttributeType(in_attribute);
    }
    // A statement attribute set on the connection is the default of its statements, kept by the store as
    // it keeps it for the wide call: only the text bridge has to know that none of them is text.
    const StatementAttributesInfo& statement = StatementAttributesInfo::GetInstance();
    if (statement.IsStatementAttribute(in_attribute))
    {
        return statement.GetAttributeType(in_attribute);
    }
    // Custom attributes are asked of this connection's own store, which is why the function needs
    // a Connection. The two tables before it are shared instances.
    ConnectionAttributes* attributes = in_connection.GetAttributes();
    if (attributes->IsCustomAttribute(in_attribute))
    {
        return attributes->GetCustomAttributeType(in_attribute);
    }
    // No return follows, as this call always throws; callers never receive a type for an unknown
    // attribute.
    ThrowUnknownAttribute(in_attribute);
}

// Puts the attribute number into the message as decimal text, so 30000 appears as "30000".
void ThrowUnknownAttribute(SQLINTEGER in_attribute)
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_OPT_IDENT, Support::ODBC_ERROR,
                                        MSG_KEY("InvalidAttrIdent"),
                                        {Support::orlek_wstring(std::to_string(in_attribute))}));
}

// Passes the value on untouched, whatever its type. The ANSI form also calls it for values that
// need no conversion.
template <>
SQLRETURN SQLSetConnectAttrTask<true>::DoSynchronously(Connection& io_connection,
                                                       const TaskParameters& in_parameters)
{
    return io_connection.SQLSetConnectAttr(in_parameters.Attribute, in_parameters.Value,
                                           in_parameters.StringLength);
}

template <>
SQLRETURN SQLSetConnectAttrTask<false>::DoSynchronously(Connection& io_connection,
                                                        const TaskParameters& in_parameters)
{
    // The lookup comes before the null check, so an unknown attribute throws even when its value
    // is null.
    const bool isText =
        Support::ATTR_WSTRING == GetConnectionAttributeType(io_connection, in_parameters.Attribute);
    // A numeric attribute may carry its number in the pointer itself: a login timeout of 30
    // arrives as the pointer value 30, and reading that as text would access address 30. A null
    // text has nothing to convert and goes on with its length as given.
    if (!isText || (nullptr == in_parameters.Value))
    {
        return SQLSetConnectAttrTask<true>::DoSynchronously(io_connection, {in_parameters.Attribute,
                                                                            in_parameters.Value,
                                                                            in_parameters.StringLength});
    }
    // ODBC counts attribute strings in bytes, in the wide form too: "abc" is 3 bytes narrow but 6
    // with two-byte characters. The length passed on therefore has to be that of the widened
    // value, not StringLength.
    const WideInput value(static_cast<SQLCHAR*>(in_parameters.Value), in_parameters.StringLength,
                          LengthUnit::BYTES);
    return io_connection.SQLSetConnectAttr(in_parameters.Attribute, value.Get(), value.GetLength());
}

}  // namespace ODBC
}  // namespace Orlek
