#include <vector>

#include "AwsCore/Aws.h"
#include "AwsCore/Utils/EnumParseOverflowContainer.h"
#include "AwsCore/Utils/HashingUtils.h"
#include "ServiceClients/Divero/Model/DiveroModelTypes.h"

namespace Aws
{
namespace Divero
{
namespace Model
{
namespace
{
// The hashes of one enumeration's names, computed on first use and read-only afterwards.
class EnumNames
{
public:
    EnumNames(std::initializer_list<const char*> in_names) : m_names(in_names)
    {
        for (const char* name : m_names)
        {
            m_hashes.push_back(Aws::Utils::HashingUtils::HashString(name));
        }
    }

    // A known name gives its value; an unknown one its hash, kept with the name so that it can be
    // written back. An unknown name that cannot be told apart that way (its hash is a known value or
    // another kept name's, or no more names are kept) reads as NOT_SET.
    int ValueForName(const std::string& in_name) const
    {
        const int hash = Aws::Utils::HashingUtils::HashString(in_name.c_str());
        for (size_t i = 0; i < m_hashes.size(); ++i)
        {
            if (m_hashes[i] == hash && in_name == m_names[i])
            {
                return static_cast<int>(i) + 1;
            }
        }
        if (hash >= 0 && static_cast<size_t>(hash) <= m_names.size())
        {
            return 0;
        }
        Aws::Utils::EnumParseOverflowContainer* overflow = Aws::GetEnumOverflowContainer();
        if (overflow == nullptr || !overflow->StoreOverflow(hash, in_name))
        {
            return 0;
        }
        return hash;
    }

    std::string NameForValue(int in_value) const
    {
        if (in_value >= 1 && static_cast<size_t>(in_value) <= m_names.size())
        {
            return m_names[static_cast<size_t>(in_value) - 1];
        }
        Aws::Utils::EnumParseOverflowContainer* overflow = Aws::GetEnumOverflowContainer();
        return overflow == nullptr ? std::string() : overflow->RetrieveOverflow(in_value);
    }

private:
    std::vector<const char*> m_names;
    std::vector<int> m_hashes;
};
}  // namespace

#define DIVERO_ENUM_NAME(N_) #N_,
#define DIVERO_DEFINE_ENUM(E_)                                                  \
    namespace E_##Mapper                                                        \
    {                                                                           \
        static const EnumNames& Names()                                         \
        {                                                                       \
            static const EnumNames s_names{DIVERO_ENUM_##E_(DIVERO_ENUM_NAME)}; \
            return s_names;                                                     \
        }                                                                       \
        E_ Get##E_##ForName(const std::string& in_name)                         \
        {                                                                       \
            return static_cast<E_>(Names().ValueForName(in_name));              \
        }                                                                       \
        std::string GetNameFor##E_(E_ in_value)                                 \
        {                                                                       \
            return Names().NameForValue(static_cast<int>(in_value));            \
        }                                                                       \
    }

DIVERO_ENUMS(DIVERO_DEFINE_ENUM)
}  // namespace Model
}  // namespace Divero
}  // namespace Aws
