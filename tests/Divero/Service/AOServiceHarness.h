// A service-client wrapper against the local Divero service, with each test's requests on a path of its own.
#pragma once

#include "Divero/AOErrorMatchers.h"
#include "Divero/API/AOClient.h"
#include "Divero/API/AOExecutionContext.h"
#include "Divero/Core/DiveroSettings.h"
#include "fakes/ServiceClients/LocalDivero.h"
#include "fakes/Support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace DiveroTest
{
class AOServiceHarness : public ::testing::Test
{
protected:
    // Requests of this test go to a base path of their own; the service logs them as m_path.
    const std::string m_basePath = "/" + LocalDivero::UniqueName("divero");
    const std::string m_path = m_basePath + "/";
    Orlek::Fake::RecordingLogger m_log{Orlek::Support::LOG_DEBUG};
    // The connection's settings as a connected connection holds them.
    Orlek::Divero::DiveroSettings m_settings{&m_log};

    // A connected connection's settings pointing at the local service, with
    // this test's base path on both endpoints; no connect-time checks.
    AOServiceHarness()
    {
        const LocalDivero::Service& service = LocalDivero::Get();
        m_settings.m_region = service.region;
        m_settings.m_endpointOverride = service.endpoint + m_basePath;
        m_settings.m_streamingEndpointOverride = service.streamEndpoint + m_basePath;
        m_settings.m_iamSettings.m_caFile = service.caFile;
        m_settings.m_iamSettings.m_authType = Orlek::DriverIamSupport::IAM_AUTH_STATIC_KEYS;
        m_settings.m_iamSettings.m_accessKeyId = service.accessKeyId;
        m_settings.m_iamSettings.m_secretAccessKey = service.secretAccessKey;
        m_settings.m_outputLocation = "s3://divero-test/results/";
        m_settings.m_requestTimeout = 10;
        m_settings.m_metadataRetrievalMethod = Orlek::Divero::AO_METADATA_QUERY;
        m_settings.m_connectionTest = false;
        m_settings.m_isConnected = true;
        // Paging unless a test turns streaming on.
        m_settings.m_useResultsetStreaming = false;
    }

    // A wrapper over m_settings as they stand.
    std::unique_ptr<Orlek::Divero::AOClient> MakeClient()
    {
        return DiveroTest::Described(
            [&] {
                return std::unique_ptr<Orlek::Divero::AOClient>(
                    new Orlek::Divero::AOClient(m_settings, &m_log));
            });
    }

    // The requests of this test on the service's port ("api" or "stream"), in arrival order.
    std::vector<Aws::Utils::Json::JsonValue> LoggedOn(const std::string& in_port) const
    {
        std::vector<Aws::Utils::Json::JsonValue> chosen;
        for (Aws::Utils::Json::JsonValue& entry : LocalDivero::ReadLog())
        {
            if ((in_port == entry.View().GetString("port")) && (m_path == entry.View().GetString("path")))
            {
                chosen.push_back(std::move(entry));
            }
        }
        return chosen;
    }

    std::vector<Aws::Utils::Json::JsonValue> LoggedStreams() const { return LoggedOn("stream"); }

    std::vector<Aws::Utils::Json::JsonValue> Logged(const std::string& in_operation) const
    {
        return LocalDivero::LoggedAt(m_path, "ZazireDivero." + in_operation);
    }

    // The parsed body of each logged request of the operation.
    std::vector<Aws::Utils::Json::JsonValue> LoggedBodies(const std::string& in_operation) const
    {
        std::vector<Aws::Utils::Json::JsonValue> bodies;
        for (const Aws::Utils::Json::JsonValue& entry : Logged(in_operation))
        {
            bodies.emplace_back(entry.View().GetString("body"));
        }
        return bodies;
    }

    // Waits until the operation has been logged at least in_count times.
    bool WaitForLogged(const std::string& in_operation, std::size_t in_count) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (Logged(in_operation).size() >= in_count)
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // A query text of this test alone, for scripts that must not touch others.
    std::string OwnQuery(const std::string& in_sql) const { return in_sql + " -- " + m_basePath.substr(1); }
};
}  // namespace DiveroTest
