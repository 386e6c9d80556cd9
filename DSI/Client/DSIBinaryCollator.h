#pragma once

#include "DSI/Client/ICollation.h"
#include "Support/AutoPtr.h"
#include "Support/RightTrimmer.h"

namespace Orlek
{
namespace DSI
{

// Byte order of the right-trimmed operands; the shorter of two operands with
// an equal common prefix is the lesser.
class DSIBinaryCollator : public ICollator
{
public:
    explicit DSIBinaryCollator(Support::EncodingType in_encoding);

    int Compare(const void* in_string1, std::uint32_t in_length1, const void* in_string2,
                std::uint32_t in_length2) const override;

protected:
    Support::EncodingType m_encoding;

private:
    DSIBinaryCollator(const DSIBinaryCollator&) = delete;
    DSIBinaryCollator& operator=(const DSIBinaryCollator&) = delete;

    Support::AutoPtr<Support::RightTrimmer> m_trimmer1;
    Support::AutoPtr<Support::RightTrimmer> m_trimmer2;
};

}  // namespace DSI
}  // namespace Orlek
