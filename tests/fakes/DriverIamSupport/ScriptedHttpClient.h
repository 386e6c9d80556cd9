// An identity-provider HTTP client that answers from a script and records every request, for plug-in tests without a server.
#pragma once

#include "DriverIamSupport/Core/IAMHttpClient.h"
#include "DriverIamSupport/Plugin/IAMPluginCredentialsProvider.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Orlek
{
namespace Fake
{

class ScriptedHttpClient : public DriverIamSupport::IAMHttpClient
{
public:
    struct Request
    {
        std::string m_url;
        Aws::Http::HttpMethod m_method;
        DriverIamSupport::HttpFields m_headers;
        std::string m_body;
    };

    // The next answer: the status and the body.
    ScriptedHttpClient& Answer(std::uint16_t in_status, const std::string& in_body)
    {
        DriverIamSupport::HttpResponse response;
        response.m_statusCode = in_status;
        response.m_body = in_body;
        m_answers.push_back(response);
        return *this;
    }

    // Every request, in order; requests past the script get a 599 with an empty body.
    mutable std::vector<Request> m_requests;

protected:
    DriverIamSupport::HttpResponse DoMakeHttpRequest(const std::string& in_url, Aws::Http::HttpMethod in_method,
                                                     const DriverIamSupport::HttpFields& in_headers,
                                                     const std::string& in_body) const override
    {
        m_requests.push_back({in_url, in_method, in_headers, in_body});
        if (m_answers.empty())
        {
            DriverIamSupport::HttpResponse unscripted;
            unscripted.m_statusCode = 599;
            return unscripted;
        }
        const DriverIamSupport::HttpResponse next = m_answers.front();
        m_answers.pop_front();
        return next;
    }

private:
    mutable std::deque<DriverIamSupport::HttpResponse> m_answers;
};

// A plug-in whose flows use one scripted client instead of a real one.
template <typename t_Plugin>
class ScriptedPlugin : public t_Plugin
{
public:
    ScriptedPlugin(const DriverIamSupport::IAMConfiguration& in_configuration,
                   const DriverIamSupport::IAMArgumentsMap& in_args = {})
        : t_Plugin(nullptr, in_configuration, in_args), m_client(std::make_shared<ScriptedHttpClient>())
    {
    }

    std::shared_ptr<DriverIamSupport::IAMHttpClient> GetHttpClient(const DriverIamSupport::HttpClientConfig& in_config) override
    {
        m_config = in_config;
        return m_client;
    }

    std::shared_ptr<ScriptedHttpClient> m_client;
    DriverIamSupport::HttpClientConfig m_config;
};

}  // namespace Fake
}  // namespace Orlek
