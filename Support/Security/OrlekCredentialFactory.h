// Local credentials, and the accepting side of token exchanges, one exchange at a time.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/GSSAPIWrapper.h"
#include "Support/ICredentialFactory.h"

namespace Orlek
{
namespace Support
{
class ILogger;
class OrlekLocalCredentials;

class OrlekCredentialFactory : public ICredentialFactory
{
public:
    // Neither is owned.
    OrlekCredentialFactory(ILogger* in_log, GSSAPIWrapper* in_wrapper);

    // Deletes a context still in progress.
    ~OrlekCredentialFactory() override;

    ICredentials* GetLocalCredentials() override;

    // Throws SI_ERR_IS_AUTH_FAILED; a failed exchange starts the next one afresh.
    ICredentials* GetAuthenticatedCredentials(const SecurityToken& in_token,
                                              SecurityToken& out_token) override;

private:
    OrlekCredentialFactory(const OrlekCredentialFactory&) = delete;
    OrlekCredentialFactory& operator=(const OrlekCredentialFactory&) = delete;

    void DeleteContext();

    ILogger* m_log;
    GSSAPIWrapper* m_wrapper;
    AutoPtr<OrlekLocalCredentials> m_acceptingCredentials;
    gss_ctx_id_t m_context;
};

}  // namespace Support
}  // namespace Orlek
