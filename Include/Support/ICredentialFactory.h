// Gives local credentials, and turns a client's tokens into its authenticated credentials.
#pragma once

#include "Support/ISecurityContext.h"

namespace Orlek
{
namespace Support
{
class ICredentials;

class ICredentialFactory
{
public:
    virtual ~ICredentialFactory() {}

    // The caller owns the result.
    virtual ICredentials* GetLocalCredentials() = 0;

    // One exchange on the accepting side: fills the token for the client and answers the
    // client's credentials (owned by the caller) once the context is established, else null.
    virtual ICredentials* GetAuthenticatedCredentials(const SecurityToken& in_token,
                                                      SecurityToken& out_token) = 0;
};

}  // namespace Support
}  // namespace Orlek
