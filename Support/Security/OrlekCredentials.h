// Credentials of the local principal and of a client accepted on this side.
#pragma once

#include "Support/GSSAPIWrapper.h"
#include "Support/ICredentials.h"

#include <map>

namespace Orlek
{
namespace Support
{
class ILogger;

// What both kinds of credentials hold: the logger and the wrapper, neither owned.
class OrlekCredentials : public ICredentials
{
protected:
    OrlekCredentials(ILogger* in_log, GSSAPIWrapper* in_wrapper) : m_log(in_log), m_wrapper(in_wrapper) {}

    ILogger* m_log;
    GSSAPIWrapper* m_wrapper;
};

// The local principal's credentials, acquired on first use, for initiating contexts (or
// accepting them, for the acceptor's own credentials). Handles are cached per principal
// name without regard to case, and released with the object.
class OrlekLocalCredentials : public OrlekCredentials
{
public:
    OrlekLocalCredentials(ILogger* in_log, GSSAPIWrapper* in_wrapper, bool in_isAcceptor);

    ~OrlekLocalCredentials() override;

    ISecurityContext* GetSecurityContext(const orlek_wstring& in_targetName) override;
    ISecurityContext* GetSecurityContext(const orlek_wstring& in_principal,
                                         const orlek_wstring& in_targetName) override;

    // The name of the default credentials; throws SI_ERR_IS_ACQUIRE_CRED_FAILED when there are none.
    orlek_wstring GetName() override;

    void* ExecuteAs(PrivilegedAction& in_action) override;

    gss_cred_id_t GetCredentialHandle() override;
    gss_cred_id_t GetCredentialHandle(const orlek_wstring& in_principal) override;

    // Throws SI_ERR_FAILED_GET_USERNAME.
    virtual orlek_wstring GetName(gss_cred_id_t in_handle);

private:
    OrlekLocalCredentials(const OrlekLocalCredentials&) = delete;
    OrlekLocalCredentials& operator=(const OrlekLocalCredentials&) = delete;

    gss_cred_id_t DelayAcquireCredentials(const orlek_wstring* in_principal);

    void ReleaseHandle(gss_cred_id_t in_handle);

    bool m_isAcceptor;
    gss_cred_id_t m_defaultHandle;
    std::map<orlek_wstring, gss_cred_id_t, orlek_wstring::CaseInsensitiveComparator> m_cache;
};

// A client's credentials, over the context established with it (owned). They can only
// be named: contexts, impersonation and handles are not theirs to give.
class OrlekAuthenticatedCredentials : public OrlekCredentials
{
public:
    OrlekAuthenticatedCredentials(ILogger* in_log, GSSAPIWrapper* in_wrapper, gss_ctx_id_t in_context);

    ~OrlekAuthenticatedCredentials() override;

    // Each throws InvalidOperationException.
    ISecurityContext* GetSecurityContext(const orlek_wstring& in_targetName) override;
    ISecurityContext* GetSecurityContext(const orlek_wstring& in_principal,
                                         const orlek_wstring& in_targetName) override;
    void* ExecuteAs(PrivilegedAction& in_action) override;
    gss_cred_id_t GetCredentialHandle() override;
    gss_cred_id_t GetCredentialHandle(const orlek_wstring& in_principal) override;

    // The client's principal; throws SI_ERR_IS_ACQUIRE_CRED_FAILED.
    orlek_wstring GetName() override;

private:
    OrlekAuthenticatedCredentials(const OrlekAuthenticatedCredentials&) = delete;
    OrlekAuthenticatedCredentials& operator=(const OrlekAuthenticatedCredentials&) = delete;

    gss_ctx_id_t m_context;
};

}  // namespace Support
}  // namespace Orlek
