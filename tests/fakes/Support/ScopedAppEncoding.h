// The application's narrow character encoding set for a scope and restored when it ends.
#pragma once

#include "Support/EncodingType.h"
#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace Support
{
namespace Fake
{
class ScopedAppEncoding
{
public:
    explicit ScopedAppEncoding(EncodingType in_encoding) : m_saved(orlek_wstring::s_appCharEncoding)
    {
        orlek_wstring::s_appCharEncoding = in_encoding;
    }
    ~ScopedAppEncoding() { orlek_wstring::s_appCharEncoding = m_saved; }

    ScopedAppEncoding(const ScopedAppEncoding&) = delete;
    ScopedAppEncoding& operator=(const ScopedAppEncoding&) = delete;

private:
    EncodingType m_saved;
};
}  // namespace Fake
}  // namespace Support
}  // namespace Orlek
