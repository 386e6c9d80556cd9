/*
 * Sets up the metadata of a C type with zero sizes and checks its precision on request;
 * SqlCTypeMetadataFactory::ResetTypeDefaults later fills in the values of the type.
 */
#include "Support/SqlCTypeMetadata.h"

#include "Support/TypedDataWrapper/OdbcTypeCodes.h"
#include "Support/TypedDataWrapper/TDWErrors.h"

namespace Orlek
{
namespace Support
{

SqlCTypeMetadata::SqlCTypeMetadata(int16_t in_cType, bool in_requiresPrecision)
    : m_cType(in_cType),
      m_fixedSize(0),
      m_lengthOrIntervalPrecision(0),
      m_precision(0),
      m_scale(0),
      m_isFixedLength(false),
      m_requiresPrecision(in_requiresPrecision),
      m_isLengthDefault(true),
      m_isPrecisionDefault(true)
{
}

SqlCTypeMetadata::~SqlCTypeMetadata() {}

void SqlCTypeMetadata::CheckValidity() const
{
    // Only SQL_C_NUMERIC is checked: a precision of 0 passes and -1 throws.
    if (OdbcCodes::SQL_C_NUMERIC == m_cType && m_precision < 0)
    {
        TDWErrors::ThrowBadPrecision(SI_ERR_PREC_LESS_THAN_ZERO);
    }
}

}  // namespace Support
}  // namespace Orlek
