/*
 * Keeps a payload beside its own copy of the headers and a status code, to be read in place or
 * moved out.
 */
#pragma once

#include <utility>

#include "AwsCore/Http/HttpTypes.h"

namespace Aws
{
// A successful answer: the parsed (or unparsed) payload with the answer's headers and status.
template <typename PAYLOAD_TYPE>
class ZazireWebServiceResult
{
public:
    // A default-made result reports REQUEST_NOT_MADE; OK is assumed only when a payload is given.
    ZazireWebServiceResult() : m_responseCode(Http::HttpResponseCode::REQUEST_NOT_MADE) {}
    ZazireWebServiceResult(const PAYLOAD_TYPE& in_payload, const Http::HeaderValueCollection& in_headers,
                           Http::HttpResponseCode in_responseCode = Http::HttpResponseCode::OK)
        : m_payload(in_payload), m_responseHeaders(in_headers), m_responseCode(in_responseCode)
    {
    }
    // Chosen for a temporary or moved payload, which avoids copying it; the headers are copied
    // either way.
    ZazireWebServiceResult(PAYLOAD_TYPE&& in_payload, const Http::HeaderValueCollection& in_headers,
                           Http::HttpResponseCode in_responseCode = Http::HttpResponseCode::OK)
        : m_payload(std::move(in_payload)), m_responseHeaders(in_headers), m_responseCode(in_responseCode)
    {
    }

    const PAYLOAD_TYPE& GetPayload() const { return m_payload; }
    // Leaves a moved-from payload behind, so take it once and do not rely on GetPayload
    // afterwards. Headers and status are unaffected.
    PAYLOAD_TYPE TakeOwnershipOfPayload() { return std::move(m_payload); }
    const Http::HeaderValueCollection& GetHeaderValueCollection() const { return m_responseHeaders; }
    Http::HttpResponseCode GetResponseCode() const { return m_responseCode; }

private:
    PAYLOAD_TYPE m_payload;
    Http::HeaderValueCollection m_responseHeaders;
    Http::HttpResponseCode m_responseCode;
};
}  // namespace Aws
