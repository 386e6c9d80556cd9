/*
 * Sends one request per call over libcurl and turns the outcome into a response holding either the
 * HTTP status or a client error. A call first refuses what cannot be sent, then borrows a pooled
 * handle, sets its options afresh, runs the transfer and gives the handle back. The libcurl
 * callbacks and the wait loop share one TransferState on the caller's stack, which notes progress
 * and why a transfer was ended. It is read afterwards because a cancelled and a stalled transfer
 * end with the same curl code.
 */
#include "AwsCore/Http/Curl/CurlHttpClient.h"
#include "Support/Mutex.h"

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "AwsCore/Http/ContinueScope.h"
#include "AwsCore/Http/Curl/MultiTransfer.h"
#include "AwsCore/Http/Curl/SharedCaStore.h"
#include "AwsCore/Utils/Logging/AWSLogging.h"
#include "AwsCore/Utils/StringUtils.h"
#include "Support/CancelCheck.h"

namespace Aws
{
namespace Http
{
namespace
{
const char* const s_logTag = "CurlHttpClient";

// Clients may be constructed on several threads at once: call_once holds the others back until the
// first initialisation has ended, so no client makes a handle before that.
void GlobalInit()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

// One transfer's record. libcurl holds raw pointers to it, so it must outlive the transfer.
// MakeRequest fills the first five members by position, so their order matters.
struct TransferState
{
    HttpResponse* response;
    std::chrono::steady_clock::time_point lastProgress;
    // Bytes sent and received together, as of the last OnProgress call.
    curl_off_t lastBytes;
    // Zero or less turns the stall check off.
    long stallLimitMs;
    bool stalled;
    bool isBodyStarted = false;
    bool isGivenUp = false;
    // Points into the request; asked only once the stall limit has passed.
    const PastTimeoutHandler* waitsPastTimeout = nullptr;
};

// A larger announced body is not taken on trust: it grows as it comes.
const std::size_t MAX_RESERVED_BODY_BYTES = 256u * 1024u * 1024u;

// The body's announced length, when the answer gives one that is plain digits.
std::size_t AnnouncedLength(const HttpResponse& in_response)
{
    // Eighteen digits at most keep stoull from overflowing: the largest such number is just under
    // 10^18, and 64 bits hold about 1.8 * 10^19. A sign or a list such as "5, 5" fails the digit
    // check and counts as no announcement.
    const std::string text = in_response.GetHeader("content-length");
    if (text.empty() || (text.size() > 18) || (std::string::npos != text.find_first_not_of("0123456789")))
    {
        return 0;
    }
    return static_cast<std::size_t>(std::stoull(text));
}

size_t OnBody(char* in_data, size_t in_size, size_t in_count, void* in_user)
{
    auto* state = static_cast<TransferState*>(in_user);
    const size_t length = in_size * in_count;
    state->lastProgress = std::chrono::steady_clock::now();
    if (!state->isBodyStarted)
    {
        // The headers are complete at the first piece of the body.
        state->isBodyStarted = true;
        const std::size_t announced = AnnouncedLength(*state->response);
        // A length of 1048576 is reserved in one go. One of 314572800 (300 MiB) is above the bound
        // of 268435456, so nothing is reserved and the body grows with each write.
        if (announced <= MAX_RESERVED_BODY_BYTES)
        {
            state->response->ReserveBody(announced);
        }
    }
    state->response->GetResponseBody().write(in_data, static_cast<std::streamsize>(length));
    return length;
}

// libcurl calls this once for each complete header line, which is not null-terminated, hence the
// copy by length. Returning any other count than the one given would make libcurl fail the
// transfer.
size_t OnHeader(char* in_data, size_t in_size, size_t in_count, void* in_user)
{
    auto* state = static_cast<TransferState*>(in_user);
    const size_t length = in_size * in_count;
    state->lastProgress = std::chrono::steady_clock::now();
    const std::string line(in_data, length);
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        // A new status line (after an interim answer or a proxy's CONNECT): headers start again.
        state->response->ClearHeaders();
        return length;
    }
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos)
    {
        const std::string name = Utils::StringUtils::Trim(line.substr(0, colon).c_str());
        const std::string value = Utils::StringUtils::Trim(line.substr(colon + 1).c_str());
        if (!name.empty())
        {
            state->response->AddHeader(name, value);
        }
    }
    return length;
}

// The request timeout bounds the time without progress, so a long but steady transfer is never cut; a
// request whose owner still wants the answer past it waits on, within its continue handler's bound.
bool HasStalled(TransferState& io_state, std::chrono::steady_clock::time_point in_now)
{
    // Once set, stalled stays set: the handler is not asked again and later progress does not undo
    // it. With a limit of 3000, a silence of 3000 ms still passes and one of 3001 ms does not.
    if (!io_state.stalled && io_state.stallLimitMs > 0 &&
        std::chrono::duration_cast<std::chrono::milliseconds>(in_now - io_state.lastProgress).count() >
            io_state.stallLimitMs)
    {
        const PastTimeoutHandler* const waitsOn = io_state.waitsPastTimeout;
        // A missing or empty handler means no waiting. When it answers true, lastProgress is left
        // alone, so it is asked again at each later check until data moves.
        io_state.stalled = !(waitsOn && *waitsOn && (*waitsOn)());
    }
    return io_state.stalled;
}

// A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, the same code
// PerformOnMulti gives for an unwanted transfer.
int OnProgress(void* in_user, curl_off_t in_downloadTotal, curl_off_t in_downloaded,
               curl_off_t in_uploadTotal, curl_off_t in_uploaded)
{
    (void)in_downloadTotal;
    (void)in_uploadTotal;
    auto* state = static_cast<TransferState*>(in_user);
    const auto now = std::chrono::steady_clock::now();
    const curl_off_t bytes = in_downloaded + in_uploaded;
    // Compared for inequality, so a count that starts again from a lower value also passes for
    // progress. Uploaded bytes count too: a long upload does not stall while the answer is still
    // to come.
    if (bytes != state->lastBytes)
    {
        state->lastBytes = bytes;
        state->lastProgress = now;
        return 0;
    }
    return HasStalled(*state, now) ? 1 : 0;
}

// Runs the transfer on the handle's own multi handle, so that a stall and a request given up are seen
// while nothing arrives.
CURLcode Perform(CURL* in_handle, CURLM* in_multi, TransferState& io_state,
                 const ContinueRequestHandler& in_shouldContinue)
{
    // The check below and the libcurl callbacks all run on the calling thread, inside
    // PerformOnMulti, so io_state needs no lock. The stall is looked at first: a request both
    // stalled and unwanted is reported as timed out.
    return PerformOnMulti(in_handle, in_multi,
                          [&]()
                          {
                              if (HasStalled(io_state, std::chrono::steady_clock::now()))
                              {
                                  return true;
                              }
                              if (in_shouldContinue && !in_shouldContinue())
                              {
                                  io_state.isGivenUp = true;
                                  return true;
                              }
                              return false;
                          });
}

// A line break would end a header line early and let the rest pass as headers of its own.
bool HasLineBreak(const std::string& in_text)
{
    return in_text.find_first_of("\r\n") != std::string::npos;
}

// Failures of trust or of certificate files, which another attempt would meet again. MakeRequest
// passes false as the last argument of SetClientError for these, as it does for a cancelled
// request, and true for other transfer failures.
bool IsCertificateFailure(CURLcode in_code)
{
    switch (in_code)
    {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_CRL_BADFILE:
            return true;
        default:
            return false;
    }
}

// No connection to the endpoint (or the proxy) came about: refused, unresolved, or the connect
// timeout passed before one did.
bool IsConnectFailure(CURL* in_handle, CURLcode in_code)
{
    switch (in_code)
    {
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return true;
        case CURLE_OPERATION_TIMEDOUT:
        {
            // libcurl leaves the connect time at 0 until the TCP connection stands. The connect
            // timeout also covers the TLS handshake, so a timeout with a time of, say, 0.03 had
            // reached the endpoint or proxy and is no connect failure.
            double connectTime = 0;
            curl_easy_getinfo(in_handle, CURLINFO_CONNECT_TIME, &connectTime);
            return connectTime <= 0;
        }
        default:
            return false;
    }
}

// The request's own limit when it sets a shorter one than the configuration (0: libcurl's default).
long ConnectTimeoutMs(const Client::ClientConfiguration& in_config, const HttpRequest& in_request)
{
    // Negative values count as unset. Configured 1000 with requested 300 gives 300, 1000 with 5000
    // stays 1000, and 0 with 5000 gives 5000.
    const long configured = in_config.connectTimeoutMs > 0 ? in_config.connectTimeoutMs : 0L;
    const long requested = in_request.GetConnectTimeoutMs();
    if (requested > 0 && (configured == 0 || requested < configured))
    {
        return requested;
    }
    return configured;
}

// False when the configured CA file is no regular file: libcurl would block for ever reading a FIFO.
bool TrustConfiguredCaFile(CURL* io_handle, const Client::ClientConfiguration& in_config)
{
    if (!in_config.verifySSL || in_config.caFile.empty())
    {
        return true;
    }
    // An HTTPS proxy's TLS context would get the store too, and it trusts libcurl's default bundle.
    const bool mayShareStore = in_config.proxyHost.empty() || (Scheme::HTTPS != in_config.proxyScheme);
    // A missing file passes here as well: TrustCaFile then leaves the reading to libcurl, whose
    // own error reports it.
    return CaFileTrust::NOT_A_REGULAR_FILE != TrustCaFile(io_handle, in_config.caFile, mayShareStore);
}
}  // namespace

// A transfer handle with the multi handle that runs it and keeps its connections for reuse.
struct PooledHandle
{
    // Plain pointers with no destructor: the pool or the one call that borrowed the pair has it to
    // itself, and Impl::Free ends it.
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
};

// The handle pool. poolLock guards idleHandles and createdHandles while requests run;
// configuration is written only in the client's constructor and afterwards read without the lock.
struct CurlHttpClient::Impl
{
    Client::ClientConfiguration configuration;
    Orlek::Support::Mutex poolLock{Orlek::Support::LockRank::HTTP_POOL};
    Orlek::Support::MutexCondition poolReleased;
    std::vector<PooledHandle> idleHandles;
    // Idle and borrowed handles together. It never goes down, since a borrowed handle comes back
    // to idleHandles instead of being freed.
    unsigned createdHandles = 0;

    // Both members null when none could be made, or when the request was given up while every handle
    // was busy (out_isGivenUp): a request that nobody waits for any more must not wait for a handle.
    PooledHandle Acquire(const ContinueRequestHandler& in_shouldContinue, bool& out_isGivenUp)
    {
        Orlek::Support::MutexLock guard(poolLock);
        // A limit of 0 is raised to 1; otherwise no handle could ever be made and each request
        // would wait until given up.
        const unsigned limit = configuration.maxConnections > 0 ? configuration.maxConnections : 1;
        // Reads the pool's members, so it may only be called with poolLock held.
        const auto isFree = [&] { return !idleHandles.empty() || createdHandles < limit; };
        while (!isFree())
        {
            // The handler is asked without the pool's lock: it may take locks of its own.
            guard.unlock();
            const bool keepWaiting = !in_shouldContinue || in_shouldContinue();
            guard.lock();
            if (!keepWaiting)
            {
                out_isGivenUp = true;
                return PooledHandle();
            }
            // The condition is tested before sleeping, so a handle released while the handler was
            // being asked is not missed. The time limit brings the loop back to the handler even
            // when nothing is released.
            poolReleased.wait_for(guard, Orlek::Support::CANCEL_CHECK_INTERVAL, isFree);
        }
        if (!idleHandles.empty())
        {
            // The handle released last is taken first: its connections have been idle for the
            // shortest time and are the likeliest to be still open.
            PooledHandle handle = idleHandles.back();
            idleHandles.pop_back();
            return handle;
        }
        PooledHandle handle{curl_easy_init(), curl_multi_init()};
        // Free copes with a pair of which only one half was made. The count goes up only after
        // this check, so a failed attempt uses up no place in the pool.
        if (!handle.easy || !handle.multi)
        {
            Free(handle);
            return PooledHandle();
        }
        ++createdHandles;
        return handle;
    }

    // Each handle got from Acquire must come back through here on every path, or its place under
    // the limit is lost for the life of the client.
    void Release(const PooledHandle& in_handle)
    {
        {
            Orlek::Support::MutexGuard guard(poolLock);
            idleHandles.push_back(in_handle);
        }
        // Notified after the lock is dropped, so the woken thread does not run straight into it.
        // One handle can serve one waiter, hence notify_one.
        poolReleased.notify_one();
    }

    static void Free(const PooledHandle& in_handle)
    {
        if (in_handle.easy)
        {
            curl_easy_cleanup(in_handle.easy);
        }
        if (in_handle.multi)
        {
            curl_multi_cleanup(in_handle.multi);
        }
    }
};

CurlHttpClient::CurlHttpClient(const Client::ClientConfiguration& in_configuration) : m_impl(new Impl)
{
    GlobalInit();
    m_impl->configuration = in_configuration;
}

CurlHttpClient::~CurlHttpClient()
{
    // Only idle handles are known here, so no MakeRequest may still be running: it would give its
    // handle back to a pool that is gone.
    for (const PooledHandle& handle : m_impl->idleHandles)
    {
        Impl::Free(handle);
    }
}

// Blocks until the request is answered, fails or is given up, and reports failures in the
// response, which is never null. Although const, it changes the pool behind m_impl; concurrent
// calls each work on their own handle, state and response and meet in the pool's lock.
std::shared_ptr<HttpResponse> CurlHttpClient::MakeRequest(
    const std::shared_ptr<HttpRequest>& in_request) const
{
    auto response = std::make_shared<HttpResponse>(in_request->GetResponseStreamFactory());
    const URI& uri = in_request->GetUri();
    if (!uri.IsValid())
    {
        response->SetClientError(Client::CoreErrors::NETWORK_CONNECTION,
                                 "The endpoint is not a valid URI: " + uri.GetURIString(false), false);
        return response;
    }
    // These checks come before a handle is borrowed, so their early returns have nothing to give
    // back.
    for (const auto& header : in_request->GetHeaders())
    {
        if (HasLineBreak(header.first) || HasLineBreak(header.second))
        {
            // The value is not quoted (it may be a secret), nor a name that would break the message.
            const std::string name = HasLineBreak(header.first) ? std::string("(unprintable)") : header.first;
            response->SetClientError(Client::CoreErrors::INVALID_PARAMETER_VALUE,
                                     "The header " + name + " contains a line break and is not sent", false);
            return response;
        }
    }
    const Client::ClientConfiguration& config = m_impl->configuration;
    if (HasLineBreak(config.userAgent))
    {
        response->SetClientError(Client::CoreErrors::INVALID_PARAMETER_VALUE,
                                 "The user agent contains a line break and is not sent", false);
        return response;
    }
    // Asked on this thread only, while the call runs.
    const ContinueRequestHandler& requestHandler = in_request->GetContinueRequestHandler();
    // Covers the request's own handler and the scopes open on this thread, and serves both waits:
    // for a free handle and for the transfer. It refers to the handler inside the request, which
    // the caller keeps alive.
    const ContinueRequestHandler isWanted = [&requestHandler]() { return ShouldContinue(requestHandler); };
    bool isGivenUp = false;
    const PooledHandle pooled = m_impl->Acquire(isWanted, isGivenUp);
    CURL* handle = pooled.easy;
    // Tested before the null check, because a request given up also comes back without a handle.
    if (isGivenUp)
    {
        response->SetClientError(Client::CoreErrors::USER_CANCELLED, "The request was cancelled", false);
        return response;
    }
    if (!handle)
    {
        response->SetClientError(Client::CoreErrors::NETWORK_CONNECTION,
                                 "No HTTP connection handle is available", true);
        return response;
    }
    // Clears what the handle's last request set, such as a HEAD's missing body or proxy
    // credentials, while open connections are kept. It has to come before TrustConfiguredCaFile,
    // whose options it would wipe.
    curl_easy_reset(handle);
    if (!TrustConfiguredCaFile(handle, config))
    {
        m_impl->Release(pooled);
        response->SetClientError(Client::CoreErrors::NETWORK_CONNECTION,
                                 "Unable to connect to endpoint " + uri.GetHostHeaderValue() +
                                     ": error setting certificate file: " + config.caFile +
                                     " (not a regular file)",
                                 false);
        return response;
    }

    const std::string url = uri.GetURIString();
    const std::string body = in_request->ReadBody();
    TransferState state{response.get(), std::chrono::steady_clock::now(), 0, config.requestTimeoutMs, false};
    state.waitsPastTimeout = &in_request->GetPastTimeoutHandler();
    // Starts out empty, so that a failure for which libcurl writes no text can be told and
    // described by curl_easy_strerror instead.
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    struct curl_slist* headers = nullptr;
    for (const auto& header : in_request->GetHeaders())
    {
        // libcurl drops a header written "name:" with nothing after it; "name;" sends it empty.
        const std::string line =
            header.second.empty() ? header.first + ";" : header.first + ": " + header.second;
        // The list copies each string, so line may go at the end of the pass. The list itself is
        // not copied by libcurl and has to last until the transfer is over.
        headers = curl_slist_append(headers, line.c_str());
    }
    // Send the body at once instead of waiting for a "100 Continue".
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // A URL of any other scheme, such as file, is refused by libcurl.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which does not work in a process with
    // several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &state);
    // Zero switches the progress callback on; by default libcurl does not call it.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &state);
    // No limit is set for the whole transfer: this one bounds the connecting, and HasStalled
    // bounds any silence.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs(config, *in_request));
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, config.verifySSL ? 1L : 0L);
    // The value 2 demands that the certificate names the host; checking the issuer alone would
    // accept a valid certificate of another host.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, config.verifySSL ? 2L : 0L);
    if (!config.userAgent.empty() && !in_request->HasHeader("user-agent"))
    {
        curl_easy_setopt(handle, CURLOPT_USERAGENT, config.userAgent.c_str());
    }
    if (!config.proxyHost.empty())
    {
        // The scheme decides whether libcurl speaks TLS to the proxy itself, whatever the
        // endpoint's scheme is.
        const std::string proxy =
            std::string(SchemeMapper::ToString(config.proxyScheme)) + "://" + config.proxyHost;
        curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
        if (config.proxyPort > 0)
        {
            curl_easy_setopt(handle, CURLOPT_PROXYPORT, static_cast<long>(config.proxyPort));
        }
        if (!config.proxyUserName.empty())
        {
            // Given apart from the proxy's URL, so a ":" or "@" in the name or password needs no
            // escaping.
            curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, config.proxyUserName.c_str());
            curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, config.proxyPassword.c_str());
        }
    }
    else
    {
        // Only the configuration decides about proxies, not the process environment.
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
    }

    const HttpMethod method = in_request->GetMethod();
    switch (method)
    {
        case HttpMethod::HTTP_GET:
            curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::HTTP_HEAD:
            // Tells libcurl that no body follows. With only the method's name replaced, it would
            // wait for the bytes a HEAD answer announces but never sends.
            curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
            break;
        case HttpMethod::HTTP_POST:
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
            break;
        default:
            // Replaces only the method's name; the body options below make libcurl treat a PUT or
            // DELETE like a POST underneath.
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, HttpMethodMapper::GetNameForHttpMethod(method));
            break;
    }
    // Setting POSTFIELDS turns a request into a POST, so GET and HEAD must not get here.
    if (method != HttpMethod::HTTP_GET && method != HttpMethod::HTTP_HEAD)
    {
        // The explicit size lets a body contain zero bytes and sends an empty one with length 0.
        // libcurl keeps the pointer to the data, not a copy, so body must live until Perform
        // returns.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    }

    AWSCORE_LOG(
        Utils::Logging::LogLevel::Debug, s_logTag,
        "Sending " << HttpMethodMapper::GetNameForHttpMethod(method) << " " << uri.GetURIString(false));
    // The stall clock starts again here, so the time spent on preparing the request does not
    // count. The sending handler's own time does.
    state.lastProgress = std::chrono::steady_clock::now();
    if (in_request->GetSendingHandler())
    {
        in_request->GetSendingHandler()();
    }
    const CURLcode result = Perform(handle, pooled.multi, state, isWanted);
    // An HTTP error status such as 404 or 503 is an answer too and takes this branch; the other
    // one is for transfers that did not complete.
    if (result == CURLE_OK)
    {
        long code = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
        response->SetResponseCode(static_cast<HttpResponseCode>(code));
        AWSCORE_LOG(Utils::Logging::LogLevel::Debug, s_logTag, "Answer with HTTP status " << code);
    }
    else
    {
        const std::string detail =
            errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(result));
        // Our own reasons are tested before the curl code, which is the same for both of them.
        if (state.isGivenUp)
        {
            response->SetClientError(Client::CoreErrors::USER_CANCELLED, "The request was cancelled", false);
        }
        else if (state.stalled)
        {
            response->SetClientError(Client::CoreErrors::REQUEST_TIMEOUT,
                                     "No data was transferred for " +
                                         std::to_string(config.requestTimeoutMs) +
                                         " ms: the request timed out",
                                     true);
            response->SetStalled();
        }
        else if (IsConnectFailure(handle, result))
        {
            // Tested before the plain timeout, since a connect timeout has the code
            // CURLE_OPERATION_TIMEDOUT as well. Only this case marks the endpoint as unreachable.
            response->SetClientError(
                Client::CoreErrors::NETWORK_CONNECTION,
                "Unable to connect to endpoint " + uri.GetHostHeaderValue() + ": " + detail, true);
            response->SetEndpointUnreachable();
        }
        else if (result == CURLE_OPERATION_TIMEDOUT)
        {
            response->SetClientError(Client::CoreErrors::REQUEST_TIMEOUT, "Timed out: " + detail, true);
        }
        else
        {
            // All other failures, including a connection lost in the middle of an answer; the
            // endpoint is not marked unreachable for them.
            response->SetClientError(
                Client::CoreErrors::NETWORK_CONNECTION,
                "Unable to connect to endpoint " + uri.GetHostHeaderValue() + ": " + detail,
                !IsCertificateFailure(result));
        }
        // Headers and part of a body may already be in the response; this code shows that no
        // complete answer stands behind them.
        response->SetResponseCode(HttpResponseCode::REQUEST_NOT_MADE);
        AWSCORE_LOG(
            Utils::Logging::LogLevel::Error, s_logTag,
            "Request to " << uri.GetURIString(false) << " failed: " << response->GetClientErrorMessage());
    }
    // The handle outlives this call, but the list and the buffer do not, so both are detached
    // before the list is freed. Release comes last: from then on another thread may be using the
    // handle.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);
    m_impl->Release(pooled);
    return response;
}

// Each call makes a client with a pool of its own, so maxConnections bounds each client
// separately.
std::shared_ptr<HttpClient> CreateHttpClient(const Client::ClientConfiguration& in_configuration)
{
    return std::make_shared<CurlHttpClient>(in_configuration);
}
}  // namespace Http
}  // namespace Aws
