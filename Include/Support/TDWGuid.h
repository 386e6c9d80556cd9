#pragma once

#include <cstddef>
#include <cstdint>

namespace Orlek
{
namespace Support
{

// A GUID laid out like the ODBC SQLGUID structure, followed by a validity flag.
struct TDWGuid
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
    bool m_isValid;

    // The length of the text form, without braces or terminator.
    static const size_t TEXT_LENGTH = 36;

    TDWGuid();
    TDWGuid(const char* in_text, bool in_strict);

    TDWGuid(const TDWGuid&) = default;
    TDWGuid& operator=(const TDWGuid& in_other);
    bool operator==(const TDWGuid& in_other) const;
    bool operator!=(const TDWGuid& in_other) const { return !(*this == in_other); }

    // Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", optionally in braces and blanks.
    void Set(const char* in_text, size_t in_length, bool in_strict);

    bool IsValid() const { return m_isValid; }

    // Writes the 36 upper-case characters, and a NUL after them when asked.
    void ToCharArray(char* out_text, bool in_terminate) const;

    // The valid flag does not enter the hash.
    uint64_t Hash(const uint8_t* in_data, uint32_t in_seed) const;
};

}  // namespace Support
}  // namespace Orlek
