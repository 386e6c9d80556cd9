// One transfer run on a multi handle, so that the waiting thread looks up now and then.
#include "AwsCore/Http/Curl/MultiTransfer.h"

#include "Support/CancelCheck.h"

namespace Aws
{
namespace Http
{

CURLcode PerformOnMulti(CURL* in_handle, CURLM* in_multi, const std::function<bool()>& in_isUnwanted)
{
    if (CURLM_OK != curl_multi_add_handle(in_multi, in_handle))
    {
        return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_OK;
    for (;;)
    {
        int running = 0;
        if (CURLM_OK != curl_multi_perform(in_multi, &running))
        {
            result = CURLE_FAILED_INIT;
            break;
        }
        bool isDone = false;
        int queued = 0;
        // The result is copied out at once, because a message does not survive the removal of its
        // handle below.
        while (CURLMsg* message = curl_multi_info_read(in_multi, &queued))
        {
            if ((CURLMSG_DONE == message->msg) && (in_handle == message->easy_handle))
            {
                result = message->data.result;
                isDone = true;
            }
        }
        // Looked at before in_isUnwanted, so a transfer that has just finished keeps its result
        // even if nobody wants it any more.
        if (isDone || (0 == running))
        {
            break;
        }
        if (in_isUnwanted())
        {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Returns early when a socket has something to do; the interval only bounds the wait while
        // nothing happens.
        if (CURLM_OK != curl_multi_poll(in_multi, nullptr, 0,
                                        static_cast<int>(Orlek::Support::CANCEL_CHECK_INTERVAL.count()),
                                        nullptr))
        {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    // Every way out of the loop passes here; a handle still attached could not be added again for
    // its next request.
    curl_multi_remove_handle(in_multi, in_handle);
    return result;
}

}  // namespace Http
}  // namespace Aws
