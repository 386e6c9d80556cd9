#pragma once

#include "DSI/Client/ICollation.h"

namespace Orlek
{
namespace DSI
{

// Compares encoded bytes after dropping trailing blanks and tabs, and matches
// LIKE patterns code unit by code unit without decoding.
class DSIBinaryCollation : public ICollation
{
public:
    DSIBinaryCollation() {}

    bool IsEqual(const ICollation& in_other) const override;

    // "BINARY".
    const Support::orlek_wstring& GetCollationName() const override;

    const Support::TDWGuid& GetTypeID() const override;

    ICollator* CreateCollator(Support::EncodingType in_encoding) const override;

    // Throws "InvalidEscapeChar" (22019) or "InvalidEscapeSequence" (22025).
    ILikeMatcher* CreateLikeMatcher(const void* in_pattern, std::uint32_t in_patternLength,
                                    const void* in_escape, std::uint32_t in_escapeLength,
                                    Support::EncodingType in_encoding) const override;

    // Hashes the text without its trailing blanks and tabs.
    Support::IHasher* CreateHasher(Support::EncodingType in_encoding) const override;
};

}  // namespace DSI
}  // namespace Orlek
