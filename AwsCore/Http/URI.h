// An absolute http(s) URI: scheme, host, port, path and query string.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "AwsCore/Http/HttpTypes.h"

namespace Aws
{
namespace Http
{
class URI
{
public:
    URI();
    URI(const std::string& in_text);
    URI(const char* in_text);
    URI& operator=(const std::string& in_text);

    // False when the text had no host or a port that is not a number from 1 to 65535.
    bool IsValid() const { return m_valid; }

    Scheme GetScheme() const { return m_scheme; }
    // Also moves a default port to the new scheme's default.
    void SetScheme(Scheme in_scheme);
    // The host, without port; an IPv6 address keeps its brackets.
    const std::string& GetAuthority() const { return m_authority; }
    void SetAuthority(const std::string& in_authority) { m_authority = in_authority; }
    uint16_t GetPort() const { return m_port; }
    void SetPort(uint16_t in_port) { m_port = in_port; }
    // The host and, when it is not the scheme's default, ":" and the port: the value of a Host header.
    std::string GetHostHeaderValue() const;

    // The decoded path ("" when the text had none).
    const std::string& GetPath() const { return m_path; }
    void SetPath(const std::string& in_path) { m_path = in_path; }
    std::string GetURLEncodedPath() const { return URLEncodePath(m_path); }

    // "?" followed by the encoded parameters, or "" without parameters.
    const std::string& GetQueryString() const { return m_queryString; }
    // Takes "a=b&c" with or without the leading "?"; each part is decoded and encoded again canonically.
    void SetQueryString(const std::string& in_query);
    void AddQueryStringParameter(const std::string& in_key, const std::string& in_value);
    std::multimap<std::string, std::string> GetQueryStringParameters() const;

    std::string GetURIString(bool in_includeQueryString = true) const;

    // Encodes each segment of a path and keeps the "/" between them.
    static std::string URLEncodePath(const std::string& in_path);

private:
    void Parse(const std::string& in_text);

    Scheme m_scheme;
    std::string m_authority;
    uint16_t m_port;
    std::string m_path;
    std::string m_queryString;
    bool m_valid;
};
}  // namespace Http
}  // namespace Aws
