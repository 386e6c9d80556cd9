/*
 * Looks up an enumerator's text in an array generated from the shared type table, whose rows must
 * therefore stand in enumerator order.
 */
#include "Support/TypedDataWrapper/TDWTypeNames.h"

namespace Orlek
{
namespace Support
{

const char* GetTDWTypeEnumeratorName(TDWType in_type)
{
    static const char* const s_names[TDW_TYPE_COUNT] = {
// clang-format off
#define TDW_TYPE(Type, OdbcCode, DefaultCType) #Type,
#include "Support/TDWTypeTable.h"
// clang-format on
    };
    if (in_type < 0 || in_type >= TDW_TYPE_COUNT)
    {
        return nullptr;
    }
    return s_names[in_type];
}

}  // namespace Support
}  // namespace Orlek
