// Value types shared by every Divero model: the collection aliases the model
// table uses and the enumerations with their name mappers.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ServiceClients/Divero/Model/DiveroModelTable.h"

namespace Aws
{
namespace Divero
{
namespace Model
{
using StringList = std::vector<std::string>;
using StringMap = std::map<std::string, std::string>;

// clang-format off
#define DIVERO_ENUMERATOR(N_) N_,
#define DIVERO_DECLARE_ENUM(E_)                                                      \
    enum class E_ : int                                                              \
    {                                                                                \
        NOT_SET = 0,                                                                 \
        DIVERO_ENUM_##E_(DIVERO_ENUMERATOR)                                          \
    };                                                                               \
    namespace E_##Mapper                                                             \
    {                                                                                \
        /* A name outside the table is kept in the overflow store under its hash. */ \
        E_ Get##E_##ForName(const std::string& in_name);                             \
        std::string GetNameFor##E_(E_ in_value);                                     \
    }                                                                                \
    /* Overloads through which the JSON codec reaches every enumeration alike. */    \
    inline E_ ValueFromName(const std::string& in_name, E_*)                         \
    {                                                                                \
        return E_##Mapper::Get##E_##ForName(in_name);                                \
    }                                                                                \
    inline std::string NameOf(E_ in_value)                                           \
    {                                                                                \
        return E_##Mapper::GetNameFor##E_(in_value);                                 \
    }

DIVERO_ENUMS(DIVERO_DECLARE_ENUM)
// clang-format on

#undef DIVERO_DECLARE_ENUM
#undef DIVERO_ENUMERATOR
}  // namespace Model
}  // namespace Divero
}  // namespace Aws
