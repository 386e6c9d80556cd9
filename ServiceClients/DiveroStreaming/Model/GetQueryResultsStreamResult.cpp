/*
 * Takes over the body stream of a finished web service result unread and turns the update-count
 * header into a number. Construction goes through the assignment operator, so both read the header
 * the same way.
 */
#include "ServiceClients/DiveroStreaming/Model/GetQueryResultsStreamResult.h"

#include <cerrno>
#include <cstdlib>

namespace Aws
{
namespace DiveroStreaming
{
namespace Model
{
namespace
{
const char UPDATE_COUNT_HEADER[] = "x-amzn-divero-update-count";

// A strict decimal reading, independent of the process locale; anything else counts as absent.
int64_t ParseUpdateCount(const std::string& in_text)
{
    size_t begin = in_text.find_first_not_of(" \t");
    size_t end = in_text.find_last_not_of(" \t");
    if (begin == std::string::npos)
    {
        return 0;
    }
    std::string digits = in_text.substr(begin, end - begin + 1);
    size_t at = (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    // A lone "-" leaves no digits after the sign and gives 0, as does "12a"; " -7 " has been
    // trimmed and passes.
    if (at == digits.size() || digits.find_first_not_of("0123456789", at) != std::string::npos)
    {
        return 0;
    }
    // strtoll signals overflow through errno and does not clear it on success, so an ERANGE left
    // by an earlier call would turn a good count into 0.
    errno = 0;
    long long value = std::strtoll(digits.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : static_cast<int64_t>(value);
}
}  // namespace

GetQueryResultsStreamResult::GetQueryResultsStreamResult(
    Aws::ZazireWebServiceResult<Aws::Utils::Stream::ResponseStream>&& in_result)
{
    *this = std::move(in_result);
}

GetQueryResultsStreamResult& GetQueryResultsStreamResult::operator=(
    Aws::ZazireWebServiceResult<Aws::Utils::Stream::ResponseStream>&& in_result)
{
    m_payload = in_result.TakeOwnershipOfPayload();
    const Aws::Http::HeaderValueCollection& headers = in_result.GetHeaderValueCollection();
    auto found = headers.find(UPDATE_COUNT_HEADER);
    m_updateCount = found == headers.end() ? 0 : ParseUpdateCount(found->second);
    return *this;
}
}  // namespace Model
}  // namespace DiveroStreaming
}  // namespace Aws
