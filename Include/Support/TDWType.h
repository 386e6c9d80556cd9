#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Every value, metadata and converter names its type with one of these, in the
// order of TDWTypeTable.h: the application (C) types first, the SQL types after
// them. The converter tables are indexed by this enumeration.
enum TDWType : int32_t
{
// clang-format off
#define TDW_TYPE(Type, OdbcCode, DefaultCType) Type,
#include "Support/TDWTypeTable.h"
// clang-format on
};

// Number of TDWType values: the converter tables are TDW_TYPE_COUNT square.
const int32_t TDW_TYPE_COUNT = 0
// clang-format off
#define TDW_TYPE(Type, OdbcCode, DefaultCType) +1
#include "Support/TDWTypeTable.h"
    ;
// clang-format on

// Whether a character or binary value buffer owns its memory.
enum TDWBufferOwnership : int32_t
{
    TDW_BUFFER_OWNED = 0,
    TDW_BUFFER_ATTACHED = 1
};

}  // namespace Support
}  // namespace Orlek
