// Credentials of a principal: its name, its security contexts and its GSS-API handles.
#pragma once

#include "Support/orlek_wstring.h"

struct gss_cred_id_struct;

namespace Orlek
{
namespace Support
{
class ISecurityContext;

class ICredentials
{
public:
    // Work run as the principal of the credentials.
    class PrivilegedAction
    {
    public:
        virtual ~PrivilegedAction() {}

        virtual void* Run() = 0;
    };

    virtual ~ICredentials() {}

    // The caller owns the contexts.
    virtual ISecurityContext* GetSecurityContext(const orlek_wstring& in_targetName) = 0;
    virtual ISecurityContext* GetSecurityContext(const orlek_wstring& in_principal,
                                                 const orlek_wstring& in_targetName) = 0;

    virtual orlek_wstring GetName() = 0;

    // The action's result.
    virtual void* ExecuteAs(PrivilegedAction& in_action) = 0;

    // Lent: the credentials keep their handles.
    virtual gss_cred_id_struct* GetCredentialHandle() = 0;
    virtual gss_cred_id_struct* GetCredentialHandle(const orlek_wstring& in_principal) = 0;
};

}  // namespace Support
}  // namespace Orlek
