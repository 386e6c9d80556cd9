/*
 * Base state of a SQL data cell, which starts as not null with zero lengths; here SetLength does
 * nothing and AttachBuffer throws.
 */
#include "Support/SqlData.h"

#include "Support/TypedDataWrapper/TDWErrors.h"

namespace Orlek
{
namespace Support
{

SqlData::SqlData(SqlTypeMetadata* in_metadata)
    : m_metadata(in_metadata), m_length(0), m_convertedLength(0), m_isNull(false)
{
}

SqlData::~SqlData() {}

void SqlData::SetLength(uint32_t) {}

void SqlData::AttachBuffer(uint8_t*, uint32_t)
{
    TDWErrors::ThrowInvalidOperation("AttachBuffer", __FILE__, __LINE__);
}

}  // namespace Support
}  // namespace Orlek
