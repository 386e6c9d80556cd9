// The component ids that select a message file.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Component ids select the message file that holds a key. Data sources use
// ids above SUPPORT_ERROR for their own files; 0 marks a ready text.
const std::int32_t ODBC_ERROR = 1;
const std::int32_t DSI_ERROR = 2;
const std::int32_t SUPPORT_ERROR = 3;

}  // namespace Support
}  // namespace Orlek
