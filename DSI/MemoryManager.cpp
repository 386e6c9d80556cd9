/*
 * Defines the message key constants and the range check for strategy numbers; nothing here keeps
 * state, and no memory is managed.
 */
#include "DSI/MemoryManager.h"

#include "Support/MessageKey.h"

namespace Orlek
{
namespace DSI
{

// The header's extern declarations give these constants external linkage; without that include,
// const would make them local to this file and other users would not link.
const char* const MF_EK_MEM_ALLOC_ERROR = MSG_KEY("DSIMemAllocErr");
const char* const MF_EK_SEEK_ERROR = MSG_KEY("SwapSeekError");
const char* const MF_EK_READ_ERROR = MSG_KEY("SwapReadError");
const char* const SWP_EK_INVALID_ROW_NUM = MSG_KEY("SwapInvalidRowNum");
const char* const SWP_EK_MEM_ALLOC_ERROR = MSG_KEY("DSIMemAllocErr");
const char* const SWP_INVALID_COL_NUM = MSG_KEY("SwapInvalidColumnNum");

namespace
{
const char* const SWP_EK_SEEK_ERROR = MSG_KEY("SwapSeekError");
const char* const SWP_EK_READ_ERROR = MSG_KEY("SwapReadError");
const char* const SWP_EK_LIMIT_ERROR = MSG_KEY("SwapLimitErr");
}  // namespace

bool MemoryManager::IsValidMemoryStrategy(std::uint16_t in_strategy)
{
    // The swap unit's private keys are only reserved; keep them referenced.
    (void)SWP_EK_SEEK_ERROR;
    (void)SWP_EK_READ_ERROR;
    (void)SWP_EK_LIMIT_ERROR;
    return (1 <= in_strategy) && (in_strategy <= 3);
}

}  // namespace DSI
}  // namespace Orlek
