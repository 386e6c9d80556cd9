// The initiating side of a token exchange with a target service.
#include "Support/Security/OrlekSecurityContext.h"

#include "Support/ILogger.h"
#include "Support/Security/GSSUtilities.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace Support
{

namespace
{

const char* const CLASS_NAME = "OrlekSecurityContext";
const char* const FAILED_TEXT = "Failed to initialize security context: %s";

}  // namespace

OrlekSecurityContext::OrlekSecurityContext(ILogger* in_log, GSSAPIWrapper* in_wrapper,
                                           gss_cred_id_t in_credentials, const orlek_wstring& in_targetName)
    : m_log(in_log),
      m_wrapper(in_wrapper),
      m_credentials(in_credentials),
      m_targetName(GSS_C_NO_NAME),
      m_context(GSS_C_NO_CONTEXT),
      m_requestMutualAuthentication(false),
      m_requestDelegation(false)
{
    GSSUtilities::LogEntrance(m_log, CLASS_NAME, "OrlekSecurityContext");
    OM_uint32 minor = 0;
    const OM_uint32 major = GSSUtilities::ImportName(*m_wrapper, in_targetName, &m_targetName, &minor);
    if (GSSAPIWrapper::IsFailure(major))
    {
        // Throwing from the constructor means the destructor will not run; no context has been
        // created yet, so there is none to delete.
        GSSUtilities::ThrowFailure(*m_wrapper, m_log, CLASS_NAME, "OrlekSecurityContext", FAILED_TEXT, major,
                                   minor, SI_ERR_IS_AUTH_FAILED);
    }
}

OrlekSecurityContext::~OrlekSecurityContext()
{
    // A context exists only once UpdateToken has created one. The credential handle is lent, so it
    // is not released here.
    if (GSS_C_NO_CONTEXT != m_context)
    {
        OM_uint32 minor = 0;
        m_wrapper->gss_delete_sec_context(&minor, &m_context, GSS_C_NO_BUFFER);
    }
    GSSUtilities::ReleaseName(*m_wrapper, &m_targetName);
}

SecurityToken OrlekSecurityContext::GetToken()
{
    GSSUtilities::LogEntrance(m_log, CLASS_NAME, "GetToken");
    // The default token stands for having nothing from the peer yet, which is how the first step
    // of an exchange begins.
    return UpdateToken(SecurityToken());
}

// Performs one step of the exchange: the peer's token goes in and the token to send back comes
// out. An empty result means there is nothing to send.
SecurityToken OrlekSecurityContext::UpdateToken(const SecurityToken& in_token)
{
    GSSUtilities::LogEntrance(m_log, CLASS_NAME, "UpdateToken");
    // The input buffer only points at the bytes of in_token and is not released; the output buffer
    // is, on each path below.
    gss_buffer_desc input = GSSUtilities::Borrow(in_token);
    gss_buffer_desc output = GSS_C_EMPTY_BUFFER;
    // Rebuilt from the two settings on each call, which is why they may not change once a context
    // exists. With both set the value is 1 | 2 = 3.
    const OM_uint32 flags = (m_requestDelegation ? GSS_C_DELEG_FLAG : 0u) |
                            (m_requestMutualAuthentication ? GSS_C_MUTUAL_FLAG : 0u);
    OM_uint32 minor = 0;
    // The context is passed by address: the library creates it on the first call and continues the
    // same one on later calls.
    const OM_uint32 major = m_wrapper->gss_init_sec_context(
        &minor, m_credentials, &m_context, m_targetName, GSS_C_NO_OID, flags, GSS_C_INDEFINITE,
        GSS_C_NO_CHANNEL_BINDINGS, in_token.IsNull() ? GSS_C_NO_BUFFER : &input, nullptr, &output, nullptr,
        nullptr);
    if (GSSAPIWrapper::IsFailure(major))
    {
        // Released before the throw, since nothing after ThrowFailure would run.
        GSSUtilities::ReleaseBuffer(*m_wrapper, output);
        GSSUtilities::ThrowFailure(*m_wrapper, m_log, CLASS_NAME, "UpdateToken", FAILED_TEXT, major, minor,
                                   SI_ERR_IS_AUTH_FAILED);
    }
    if (0 == output.length)
    {
        GSSUtilities::ReleaseBuffer(*m_wrapper, output);
        ORLEK_TRACE(3, "%s", "Security context has been established.");
        if ((nullptr != m_log) && (LOG_INFO <= m_log->GetLogLevel()))
        {
            m_log->LogInfo("Orlek::Support", CLASS_NAME, "UpdateToken", "%s",
                           "Security context has been established.");
        }
        return SecurityToken();
    }
    // The library owns the output bytes, so they are copied before the buffer is released.
    SecurityToken token = GSSUtilities::Copy(output);
    GSSUtilities::ReleaseBuffer(*m_wrapper, output);
    const unsigned long long size = token.GetLength();
    ORLEK_TRACE(3, "Output token size: %llu", size);
    if ((nullptr != m_log) && (LOG_DEBUG <= m_log->GetLogLevel()))
    {
        m_log->LogDebug("Orlek::Support", CLASS_NAME, "UpdateToken", "Output token size: %llu", size);
    }
    return token;
}

void OrlekSecurityContext::CheckNotInProgress()
{
    // The context handle itself marks progress: it leaves GSS_C_NO_CONTEXT when the first exchange
    // creates it.
    if (GSS_C_NO_CONTEXT != m_context)
    {
        ORLEK_THROW(SupportException(SupportError(SI_ERR_SECURITY_CONTEXT_IN_PROGRESS)));
    }
}

void OrlekSecurityContext::SetRequestMutualAuthentication(bool in_request)
{
    GSSUtilities::LogEntrance(m_log, CLASS_NAME, "SetRequestMutualAuthentication");
    // Checked before the assignment, so a refused call leaves the setting as it was.
    CheckNotInProgress();
    m_requestMutualAuthentication = in_request;
}

void OrlekSecurityContext::SetRequestDelegation(bool in_request)
{
    GSSUtilities::LogEntrance(m_log, CLASS_NAME, "SetRequestDelegation");
    CheckNotInProgress();
    m_requestDelegation = in_request;
}

}  // namespace Support
}  // namespace Orlek
