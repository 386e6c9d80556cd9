// The driver's Divero client: endpoint set-up and the GetQueryResults request whose answer is kept raw.
#include "Divero/API/AODiveroClientExt.h"

#include "AwsCore/Http/ResponseBody.h"
#include "Divero/AOLogging.h"
#include "Divero/API/AOResultSetBuffer.h"
#include "ServiceClients/Common/RegionalHost.h"
#include "ServiceClients/Divero/DiveroEndpoint.h"
#include "ServiceClients/Divero/Model/DiveroRequests.h"
#include "Support/ILogger.h"
#include "Support/Trace.h"

#include <utility>

namespace Orlek
{
namespace Divero
{
namespace
{
const char* const LOG_CLASS = "AODiveroClientExt";

bool TraceLogOn(Support::ILogger* in_log)
{
    return (nullptr != in_log) && (Support::LOG_DEBUG < in_log->GetLogLevel());
}
}  // namespace

AODiveroClientExt::AODiveroClientExt(
    const std::shared_ptr<Aws::Auth::AWSCredentialsProvider>& in_credentialsProvider,
    Support::ILogger* in_log, const Aws::Client::ClientConfiguration& in_configuration)
    : DiveroClient(in_credentialsProvider, in_configuration), m_log(in_log)
{
    ORLEK_TRACE(4, "API/AODiveroClientExt");
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "AODiveroClientExt");
    InitEndpoint(in_configuration);
}

AODiveroClientExt::~AODiveroClientExt()
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "~AODiveroClientExt");
}

void AODiveroClientExt::InitEndpoint(const Aws::Client::ClientConfiguration& in_configuration)
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "InitEndpoint");
    const std::string scheme = Aws::Http::SchemeMapper::ToString(in_configuration.scheme);
    // An override that already names its scheme keeps it rather than getting a second one.
    m_endpointText = in_configuration.endpointOverride.empty()
                         ? scheme + "://" +
                               Aws::Divero::DiveroEndpoint::ForRegion(in_configuration.region,
                                                                      in_configuration.useDualStack)
                         : Aws::ServiceClients::EndpointWithScheme(scheme, in_configuration.endpointOverride);
    m_endpoint = Aws::Http::URI(m_endpointText);
    m_endpoint.SetPath(m_endpoint.GetPath() + "/");
}

bool AODiveroClientExt::GetQueryResultsDelayedParsing(
    const Aws::Divero::Model::GetQueryResultsRequest& in_request, AOResultSetBuffer& io_buffer) const
{
    AO_LOG_ENTRANCE(m_log, LOG_CLASS, "GetQueryResultsDelayedParsing");
    const bool traced = TraceLogOn(m_log);
    if (traced)
    {
        m_log->LogTrace("Aws::Client", "AWSClient", "AttemptExhaustively", "+++++ enter +++++");
    }
    // The page is written into the block of the buffer's page before last, whose values are no longer
    // read, and not into the last page's, which its values point into while this request is under way
    // and after it fails: the pages of a result share two blocks instead of each taking (and faulting
    // in) a new one.
    std::string block = io_buffer.TakeReceivingBlock();
    Aws::Divero::Model::GetQueryResultsRequest request(in_request);
    request.SetResponseStreamFactory([&block]()
                                     { return new Aws::Http::ResponseBodyStream(std::move(block)); });
    Aws::Client::StreamOutcome outcome = MakeRequestWithUnparsedResponse(
        m_endpoint, request, Aws::Http::HttpMethod::HTTP_POST, Aws::Auth::SIGV4_SIGNER);
    if (traced)
    {
        m_log->LogTrace("Aws::Client", "AWSClient", "AttemptExhaustively", "+++++ exit +++++");
    }
    if (!outcome.IsSuccess())
    {
        io_buffer.GetOutcome(false) =
            AOQueryResultsOutcome(Aws::Client::AWSError<Aws::Divero::DiveroErrors>(outcome.GetError()));
        return false;
    }
    Aws::ZazireWebServiceResult<Aws::Utils::Stream::ResponseStream> result = outcome.GetResultWithOwnership();
    io_buffer.ResetHasParsedFlag();
    io_buffer.PutReceivedBody(Aws::Http::TakeResponseBody(result.GetPayload().GetUnderlyingStream()));
    io_buffer.GetHttpHeader() = result.GetHeaderValueCollection();
    io_buffer.GetHttpResponseCode() = static_cast<std::int32_t>(result.GetResponseCode());
    return true;
}
}  // namespace Divero
}  // namespace Orlek
