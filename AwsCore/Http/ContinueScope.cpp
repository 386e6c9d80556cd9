// The continue scopes open on each thread, innermost first.
#include "AwsCore/Http/ContinueScope.h"

namespace Aws
{
namespace Http
{
namespace
{
// The innermost open scope of the thread; each scope links to the one it was opened in.
thread_local const ContinueScope* t_innermost = nullptr;
}  // namespace

ContinueScope::ContinueScope(const ContinueRequestHandler& in_handler)
    : m_handler(in_handler), m_outer(t_innermost)
{
    t_innermost = this;
}

ContinueScope::~ContinueScope()
{
    t_innermost = m_outer;
}

bool ContinueScope::IsWanted()
{
    for (const ContinueScope* scope = t_innermost; nullptr != scope; scope = scope->m_outer)
    {
        if (scope->m_handler && !scope->m_handler())
        {
            return false;
        }
    }
    return true;
}

bool ShouldContinue(const ContinueRequestHandler& in_requestHandler)
{
    return (!in_requestHandler || in_requestHandler()) && ContinueScope::IsWanted();
}
}  // namespace Http
}  // namespace Aws
