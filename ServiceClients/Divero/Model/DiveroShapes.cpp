/*
 * Converts the nested shapes from and to JSON, with code expanded from the same member lists that
 * declare their fields. The access letter of a shape picks its reader, its writer or both, and a
 * reader marks a member as set only when the codec reports that it was read.
 */
#include "ServiceClients/Divero/Model/DiveroShapes.h"

#include <cctype>

#include "ServiceClients/Divero/Model/DiveroJsonCodec.h"

namespace Aws
{
namespace Divero
{
namespace Model
{
// Lowers the first letter only: "VarCharValue" becomes "varCharValue", but "URLName" would become
// "uRLName". An empty name comes back empty.
std::string Codec::LowerCamel(const char* in_upperName)
{
    std::string name(in_upperName);
    if (!name.empty())
    {
        // std::tolower is undefined for negative values other than EOF, which a plain char can
        // hold, hence the cast to unsigned char.
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    }
    return name;
}

// clang-format off
#define DIVERO_READ_ONE_SPELLING(T_, N_)         \
    if (Codec::ReadMember(in_json, #N_, m_##N_)) \
    {                                            \
        m_##N_##HasBeenSet = true;               \
    }
// The braces give each member its own s_lowerName inside the one operator=, and being static it is
// built on the first read only.
#define DIVERO_READ_TWO_SPELLINGS(T_, N_)                                               \
    {                                                                                   \
        static const std::string s_lowerName = Codec::LowerCamel(#N_);                  \
        if (Codec::ReadMemberEitherSpelling(in_json, s_lowerName.c_str(), #N_, m_##N_)) \
        {                                                                               \
            m_##N_##HasBeenSet = true;                                                  \
        }                                                                               \
    }
// Assignment raises flags but never lowers them, so a flag set by an earlier read stays set when
// an object is reused.
#define DIVERO_DEFINE_READER(S_, READ_)                   \
    S_::S_(Aws::Utils::Json::JsonView in_json)            \
    {                                                     \
        *this = in_json;                                  \
    }                                                     \
    S_& S_::operator=(Aws::Utils::Json::JsonView in_json) \
    {                                                     \
        DIVERO_SHAPE_##S_(READ_)                          \
        return *this;                                     \
    }
#define DIVERO_DEFINE_WRITER(S_)                    \
    Aws::Utils::Json::JsonValue S_::Jsonize() const \
    {                                               \
        Aws::Utils::Json::JsonValue json;           \
        DIVERO_SHAPE_##S_(DIVERO_WRITE_FLAGGED)     \
        return json;                                \
    }

#define DIVERO_SHAPE_DEFINE_R(S_) DIVERO_DEFINE_READER(S_, DIVERO_READ_ONE_SPELLING)
#define DIVERO_SHAPE_DEFINE_R2(S_) DIVERO_DEFINE_READER(S_, DIVERO_READ_TWO_SPELLINGS)
#define DIVERO_SHAPE_DEFINE_W(S_) DIVERO_DEFINE_WRITER(S_)
#define DIVERO_SHAPE_DEFINE_RW(S_)                     \
    DIVERO_DEFINE_READER(S_, DIVERO_READ_ONE_SPELLING) \
    DIVERO_DEFINE_WRITER(S_)

// The letter is pasted onto the macro name: R2 selects DIVERO_SHAPE_DEFINE_R2, so a new letter
// needs a macro here and its READ and WRITE counterparts in the header.
#define DIVERO_DEFINE_SHAPE(S_, A_) DIVERO_SHAPE_DEFINE_##A_(S_)

DIVERO_SHAPES(DIVERO_DEFINE_SHAPE)
// clang-format on
}  // namespace Model
}  // namespace Divero
}  // namespace Aws
