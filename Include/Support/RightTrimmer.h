#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class IWStringConverter;

// Drops the trailing blanks and tabs of a text held as bytes in an encoding,
// so that values differing only in trailing blanks compare and hash alike.
class RightTrimmer
{
public:
    // The trimmed text: where it starts and how many bytes it keeps.
    struct TrimmedView
    {
        const std::uint8_t* m_data;
        std::uint32_t m_length;
    };

    virtual ~RightTrimmer() {}

    virtual TrimmedView RightTrim(const std::uint8_t* in_text, std::uint32_t in_length) = 0;

    // Works in place for the common encodings and through the system string
    // for the others.
    static AutoPtr<RightTrimmer> CreateRightTrimmer(EncodingType in_encoding);
};

// Trims whole code units in place; the view points into the caller's bytes.
// The blank and tab values are the units as they lie in memory.
template <typename Unit, Unit t_blank, Unit t_tab>
class InplaceRightTrimmer : public RightTrimmer
{
public:
    TrimmedView RightTrim(const std::uint8_t* in_text, std::uint32_t in_length) override;
};

// Converts into the system string, trims there and converts back into its
// own buffer; the view stays valid until the next call or destruction.
class CopyingRightTrimmer : public RightTrimmer
{
public:
    explicit CopyingRightTrimmer(EncodingType in_encoding);

    ~CopyingRightTrimmer() override;

    TrimmedView RightTrim(const std::uint8_t* in_text, std::uint32_t in_length) override;

private:
    CopyingRightTrimmer(const CopyingRightTrimmer&) = delete;
    CopyingRightTrimmer& operator=(const CopyingRightTrimmer&) = delete;

    void Reserve(std::uint64_t in_capacity);

    IWStringConverter* m_converter;
    orlek_wstring m_scratch;
    std::uint64_t m_capacity;
    std::uint8_t* m_buffer;
    EncodingType m_encoding;
};
}  // namespace Support
}  // namespace Orlek
