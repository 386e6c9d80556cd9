// The answer of the result-streaming endpoint: the unparsed body and the
// update count that the response header carries.
#pragma once

#include <cstdint>

#include "AwsCore/Core.h"
#include "AwsCore/Utils/Stream/ResponseStream.h"
#include "AwsCore/ZazireWebServiceResult.h"

namespace Aws
{
namespace DiveroStreaming
{
namespace Model
{
class GetQueryResultsStreamResult
{
public:
    GetQueryResultsStreamResult() = default;
    GetQueryResultsStreamResult(GetQueryResultsStreamResult&&) = default;
    GetQueryResultsStreamResult& operator=(GetQueryResultsStreamResult&&) = default;
    GetQueryResultsStreamResult(Aws::ZazireWebServiceResult<Aws::Utils::Stream::ResponseStream>&& in_result);
    GetQueryResultsStreamResult& operator=(
        Aws::ZazireWebServiceResult<Aws::Utils::Stream::ResponseStream>&& in_result);

    // The newline-delimited JSON body, read by the caller.
    Aws::IOStream& GetPayload() const { return m_payload.GetUnderlyingStream(); }
    // 0 when the response does not carry the update-count header, or carries no decimal integer there.
    int64_t GetUpdateCount() const { return m_updateCount; }

private:
    Aws::Utils::Stream::ResponseStream m_payload;
    int64_t m_updateCount = 0;
};
}  // namespace Model
}  // namespace DiveroStreaming
}  // namespace Aws
