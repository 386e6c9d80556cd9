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
    // While a scope's handler runs, the thread's scopes are only those the scope was opened in. A
    // handler may ask IsWanted() itself (a poll's handler also serves the poll's own waits, which run
    // inside a connect's scope), and a request made inside the scope asks it in turn (the credentials
    // renewed while the poll's request is signed): neither can reach the scope it came from again, so
    // every question walks outwards and ends at the outermost scope.
    struct RestoreInnermost
    {
        const ContinueScope* const m_innermost;
        ~RestoreInnermost() { t_innermost = m_innermost; }
    } const restore{t_innermost};
    for (const ContinueScope* scope = restore.m_innermost; nullptr != scope; scope = scope->m_outer)
    {
        t_innermost = scope->m_outer;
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
