/*
 * Supplies the collator, LIKE matcher and hasher that treat text as encoded bytes. The collation
 * holds no state of its own; the encoding is passed to each create call, and objects meant to work
 * on the same text must be given the same encoding.
 */
#include "DSI/Client/DSIBinaryCollation.h"

#include "DSI/Client/DSIBinaryCollator.h"
#include "DSI/Client/DSIBinaryHasher.h"
#include "DSI/Client/DSIBinaryLikeMatcher.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

bool DSIBinaryCollation::IsEqual(const ICollation& in_other) const
{
    // Compares type ids rather than addresses, so two separate instances are equal.
    return GetTypeID() == in_other.GetTypeID();
}

const Support::orlek_wstring& DSIBinaryCollation::GetCollationName() const
{
    static const Support::orlek_wstring s_name("BINARY");
    return s_name;
}

const Support::TDWGuid& DSIBinaryCollation::GetTypeID() const
{
    static const Support::TDWGuid s_typeId("2AD49772-9E07-4671-8B5E-957A00EA36C7", true);
    return s_typeId;
}

ICollator* DSIBinaryCollation::CreateCollator(Support::EncodingType in_encoding) const
{
    // Each call makes a new object that the collation doesn't keep, so releasing it is left to the
    // caller.
    return new DSIBinaryCollator(in_encoding);
}

ILikeMatcher* DSIBinaryCollation::CreateLikeMatcher(const void* in_pattern, std::uint32_t in_patternLength,
                                                    const void* in_escape, std::uint32_t in_escapeLength,
                                                    Support::EncodingType in_encoding) const
{
    return new DSIBinaryLikeMatcher(in_pattern, in_patternLength, in_escape, in_escapeLength, in_encoding);
}

Support::IHasher* DSIBinaryCollation::CreateHasher(Support::EncodingType in_encoding) const
{
    // The trimming hasher is needed because the collator ignores trailing blanks: with the plain
    // one, "a" and "a " would compare equal but hash differently.
    return new DSIBinaryHasherWithRightTrimmer(in_encoding);
}

}  // namespace DSI
}  // namespace Orlek
