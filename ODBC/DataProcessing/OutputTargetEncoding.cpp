// The encoding an application's character target expects.
#include "ODBC/DataProcessing/OutputTargetEncoding.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "Support/AttributeData.h"
#include "Support/orlek_wstring.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

// Chooses the encoding by C type alone: wide targets use a fixed driver-manager encoding, narrow
// ones a property read from the connection on each call.
Support::EncodingType TargetEncodingOf(std::int16_t in_cType, DSI::IConnection& in_connection)
{
    if (SQL_C_WCHAR == in_cType)
    {
        return Support::orlek_wstring::s_driverManagerEncoding;
    }
    if (SQL_C_CHAR == in_cType)
    {
        // A connection without this property gives null, so a SQL_C_CHAR target can also end with
        // ENC_INVALID.
        const Support::AttributeValue encoding = in_connection.GetProperty(DSI::DSI_CONN_APP_CHAR_ENCODING);
        return (nullptr == encoding) ? Support::ENC_INVALID
                                     : static_cast<Support::EncodingType>(encoding->GetInt16Value());
    }
    return Support::ENC_INVALID;
}

}  // namespace ODBC
}  // namespace Orlek
