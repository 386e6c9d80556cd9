// Work on one thread that may be given up as a whole: every request made on the thread meanwhile goes on
// only while the work is wanted.
#pragma once

#include "AwsCore/Http/HttpRequest.h"

namespace Aws
{
namespace Http
{
// Open on the thread that does the work, for as long as it lasts. Scopes nest: a request made inside
// several goes on while every one of them wants it, and its own continue handler too. The handler is
// asked on this thread only, while the scope is open.
//
// So a request's credentials, fetched while it is signed, end with the request, and a connect's
// requests with the connect, though the calls between know nothing of either.
class ContinueScope
{
public:
    // An empty handler opens a scope that always wants its work.
    explicit ContinueScope(const ContinueRequestHandler& in_handler);
    ~ContinueScope();

    ContinueScope(const ContinueScope&) = delete;
    ContinueScope& operator=(const ContinueScope&) = delete;

    // Whether every scope open on the calling thread still wants its work (true outside any scope).
    // A scope's handler is asked with only the scopes outside it open, so that whatever it calls
    // (this function, a request) never asks the same scope again.
    static bool IsWanted();

private:
    // A copy: the scope is often opened with a temporary.
    const ContinueRequestHandler m_handler;
    const ContinueScope* const m_outer;
};

// Whether the request is still wanted: its own handler, and the scopes open on the calling thread.
bool ShouldContinue(const ContinueRequestHandler& in_requestHandler);
}  // namespace Http
}  // namespace Aws
