// Local credentials, and the accepting side of token exchanges, one exchange at a time.
#include "Support/Security/OrlekCredentialFactory.h"

#include "Support/ILogger.h"
#include "Support/Security/GSSUtilities.h"
#include "Support/Security/OrlekCredentials.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace Support
{

namespace
{

// Creates credentials for the local side and accepts a client's tokens until a security context is
// established. GetAuthenticatedCredentials is called once per received token, and m_context
// carries the half-finished exchange from one call to the next. When the exchange completes, the
// context passes to the returned credentials and the factory is ready for another client; on
// failure it is deleted. Exchanges of two clients can't be interleaved on one factory, as they
// would share m_context.
const char* const CLASS_NAME = "OrlekCredentialFactory";

}  // namespace

OrlekCredentialFactory::OrlekCredentialFactory(ILogger* in_log, GSSAPIWrapper* in_wrapper)
    : m_log(in_log), m_wrapper(in_wrapper), m_context(GSS_C_NO_CONTEXT)
{
}

OrlekCredentialFactory::~OrlekCredentialFactory()
{
    DeleteContext();
}

// Abandons the exchange in progress, if there is one. Resetting the member makes a second call
// harmless and lets the next token begin a new context.
void OrlekCredentialFactory::DeleteContext()
{
    if (GSS_C_NO_CONTEXT != m_context)
    {
        OM_uint32 minor = 0;
        m_wrapper->gss_delete_sec_context(&minor, &m_context, GSS_C_NO_BUFFER);
        m_context = GSS_C_NO_CONTEXT;
    }
}

// Gives a new object per call, with its own handle cache and with initiating rather than accepting
// use.
ICredentials* OrlekCredentialFactory::GetLocalCredentials()
{
    GSSUtilities::LogEntrance(m_log, CLASS_NAME, "GetLocalCredentials");
    return new OrlekLocalCredentials(m_log, m_wrapper, false);
}

// A null result means that the exchange needs another client token, not that it failed. out_token
// may hold a reply to send in either case, including the final call.
ICredentials* OrlekCredentialFactory::GetAuthenticatedCredentials(const SecurityToken& in_token,
                                                                  SecurityToken& out_token)
{
    GSSUtilities::LogEntrance(m_log, CLASS_NAME, "GetAuthenticatedCredentials");
    if (m_acceptingCredentials.IsNull())
    {
        // Created at the first token and kept, so later exchanges reuse the acquired accepting
        // credential.
        m_acceptingCredentials.Attach(new OrlekLocalCredentials(m_log, m_wrapper, true));
    }
    const unsigned long long received = in_token.GetLength();
    ORLEK_TRACE(3, "The size of received security token from client is : %llu bytes", received);
    if ((nullptr != m_log) && (LOG_DEBUG <= m_log->GetLogLevel()))
    {
        m_log->LogDebug("Orlek::Support", CLASS_NAME, "GetAuthenticatedCredentials",
                        "The size of received security token from client is : %llu bytes", received);
    }
    gss_cred_id_t acceptorHandle = m_acceptingCredentials->GetCredentialHandle();
    gss_buffer_desc input = GSSUtilities::Borrow(in_token);
    gss_buffer_desc output = GSS_C_EMPTY_BUFFER;
    OM_uint32 minor = 0;
    const OM_uint32 major = m_wrapper->gss_accept_sec_context(
        &minor, &m_context, acceptorHandle, in_token.IsNull() ? GSS_C_NO_BUFFER : &input,
        GSS_C_NO_CHANNEL_BINDINGS, nullptr, nullptr, &output, nullptr, nullptr, nullptr);
    if (GSSAPIWrapper::IsFailure(major))
    {
        GSSUtilities::ReleaseBuffer(*m_wrapper, output);
        // The failed context goes first because ThrowFailure doesn't return. major and minor are
        // locals, so the error text still describes the accept call.
        DeleteContext();
        GSSUtilities::ThrowFailure(*m_wrapper, m_log, CLASS_NAME, "GetAuthenticatedCredentials",
                                   "Failed to initialize security context: %s", major, minor,
                                   SI_ERR_IS_AUTH_FAILED);
    }
    if (0 != output.length)
    {
        out_token = GSSUtilities::Copy(output);
        const unsigned long long size = out_token.GetLength();
        ORLEK_TRACE(3, "Output token size: %llu", size);
    }
    else
    {
        // Clears whatever the caller's token held, so a reply from an earlier round isn't sent
        // again.
        out_token = SecurityToken();
    }
    GSSUtilities::ReleaseBuffer(*m_wrapper, output);
    if (0 != (major & GSS_S_CONTINUE_NEEDED))
    {
        return nullptr;
    }
    ORLEK_TRACE(3, "%s", "Security context has been established.");
    if ((nullptr != m_log) && (LOG_INFO <= m_log->GetLogLevel()))
    {
        m_log->LogInfo("Orlek::Support", CLASS_NAME, "GetAuthenticatedCredentials", "%s",
                       "Security context has been established.");
    }
    OrlekAuthenticatedCredentials* credentials =
        new OrlekAuthenticatedCredentials(m_log, m_wrapper, m_context);
    // The credentials now delete the context. Without this reset the factory would delete it as
    // well, and the next client would continue a finished exchange.
    m_context = GSS_C_NO_CONTEXT;
    return credentials;
}

}  // namespace Support
}  // namespace Orlek
