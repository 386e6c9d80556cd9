/*
 * Supplies the neutral starting state of type metadata: no kind, zero sizes, an invalid encoding
 * and all flags off. Numbered fields are refused at this level, and the custom field map is empty.
 */
#include "Support/TypeMetadata.h"

#include "Support/TypedDataWrapper/TDWErrors.h"

namespace Orlek
{
namespace Support
{

TypeMetadata::TypeMetadata()
    : m_tdwType(TDW_SQL_NOTYPE),
      m_numPrecRadix(0),
      m_octetLength(0),
      m_encoding(ENC_INVALID),
      m_isApproximateNumeric(false),
      m_isBinary(false),
      m_isCharacter(false),
      m_isDatetime(false),
      m_isExactNumeric(false),
      m_isInteger(false),
      m_isInterval(false),
      m_isLOB(false),
      m_isTime(false),
      m_isWideCharacter(false)
{
}

TypeMetadata::~TypeMetadata() {}

void TypeMetadata::SetField(int16_t, AutoPtr<AttributeData>)
{
    TDWErrors::ThrowInvalidOperation("TypeMetadata::SetField", __FILE__, __LINE__);
}

// There is no return statement, so this relies on ThrowInvalidOperation never coming back.
const AttributeData* TypeMetadata::GetField(int16_t) const
{
    TDWErrors::ThrowInvalidOperation("TypeMetadata::GetField", __FILE__, __LINE__);
}

const CustomFieldMap& TypeMetadata::GetCustomFields() const
{
    // Shared by every metadata without custom fields; never changed.
    static const CustomFieldMap s_noCustomFields;
    return s_noCustomFields;
}

// Resets only the category flags, so a new category can be set without leftovers; kind, radix,
// octet length and encoding keep their values.
void TypeMetadata::ClearTypeFlags()
{
    m_isApproximateNumeric = false;
    m_isBinary = false;
    m_isCharacter = false;
    m_isDatetime = false;
    m_isExactNumeric = false;
    m_isInteger = false;
    m_isInterval = false;
    m_isLOB = false;
    m_isTime = false;
    m_isWideCharacter = false;
}

}  // namespace Support
}  // namespace Orlek
