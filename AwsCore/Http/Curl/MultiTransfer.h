// One transfer run on a multi handle, so that the waiting thread looks up now and then.
#pragma once

#include <curl/curl.h>

#include <functional>

namespace Aws
{
namespace Http
{

// Runs in_handle's transfer on in_multi, waking at least every cancel-check interval while nothing
// arrives, so that a transfer nobody wants any more ends wherever it waits (TCP connect, TLS handshake,
// an answer): in_isUnwanted is asked at each wake, and a true answer ends the transfer with
// CURLE_ABORTED_BY_CALLBACK. The handle is taken off the multi handle again however it ends.
CURLcode PerformOnMulti(CURL* in_handle, CURLM* in_multi, const std::function<bool()>& in_isUnwanted);

}  // namespace Http
}  // namespace Aws
