/*
 * Header access and body reading for a request. Each header method lowers the name before it
 * touches the map, so a value set under Content-Type is found under content-type.
 */
#include "AwsCore/Http/HttpRequest.h"

#include <sstream>

#include "AwsCore/Utils/StringUtils.h"

namespace Aws
{
namespace Http
{
void HttpRequest::SetHeaderValue(const std::string& in_name, const std::string& in_value)
{
    m_headers[Utils::StringUtils::ToLower(in_name.c_str())] = in_value;
}

std::string HttpRequest::GetHeaderValue(const std::string& in_name) const
{
    auto found = m_headers.find(Utils::StringUtils::ToLower(in_name.c_str()));
    // An absent header and one stored empty both give an empty string; HasHeader tells them apart.
    return found == m_headers.end() ? std::string() : found->second;
}

bool HttpRequest::HasHeader(const std::string& in_name) const
{
    return m_headers.count(Utils::StringUtils::ToLower(in_name.c_str())) != 0;
}

void HttpRequest::DeleteHeader(const std::string& in_name)
{
    m_headers.erase(Utils::StringUtils::ToLower(in_name.c_str()));
}

std::string HttpRequest::ReadBody() const
{
    return m_body ? ReadWholeStream(*m_body) : std::string();
}
}  // namespace Http
}  // namespace Aws
