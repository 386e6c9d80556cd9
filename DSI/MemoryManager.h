#pragma once

#include <cstdint>

namespace Orlek
{
namespace DSI
{

// Message keys reserved for a memory manager and swap files; this data store
// interface has neither, but the keys stay taken in the message files.
extern const char* const MF_EK_MEM_ALLOC_ERROR;
extern const char* const MF_EK_SEEK_ERROR;
extern const char* const MF_EK_READ_ERROR;
extern const char* const SWP_EK_INVALID_ROW_NUM;
extern const char* const SWP_EK_MEM_ALLOC_ERROR;
extern const char* const SWP_INVALID_COL_NUM;

class MemoryManager
{
public:
    // The strategies 1, 2 and 3 exist.
    static bool IsValidMemoryStrategy(std::uint16_t in_strategy);
};

}  // namespace DSI
}  // namespace Orlek
