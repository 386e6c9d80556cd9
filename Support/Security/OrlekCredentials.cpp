// Credentials of the local principal and of a client accepted on this side.
#include "Support/Security/OrlekCredentials.h"

#include "Support/ILogger.h"
#include "Support/Security/GSSUtilities.h"
#include "Support/Security/OrlekSecurityContext.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace Support
{

namespace
{

// Holds the two kinds of credentials: local ones, which acquire GSS-API handles on demand, and
// authenticated ones, which wrap an accepted context and can do little more than name the client.
// In the local class the GetSecurityContext and GetName calls obtain a handle through
// GetCredentialHandle, which falls back to DelayAcquireCredentials the first time. m_cache owns
// the acquired handles by principal name, and m_defaultHandle is an alias of one of its entries.
// Names are read through the shared inquiry helper, which also turns failures into exceptions.
const char* const LOCAL_CLASS = "OrlekLocalCredentials";
const char* const AUTHENTICATED_CLASS = "OrlekAuthenticatedCredentials";

// Operations that authenticated credentials refuse, with their qualified name.
[[noreturn]] void ThrowInvalidOperation(const char* in_operation, int in_line)
{
    // The line number is passed in because __LINE__ here would name this helper instead of the
    // method that refused.
    ORLEK_THROW(InvalidOperationException(SupportError(SI_ERR_INVALID_OPR),
                                          MakeSourcePositionParams(in_operation, __FILE__, in_line)));
}

}  // namespace

// Acquires nothing yet. in_isAcceptor fixes the usage for all handles of this object: accept for a
// server side, initiate otherwise.
OrlekLocalCredentials::OrlekLocalCredentials(ILogger* in_log, GSSAPIWrapper* in_wrapper, bool in_isAcceptor)
    : OrlekCredentials(in_log, in_wrapper), m_isAcceptor(in_isAcceptor), m_defaultHandle(GSS_C_NO_CREDENTIAL)
{
}

OrlekLocalCredentials::~OrlekLocalCredentials()
{
    // m_defaultHandle is not released separately: it is also in the cache, and a second release
    // would free the same handle twice.
    for (auto& cached : m_cache)
    {
        ReleaseHandle(cached.second);
    }
}

// Takes the handle by value, so the library clears just this copy; callers must drop or overwrite
// their own.
void OrlekLocalCredentials::ReleaseHandle(gss_cred_id_t in_handle)
{
    OM_uint32 minor = 0;
    m_wrapper->gss_release_cred(&minor, &in_handle);
}

ISecurityContext* OrlekLocalCredentials::GetSecurityContext(const orlek_wstring& in_targetName)
{
    GSSUtilities::LogEntrance(m_log, LOCAL_CLASS, "GetSecurityContext");
    // The handle stays owned by this object, which releases it in its destructor.
    return new OrlekSecurityContext(m_log, m_wrapper, GetCredentialHandle(), in_targetName);
}

ISecurityContext* OrlekLocalCredentials::GetSecurityContext(const orlek_wstring& in_principal,
                                                            const orlek_wstring& in_targetName)
{
    GSSUtilities::LogEntrance(m_log, LOCAL_CLASS, "GetSecurityContext");
    return new OrlekSecurityContext(m_log, m_wrapper, GetCredentialHandle(in_principal), in_targetName);
}

orlek_wstring OrlekLocalCredentials::GetName()
{
    GSSUtilities::LogEntrance(m_log, LOCAL_CLASS, "GetName");
    return GetName(GetCredentialHandle());
}

// Runs the action directly on the calling thread, with no change of identity, and hands back its
// result.
void* OrlekLocalCredentials::ExecuteAs(PrivilegedAction& in_action)
{
    GSSUtilities::LogEntrance(m_log, LOCAL_CLASS, "ExecuteAs");
    return in_action.Run();
}

// Acquires the default credential at the first call and returns the same handle afterwards. A
// failed acquisition throws and leaves the member unset, so the next call tries again.
gss_cred_id_t OrlekLocalCredentials::GetCredentialHandle()
{
    GSSUtilities::LogEntrance(m_log, LOCAL_CLASS, "GetCredentialHandle");
    if (GSS_C_NO_CREDENTIAL == m_defaultHandle)
    {
        DelayAcquireCredentials(nullptr);
    }
    return m_defaultHandle;
}

// The key is the principal as the caller wrote it. If "user" is asked for and the library displays
// that name as "user@REALM", the default credential is cached under the longer form, and the two
// have separate handles.
gss_cred_id_t OrlekLocalCredentials::GetCredentialHandle(const orlek_wstring& in_principal)
{
    GSSUtilities::LogEntrance(m_log, LOCAL_CLASS, "GetCredentialHandle");
    auto cached = m_cache.find(in_principal);
    if (m_cache.end() != cached)
    {
        return cached->second;
    }
    return DelayAcquireCredentials(&in_principal);
}

orlek_wstring OrlekLocalCredentials::GetName(gss_cred_id_t in_handle)
{
    GSSUtilities::LogEntrance(m_log, LOCAL_CLASS, "GetName");
    OM_uint32 minor = 0;
    gss_name_t name = GSS_C_NO_NAME;
    const OM_uint32 major = m_wrapper->gss_inquire_cred(&minor, in_handle, &name, nullptr, nullptr, nullptr);
    // The helper releases the name, so it must not be used after this call.
    return GSSUtilities::NameFromInquiry(*m_wrapper, m_log, LOCAL_CLASS, major, minor,
                                         "Failed to inquire credentials for name: %s", name,
                                         SI_ERR_FAILED_GET_USERNAME);
}

// Acquires a handle and puts it into the cache. A null principal means the default identity, whose
// name is learned from the handle afterwards. Call it with a principal only after a cache miss,
// since the entry is overwritten without releasing an older handle.
gss_cred_id_t OrlekLocalCredentials::DelayAcquireCredentials(const orlek_wstring* in_principal)
{
    OM_uint32 minor = 0;
    OM_uint32 major = 0;
    gss_name_t name = GSS_C_NO_NAME;
    if (nullptr != in_principal)
    {
        major = GSSUtilities::ImportName(*m_wrapper, *in_principal, &name, &minor);
        if (GSSAPIWrapper::IsFailure(major))
        {
            if ((nullptr != m_log) && (LOG_ERROR <= m_log->GetLogLevel()))
            {
                // The principal is logged on its own because the error thrown next carries just
                // the GSS-API status text.
                m_log->LogError("Orlek::Support", LOCAL_CLASS, "DelayAcquireCredentials",
                                "Failed to import name: %s", in_principal->GetAsAnsiString(ENC_UTF8).c_str());
            }
            GSSUtilities::ThrowFailure(*m_wrapper, m_log, LOCAL_CLASS, "DelayAcquireCredentials",
                                       "Failed to acquire credentials: %s", major, minor,
                                       SI_ERR_IS_ACQUIRE_CRED_FAILED);
        }
    }
    gss_cred_id_t handle = GSS_C_NO_CREDENTIAL;
    // With no principal, name is still GSS_C_NO_NAME, which asks the library for its default
    // identity.
    major =
        m_wrapper->gss_acquire_cred(&minor, name, GSS_C_INDEFINITE, GSS_C_NO_OID_SET,
                                    m_isAcceptor ? GSS_C_ACCEPT : GSS_C_INITIATE, &handle, nullptr, nullptr);
    // Needed for the acquisition alone, so it is released before the status check and thus on both
    // paths; for the default identity this does nothing.
    GSSUtilities::ReleaseName(*m_wrapper, &name);
    if (GSSAPIWrapper::IsFailure(major))
    {
        GSSUtilities::ThrowFailure(*m_wrapper, m_log, LOCAL_CLASS, "DelayAcquireCredentials",
                                   "Failed to acquire credentials: %s", major, minor,
                                   SI_ERR_IS_ACQUIRE_CRED_FAILED);
    }
    ORLEK_TRACE(3, "%s", "Successfully acquired credentials for current user.");
    if ((nullptr != m_log) && (LOG_INFO <= m_log->GetLogLevel()))
    {
        m_log->LogInfo("Orlek::Support", LOCAL_CLASS, "DelayAcquireCredentials", "%s",
                       "Successfully acquired credentials for current user.");
    }
    if (nullptr != in_principal)
    {
        m_cache[*in_principal] = handle;
        return handle;
    }
    orlek_wstring principal;
    // The handle isn't in the cache yet, so the destructor wouldn't find it; if the name can't be
    // read it has to be released here.
    try
    {
        principal = GetName(handle);
    }
    catch (...)
    {
        ReleaseHandle(handle);
        throw;
    }
    auto cached = m_cache.find(principal);
    if (m_cache.end() != cached)
    {
        // The same principal was acquired by name earlier. The new handle is given up and the
        // cached one becomes the default, since replacing the entry would leave its handle without
        // an owner.
        ReleaseHandle(handle);
        m_defaultHandle = cached->second;
    }
    else
    {
        m_defaultHandle = handle;
        m_cache[principal] = handle;
    }
    return m_defaultHandle;
}

// Takes over the context: the destructor deletes it, so the caller must give up its own copy after
// construction.
OrlekAuthenticatedCredentials::OrlekAuthenticatedCredentials(ILogger* in_log, GSSAPIWrapper* in_wrapper,
                                                             gss_ctx_id_t in_context)
    : OrlekCredentials(in_log, in_wrapper), m_context(in_context)
{
}

OrlekAuthenticatedCredentials::~OrlekAuthenticatedCredentials()
{
    if (GSS_C_NO_CONTEXT != m_context)
    {
        OM_uint32 minor = 0;
        m_wrapper->gss_delete_sec_context(&minor, &m_context, GSS_C_NO_BUFFER);
    }
}

// The refusing overrides throw InvalidOperationException, because an accepted context brings no
// credential handle with which to open another one.
ISecurityContext* OrlekAuthenticatedCredentials::GetSecurityContext(const orlek_wstring&)
{
    ThrowInvalidOperation("OrlekAuthenticatedCredentials::GetSecurityContext", __LINE__);
}

ISecurityContext* OrlekAuthenticatedCredentials::GetSecurityContext(const orlek_wstring&,
                                                                    const orlek_wstring&)
{
    ThrowInvalidOperation("OrlekAuthenticatedCredentials::GetSecurityContext", __LINE__);
}

void* OrlekAuthenticatedCredentials::ExecuteAs(PrivilegedAction&)
{
    ThrowInvalidOperation("OrlekAuthenticatedCredentials::ExecuteAs", __LINE__);
}

gss_cred_id_t OrlekAuthenticatedCredentials::GetCredentialHandle()
{
    ThrowInvalidOperation("OrlekAuthenticatedCredentials::GetCredentialHandle", __LINE__);
}

gss_cred_id_t OrlekAuthenticatedCredentials::GetCredentialHandle(const orlek_wstring&)
{
    ThrowInvalidOperation("OrlekAuthenticatedCredentials::GetCredentialHandle", __LINE__);
}

// Names the client, that is, the source side of the context, by asking the library anew at each
// call.
orlek_wstring OrlekAuthenticatedCredentials::GetName()
{
    GSSUtilities::LogEntrance(m_log, AUTHENTICATED_CLASS, "GetName");
    OM_uint32 minor = 0;
    gss_name_t source = GSS_C_NO_NAME;
    // Only the source name is requested; the null arguments tell the library to skip the other
    // results, so nothing else needs releasing.
    const OM_uint32 major = m_wrapper->gss_inquire_context(&minor, m_context, &source, nullptr, nullptr,
                                                           nullptr, nullptr, nullptr, nullptr);
    return GSSUtilities::NameFromInquiry(*m_wrapper, m_log, AUTHENTICATED_CLASS, major, minor,
                                         "Failed to inquire context for name: %s", source,
                                         SI_ERR_IS_ACQUIRE_CRED_FAILED);
}

}  // namespace Support
}  // namespace Orlek
