// The application's ANSI encoding behind any handle, for the ANSI diagnostic functions.
#pragma once

#include "Support/EncodingType.h"

#include <sql.h>

namespace Orlek
{
namespace ODBC
{

// The encoding cached on the connection behind the handle (the connection
// itself, a statement's or a descriptor's); the process-wide application
// encoding for an environment, another type or an unknown handle, which is
// logged under in_functionName.
Support::EncodingType GetAppCharEncodingFromHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                                   const char* in_functionName);

}  // namespace ODBC
}  // namespace Orlek
