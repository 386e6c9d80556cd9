/*
 * Splits a URI text into scheme, host, port, path and query, and joins them again. The
 * constructors from text start from the default state and run Parse, which hands the query to
 * SetQueryString. The path is kept decoded and encoded on output, while the query is kept encoded
 * with its leading question mark. A malformed text is reported through IsValid.
 */
#include "AwsCore/Http/URI.h"

#include "AwsCore/Utils/StringUtils.h"

namespace Aws
{
namespace Http
{
namespace
{
uint16_t DefaultPort(Scheme in_scheme)
{
    return in_scheme == Scheme::HTTPS ? 443 : 80;
}

using Utils::StringUtils;
}  // namespace

URI::URI() : m_scheme(Scheme::HTTP), m_port(80), m_valid(false) {}

URI::URI(const std::string& in_text) : URI()
{
    Parse(in_text);
}

URI::URI(const char* in_text) : URI()
{
    Parse(in_text ? std::string(in_text) : std::string());
}

// Builds a fresh URI instead of parsing into this one: Parse leaves m_path alone when the text has
// no path, so the old path would survive.
URI& URI::operator=(const std::string& in_text)
{
    *this = URI(in_text);
    return *this;
}

void URI::SetScheme(Scheme in_scheme)
{
    // Compared with the old scheme, so this must come before m_scheme changes: from HTTP to HTTPS,
    // port 80 becomes 443 while 8080 stays.
    if (m_port == DefaultPort(m_scheme))
    {
        m_port = DefaultPort(in_scheme);
    }
    m_scheme = in_scheme;
}

std::string URI::GetHostHeaderValue() const
{
    if (m_port == DefaultPort(m_scheme))
    {
        return m_authority;
    }
    return m_authority + ":" + std::to_string(m_port);
}

void URI::Parse(const std::string& in_text)
{
    std::string rest = in_text;
    const std::size_t schemeEnd = rest.find("://");
    m_scheme = Scheme::HTTP;
    if (schemeEnd != std::string::npos)
    {
        m_scheme = SchemeMapper::FromString(rest.substr(0, schemeEnd).c_str());
        rest = rest.substr(schemeEnd + 3);
    }
    m_port = DefaultPort(m_scheme);

    // The fragment is cut first, so a ? inside it starts no query; the query is cut before the
    // path is sought, so h?a=/b gives host h and no path.
    const std::size_t fragment = rest.find('#');
    if (fragment != std::string::npos)
    {
        rest.resize(fragment);
    }
    std::string query;
    const std::size_t queryStart = rest.find('?');
    if (queryStart != std::string::npos)
    {
        query = rest.substr(queryStart + 1);
        rest.resize(queryStart);
    }
    std::string authority = rest;
    const std::size_t pathStart = rest.find('/');
    if (pathStart != std::string::npos)
    {
        authority = rest.substr(0, pathStart);
        m_path = StringUtils::URLDecode(rest.substr(pathStart));
    }
    // The path is already cut off, so an @ in it does not count. The last @ ends the user info,
    // which is dropped.
    const std::size_t userInfo = authority.rfind('@');
    if (userInfo != std::string::npos)
    {
        authority = authority.substr(userInfo + 1);
    }

    // The checks below only clear this flag, and parsing goes on to fill the other parts.
    // SetAuthority and SetPort do not update it.
    m_valid = true;
    std::string portText;
    if (!authority.empty() && authority[0] == '[')
    {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos)
        {
            m_valid = false;
        }
        else
        {
            // In [::1]:8080 the closing bracket is at 4, so the port text starts at 6 and the host
            // keeps its first 5 characters, brackets included.
            if (close + 1 < authority.size())
            {
                if (authority[close + 1] != ':')
                {
                    m_valid = false;
                }
                portText = authority.substr(close + 2);
            }
            authority.resize(close + 1);
        }
    }
    else
    {
        const std::size_t colon = authority.find(':');
        if (colon != std::string::npos)
        {
            portText = authority.substr(colon + 1);
            authority.resize(colon);
            if (portText.empty())
            {
                m_valid = false;
            }
        }
    }
    if (!portText.empty())
    {
        int64_t port = 0;
        // The digits-only test refuses a sign whatever the parser accepts, and the range refuses 0
        // and 65536. On failure m_port keeps the scheme's default.
        if (StringUtils::TryParseInt64(portText, port) && port > 0 && port <= 65535 &&
            portText.find_first_not_of("0123456789") == std::string::npos)
        {
            m_port = static_cast<uint16_t>(port);
        }
        else
        {
            m_valid = false;
        }
    }
    m_authority = authority;
    if (m_authority.empty())
    {
        m_valid = false;
    }
    SetQueryString(query);
}

void URI::SetQueryString(const std::string& in_query)
{
    m_queryString.clear();
    std::string query = in_query;
    if (!query.empty() && query[0] == '?')
    {
        query = query.substr(1);
    }
    for (const std::string& pair : StringUtils::Split(query, '&'))
    {
        const std::size_t equals = pair.find('=');
        const std::string key = StringUtils::URLDecode(pair.substr(0, equals));
        // A key without = is kept without one: a&b= becomes ?a&b=. Decoding before encoding keeps
        // %20 from turning into %2520.
        if (equals == std::string::npos)
        {
            m_queryString += (m_queryString.empty() ? "?" : "&") + StringUtils::URLEncode(key);
        }
        else
        {
            AddQueryStringParameter(key, StringUtils::URLDecode(pair.substr(equals + 1)));
        }
    }
}

void URI::AddQueryStringParameter(const std::string& in_key, const std::string& in_value)
{
    m_queryString += m_queryString.empty() ? "?" : "&";
    m_queryString += StringUtils::URLEncode(in_key) + "=" + StringUtils::URLEncode(in_value);
}

std::multimap<std::string, std::string> URI::GetQueryStringParameters() const
{
    std::multimap<std::string, std::string> parameters;
    const std::string query = m_queryString.empty() ? std::string() : m_queryString.substr(1);
    for (const std::string& pair : StringUtils::Split(query, '&'))
    {
        const std::size_t equals = pair.find('=');
        const std::string key = StringUtils::URLDecode(pair.substr(0, equals));
        const std::string value =
            equals == std::string::npos ? std::string() : StringUtils::URLDecode(pair.substr(equals + 1));
        parameters.emplace(key, value);
    }
    return parameters;
}

std::string URI::GetURIString(bool in_includeQueryString) const
{
    std::string text = std::string(SchemeMapper::ToString(m_scheme)) + "://" + GetHostHeaderValue();
    std::string path = GetURLEncodedPath();
    // Without this, a path set with no leading slash would run into the host or port.
    if (path.empty() || path[0] != '/')
    {
        path.insert(0, "/");
    }
    text += path;
    if (in_includeQueryString)
    {
        text += m_queryString;
    }
    return text;
}

std::string URI::URLEncodePath(const std::string& in_path)
{
    std::string encoded;
    std::size_t start = 0;
    // For /a/ the pieces are empty, a and empty, with a slash after the first two. The last start
    // equals the size, which find and substr both allow.
    while (start <= in_path.size())
    {
        const std::size_t slash = in_path.find('/', start);
        const std::size_t end = slash == std::string::npos ? in_path.size() : slash;
        encoded += StringUtils::URLEncode(in_path.substr(start, end - start));
        if (slash == std::string::npos)
        {
            break;
        }
        encoded.push_back('/');
        start = slash + 1;
    }
    return encoded;
}
}  // namespace Http
}  // namespace Aws
