// The initiating side of a security token exchange with a target service.
#pragma once

#include "Support/AutoArrayPtr.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// A token is an owned byte array with its length; an empty token has no array.
typedef AutoArrayPtr<std::uint8_t> SecurityToken;

class ISecurityContext
{
public:
    virtual ~ISecurityContext() {}

    // The first token of the exchange.
    virtual SecurityToken GetToken() = 0;

    // The next token for the service's token; an empty answer means the context is established.
    virtual SecurityToken UpdateToken(const SecurityToken& in_token) = 0;

    // The request flags can be set only before the first exchange.
    virtual void SetRequestMutualAuthentication(bool in_request) = 0;
    virtual bool GetRequestMutualAuthentication() const = 0;
    virtual void SetRequestDelegation(bool in_request) = 0;
    virtual bool GetRequestDelegation() const = 0;
};

}  // namespace Support
}  // namespace Orlek
