// The initiating side of a token exchange with a target service.
#pragma once

#include "Support/GSSAPIWrapper.h"
#include "Support/ISecurityContext.h"

namespace Orlek
{
namespace Support
{
class ILogger;

// Imports the target's name at construction; the first UpdateToken creates the context,
// after which the request flags are fixed. Failures throw SI_ERR_IS_AUTH_FAILED.
class OrlekSecurityContext : public ISecurityContext
{
public:
    // The credential handle is lent by the credentials, which outlive the context.
    OrlekSecurityContext(ILogger* in_log, GSSAPIWrapper* in_wrapper, gss_cred_id_t in_credentials,
                         const orlek_wstring& in_targetName);

    ~OrlekSecurityContext() override;

    SecurityToken GetToken() override;
    SecurityToken UpdateToken(const SecurityToken& in_token) override;

    // After the first exchange each setter throws "SecurityContextInProgress".
    void SetRequestMutualAuthentication(bool in_request) override;
    bool GetRequestMutualAuthentication() const override { return m_requestMutualAuthentication; }
    void SetRequestDelegation(bool in_request) override;
    bool GetRequestDelegation() const override { return m_requestDelegation; }

private:
    OrlekSecurityContext(const OrlekSecurityContext&) = delete;
    OrlekSecurityContext& operator=(const OrlekSecurityContext&) = delete;

    void CheckNotInProgress();

    ILogger* m_log;
    GSSAPIWrapper* m_wrapper;
    gss_cred_id_t m_credentials;
    gss_name_t m_targetName;
    gss_ctx_id_t m_context;
    bool m_requestMutualAuthentication;
    bool m_requestDelegation;
};

}  // namespace Support
}  // namespace Orlek
