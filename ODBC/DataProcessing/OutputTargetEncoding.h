// The encoding an application's character target expects.
#pragma once

#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{
class IConnection;
}  // namespace DSI

namespace ODBC
{

// SQL_C_WCHAR: the driver manager's; SQL_C_CHAR: the connection's application
// encoding; any other type has none (ENC_INVALID).
Support::EncodingType TargetEncodingOf(std::int16_t in_cType, DSI::IConnection& in_connection);

}  // namespace ODBC
}  // namespace Orlek
