// The text of a character column as the SQL-to-C rules read it.
#include "Conversion/SqlToC/SqlToCCharacterText.h"

#include "Conversion/Common/PrimitiveTypesConversion.h"

namespace Orlek
{
namespace Support
{

// Tells the wide SQL character types apart and gives the rules a text view of one column value:
// the source buffer itself when narrow, else the narrowed form.
bool IsWideCharacterType(TDWType in_sqlType)
{
    return TDW_SQL_WCHAR == in_sqlType || TDW_SQL_WVARCHAR == in_sqlType ||
           TDW_SQL_WLONGVARCHAR == in_sqlType;
}

CharacterValueText::CharacterValueText(const void* in_source, std::int64_t in_length, bool in_isWide,
                                       EncodingType in_encoding)
    : m_text(static_cast<const char*>(in_source)),
      m_length(PrimitiveTypesConversion::GetBufferRoom(in_length)),
      m_isValid(true)
{
    if (in_isWide)
    {
        // Held by m_narrowed because the text pointer taken next depends on it; a narrow source is
        // just pointed at and must outlive this object.
        m_narrowed.reset(new NarrowedText(in_source, m_length, in_encoding));
        m_text = m_narrowed->GetText();
        m_length = m_narrowed->GetLength();
        m_isValid = m_narrowed->IsValid();
    }
}

}  // namespace Support
}  // namespace Orlek
