// The Divero data source through the data store interface alone: driver, environment, connection,
// statement and engine over the local Divero service, with this test's requests on a path of its own.
#pragma once

#include "AOCellText.h"
#include "AOServiceHarness.h"
#include "DSI/DSIDriverFactory.h"
#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "Divero/Core/AODriver.h"
#include "Support/AttributeData.h"
#include "fakes/DSI/FakeConnectionSettingsRequest.h"
#include "fakes/DSI/FakeDataSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DiveroTest
{
class AODataSourceHarness : public AOServiceHarness
{
protected:
    AODataSourceHarness()
    {
        Orlek::DSI::Fake::FakeDataSourceConfig::Get().m_driverFactory = Orlek::Divero::CreateDiveroDriver;
        BuildDriver();
        const LocalDivero::Service& service = LocalDivero::Get();
        Set("AwsRegion", service.region);
        Set("EndpointOverride", service.endpoint + m_basePath);
        Set("StreamingEndpointOverride", service.streamEndpoint + m_basePath);
        Set("TrustedCerts", service.caFile);
        Set("AuthenticationType", "IAM Credentials");
        Set("UID", service.accessKeyId);
        Set("PWD", service.secretAccessKey);
    }

    ~AODataSourceHarness() override
    {
        DropDriver();
        Orlek::DSI::Fake::FakeDataSourceConfig::Reset();
    }

    // Everything down to the driver, which unregisters what it listens to among the driver-wide
    // settings.
    void DropDriver()
    {
        Reconnect();
        m_connection.reset();
        m_environment.reset();
        m_driver.reset();
    }

    // A driver, environment and connection that read the driver-wide settings as they now stand.
    void BuildDriver()
    {
        std::uint64_t instanceId = 0;
        m_driver.reset(Orlek::DSI::DSIDriverFactory(instanceId));
        m_instanceId = instanceId;
        m_environment.reset(m_driver->CreateEnvironment());
        // What the ODBC layer sets on every environment: an ODBC client.
        m_environment->SetProperty(Orlek::DSI::DSI_ENV_API, Orlek::Support::AttributeData::MakeNewInt32AttributeData(0));
        m_connection.reset(m_environment->CreateConnection());
    }

    void Set(const std::string& in_key, const std::string& in_value)
    {
        m_request.m_settings[Orlek::Support::orlek_wstring(in_key)] =
            Orlek::Support::Variant(Orlek::Support::orlek_wstring(in_value));
    }

    // Connects, then prepares the text for a direct execution.
    void Prepare(const std::string& in_sql)
    {
        if (!m_statement)
        {
            m_connection->Connect(m_request);
            m_statement.reset(m_connection->CreateStatement());
            m_engine.reset(m_statement->CreateDataEngine());
            m_engine->SetDirectExecute();
        }
        m_executor.reset();
        m_executor.reset(m_engine->Prepare(Orlek::Support::orlek_wstring(
            in_sql.data(), static_cast<std::int32_t>(in_sql.size()), Orlek::Support::ENC_UTF8)));
    }

    // Runs the text (connecting on first use); its rows.
    std::vector<std::vector<std::string>> Query(const std::string& in_sql)
    {
        return DiveroTest::Described(
            [&]
            {
                Prepare(in_sql);
                return DiveroTest::ReadRows(Execute());
            });
    }

    // A fresh connection with the settings as they now stand.
    void Reconnect()
    {
        m_executor.reset();
        m_engine.reset();
        m_statement.reset();
        m_connection.reset(m_environment ? m_environment->CreateConnection() : nullptr);
    }

    // Runs the text with a script of its own and reads the first column of every row into
    // out_values until the end, or until a fetch throws.
    void RunScripted(const std::string& in_sql, const std::string& in_members,
                     std::vector<std::string>& out_values)
    {
        LocalDivero::Script script(m_basePath.substr(1),
                                   R"({"match": ")" + in_sql + R"(", )" + in_members + "}");
        Prepare(in_sql);
        Orlek::DSI::IResult& result = Execute();
        DiveroTest::ReadFirstColumn(result, out_values);
    }

    // Result requests of this test logged after the first in_skipped entries of the log that
    // repeat an earlier one (the same page or stream response asked for again).
    std::size_t RepeatedResultRequestsSince(std::size_t in_skipped) const
    {
        std::set<std::string> seen;
        std::size_t repeated = 0;
        const std::vector<Aws::Utils::Json::JsonValue> log = LocalDivero::ReadLog();
        for (std::size_t i = in_skipped; i < log.size(); ++i)
        {
            const auto entry = log[i].View();
            const bool isPage = "ZazireDivero.GetQueryResults" == entry.GetString("target");
            const bool isStream = "stream" == entry.GetString("port");
            if ((m_path == entry.GetString("path")) && (isPage || isStream))
            {
                repeated += seen.insert(entry.GetString("query") + entry.GetString("body")).second ? 0 : 1;
            }
        }
        return repeated;
    }

    Orlek::DSI::IResult& Execute()
    {
        m_executor->Execute(nullptr, nullptr, nullptr, nullptr);
        m_executor->GetResults()->Reset();
        return *m_executor->GetResults()->GetCurrentResult();
    }

    std::vector<std::string> StartedQueries() const
    {
        std::vector<std::string> queries;
        for (const Aws::Utils::Json::JsonValue& body : LoggedBodies("StartQueryExecution"))
        {
            queries.push_back(body.View().GetString("QueryString"));
        }
        return queries;
    }

    std::unique_ptr<Orlek::DSI::IDriver> m_driver;
    std::uint64_t m_instanceId = 0;
    std::unique_ptr<Orlek::DSI::IEnvironment> m_environment;
    std::unique_ptr<Orlek::DSI::IConnection> m_connection;
    Orlek::DSI::Fake::FakeConnectionSettingsRequest m_request;
    std::unique_ptr<Orlek::DSI::IStatement> m_statement;
    std::unique_ptr<Orlek::DSI::IDataEngine> m_engine;
    std::unique_ptr<Orlek::DSI::IQueryExecutor> m_executor;
};
}  // namespace DiveroTest
