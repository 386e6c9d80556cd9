#pragma once

#include "Support/EncodingType.h"
#include "Support/TDWGuid.h"
#include "Support/ThreadSafeSharedObject.h"
#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class IHasher;
}

namespace DSI
{

// Orders two encoded texts.
class ICollator
{
public:
    virtual ~ICollator() {}

    // Negative, zero or positive; lengths are in bytes.
    virtual int Compare(const void* in_string1, std::uint32_t in_length1, const void* in_string2,
                        std::uint32_t in_length2) const = 0;
};

// A compiled LIKE pattern.
class ILikeMatcher
{
public:
    virtual ~ILikeMatcher() {}

    // Whether the whole text matches the pattern; the length is in bytes.
    virtual bool Match(const void* in_text, std::uint32_t in_length) const = 0;
};

// How the character values of a column compare, match LIKE patterns and hash.
// Shared by reference count; the factories hand their objects to the caller.
class ICollation : public Support::ThreadSafeSharedObject
{
public:
    virtual ~ICollation() {}

    virtual bool IsEqual(const ICollation& in_other) const = 0;

    virtual const Support::orlek_wstring& GetCollationName() const = 0;

    virtual const Support::TDWGuid& GetTypeID() const = 0;

    virtual ICollator* CreateCollator(Support::EncodingType in_encoding) const = 0;

    virtual ILikeMatcher* CreateLikeMatcher(const void* in_pattern, std::uint32_t in_patternLength,
                                            const void* in_escape, std::uint32_t in_escapeLength,
                                            Support::EncodingType in_encoding) const = 0;

    virtual Support::IHasher* CreateHasher(Support::EncodingType in_encoding) const = 0;
};

}  // namespace DSI
}  // namespace Orlek
