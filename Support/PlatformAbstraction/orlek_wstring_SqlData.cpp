// The orlek_wstring constructor from a character SqlData value.
#include "Support/OrlekAbort.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/orlek_wstring.h"
#include "WStringConversion.h"

namespace Orlek
{
namespace Support
{
orlek_wstring::orlek_wstring(const SqlData& in_data) : m_impl(nullptr)
{
    const SqlTypeMetadata* typeMeta = in_data.GetMetadata();
    ORLEK_ASSERT(typeMeta && typeMeta->IsAnyCharacterType());
    if (in_data.IsNull())
    {
        return;
    }
    m_impl = WStringConversion::ToUnicode(in_data.GetBuffer(), in_data.GetLength(), typeMeta->GetEncoding());
}

}  // namespace Support
}  // namespace Orlek
