// The process-wide security object: the GSS-API library, its users and the credential factories.
#include "Support/OrlekSecurity.h"

#include "Support/GSSAPIWrapper.h"
#include "Support/OrlekAbort.h"
#include "Support/Security/OrlekCredentialFactory.h"

namespace Orlek
{
namespace Support
{

// Delegates so that the wrapper built here goes through the same null check as one handed in.
OrlekSecurity::OrlekSecurity() : OrlekSecurity(AutoPtr<GSSAPIWrapper>(new GSSAPIWrapper())) {}

OrlekSecurity::OrlekSecurity(AutoPtr<GSSAPIWrapper> in_wrapper)
    : m_wrapper(std::move(in_wrapper)), m_refCount(0)
{
    ORLEK_ASSERT(!m_wrapper.IsNull());
}

OrlekSecurity::~OrlekSecurity() {}

void OrlekSecurity::AddRefAPI()
{
    CriticalSectionLock lock(m_lock);
    ++m_refCount;
}

void OrlekSecurity::ReleaseRefAPI()
{
    CriticalSectionLock lock(m_lock);
    ORLEK_ASSERT(0 < m_refCount);
    // After two AddRefAPI calls the count runs 2, 1, 0, and the library is unloaded on the second
    // release, still under the lock so that no AddRefAPI can run in between.
    if (0 == --m_refCount)
    {
        m_wrapper->Unload();
    }
}

std::int32_t OrlekSecurity::GetAPIRefCount()
{
    CriticalSectionLock lock(m_lock);
    return m_refCount;
}

ICredentialFactory* OrlekSecurity::CreateCredentialFactory(ILogger* in_log)
{
    // The factory borrows the wrapper, which stays owned by this object.
    return new OrlekCredentialFactory(in_log, m_wrapper.Get());
}

}  // namespace Support
}  // namespace Orlek
