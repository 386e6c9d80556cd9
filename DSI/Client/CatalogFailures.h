// The failures shared by the steps of a catalog call.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace DSI
{

// The failures that several steps of a catalog call share: an unknown
// catalog table or output-column tag, reported with its number.
[[noreturn]] void ThrowInvalidMetadataTableID(std::int32_t in_tableId);
[[noreturn]] void ThrowInvalidColumnTag(std::int32_t in_tag);

}  // namespace DSI
}  // namespace Orlek
