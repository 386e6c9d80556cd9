// The process-wide security object: the GSS-API library, its users and the credential factories.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class GSSAPIWrapper;
class ICredentialFactory;
class ILogger;

// The process start-up installs one (SingletonWrapperT<OrlekSecurity>) and deletes it at
// tear-down, which unloads the library. The ODBC layer counts its users; when the last one
// leaves, the library is unloaded and the next call that needs it loads it again.
class OrlekSecurity
{
public:
    // Over the system's GSS-API library.
    OrlekSecurity();

    // Over the given wrapper (owned), such as one of another library.
    explicit OrlekSecurity(AutoPtr<GSSAPIWrapper> in_wrapper);

    ~OrlekSecurity();

    void AddRefAPI();

    // A release without a matching AddRefAPI is a programming error.
    void ReleaseRefAPI();

    std::int32_t GetAPIRefCount();

    // A factory over the wrapper that logs to in_log (not owned); the caller owns it.
    // The library is not opened before a security operation needs it.
    ICredentialFactory* CreateCredentialFactory(ILogger* in_log);

private:
    OrlekSecurity(const OrlekSecurity&) = delete;
    OrlekSecurity& operator=(const OrlekSecurity&) = delete;

    AutoPtr<GSSAPIWrapper> m_wrapper;
    std::int32_t m_refCount;
    CriticalSection m_lock{LockRank::SECURITY_CONTEXT};
};

}  // namespace Support
}  // namespace Orlek
