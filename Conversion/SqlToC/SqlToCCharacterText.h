// The text of a character column as the SQL-to-C rules read it.
#pragma once

#include "Conversion/Common/TextScanning.h"
#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>
#include <memory>

namespace Orlek
{
namespace Support
{

// Whether the SQL type is WCHAR, WVARCHAR or WLONGVARCHAR.
bool IsWideCharacterType(TDWType in_sqlType);

// A narrow value as it lies, whatever encoding its column names; a wide one
// narrowed to one byte per code unit. A negative length other than the bulk
// sentinels counts as its magnitude, as the byte copy to C BINARY counts it.
class CharacterValueText
{
public:
    CharacterValueText(const void* in_source, std::int64_t in_length, bool in_isWide,
                       EncodingType in_encoding);

    // False when a wide code unit does not fit in one byte: no text a rule reads.
    bool IsValid() const { return m_isValid; }
    const char* GetText() const { return m_text; }
    std::int64_t GetLength() const { return m_length; }

private:
    std::unique_ptr<NarrowedText> m_narrowed;
    const char* m_text;
    std::int64_t m_length;
    bool m_isValid;
};

}  // namespace Support
}  // namespace Orlek
