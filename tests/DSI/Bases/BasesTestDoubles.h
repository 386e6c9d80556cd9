// Test doubles of the DSI bases: a connection, statement and friends that count and fail on request.
#pragma once

#include "DSI/DSIConnection.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIException.h"
#include "DSI/DSIStatement.h"
#include "Support/ErrorException.h"
#include "fakes/DSI/FakeDataSource.h"
#include "fakes/DSI/ScopedDriverSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace BasesTest
{

// Gives the DSI base classes the few overrides they need to be created in a test, and lets the
// test steer and observe them. The environment creates connections and the connection creates
// statements, each passing itself on as the parent. Public members of the connection choose which
// catalogs are refused and whether a reset fails. BasesFixture sets up the chain from driver to
// connection, and ExpectError checks the errors that calls on it throw.
class TestConnection : public DSIConnection
{
public:
    explicit TestConnection(IEnvironment* in_environment) : DSIConnection(in_environment, true) {}

    IStatement* CreateStatement() override;
    void Disconnect() override {}
    void DoReset() override
    {
        // Counted before the throw, so a failed reset counts as well.
        ++m_resets;
        if (m_failReset)
        {
            throw DSIException(Support::orlek_wstring("reset failed"));
        }
    }
    bool IsValidCatalog(const Support::orlek_wstring& in_catalog) override
    {
        return 0 == m_rejectedCatalogs.count(in_catalog.GetAsEncodedBytes(Support::ENC_UTF8));
    }

    // Replaces the stored settings as a whole; nothing is merged with earlier ones.
    void StoreSettings(const DSIConnSettingRequestMap& in_settings) { m_connectionSettings = in_settings; }

    std::set<std::string> m_rejectedCatalogs;
    int m_resets = 0;
    bool m_failReset = false;
};

class TestStatement : public DSIStatement
{
public:
    explicit TestStatement(IConnection* in_connection) : DSIStatement(in_connection, true) {}

    // There is no engine behind this statement, so it serves only tests that do not need one.
    IDataEngine* CreateDataEngine() override { return nullptr; }
};

// Defined after TestStatement because creating one needs the complete class.
inline IStatement* TestConnection::CreateStatement()
{
    return new TestStatement(this);
}

class TestEnvironment : public DSIEnvironment
{
public:
    explicit TestEnvironment(IDriver* in_driver) : DSIEnvironment(in_driver) {}

    using DSIEnvironment::CreateConnection;

    // This override would hide the other overloads of the base; the using line above keeps them
    // callable.
    IConnection* CreateConnection() override { return new TestConnection(this); }
};

// A driver, an environment and a connection on the bases.
class BasesFixture : public ::testing::Test
{
protected:
    BasesFixture() : m_settings({}), m_environment(&m_driver), m_connection(&m_environment) {}

    // An empty driver-wide configuration, so that nothing of the host leaks in.
    Fake::ScopedDriverSettings m_settings;
    Fake::FakeDriver m_driver;
    // The members must stay in this order: the environment takes the driver's address and the
    // connection the environment's. They are destroyed in reverse, so no parent goes before its
    // child.
    TestEnvironment m_environment;
    TestConnection m_connection;
};

// Runs in_call and checks the key, the SQLSTATE and the parameters of what it throws.
template <typename t_Call>
void ExpectError(t_Call in_call, const char* in_key, const char* in_sqlState,
                 const std::vector<std::string>& in_params = std::vector<std::string>())
{
    try
    {
        in_call();
        ADD_FAILURE() << "no exception, expected " << in_key;
    }
    catch (const Support::ErrorException& e)
    {
        EXPECT_EQ(std::string(in_key), e.GetMessageKeyOrText().GetAsEncodedBytes(Support::ENC_UTF8));
        // A custom state wins; the text for the state key is looked up only when there is none.
        const char* state = e.HasCustomState() ? e.GetCustomState().c_str()
                                               : Support::SQLState::GetStateText(e.GetStateKey());
        EXPECT_EQ(std::string(in_sqlState), std::string(state));
        EXPECT_EQ(Support::DSI_ERROR, e.GetComponentId());
        // Stops here when the counts differ, so the loop cannot index past the parameters.
        ASSERT_EQ(in_params.size(), e.GetMessageParams().size());
        for (std::size_t i = 0; i < in_params.size(); ++i)
        {
            EXPECT_EQ(in_params[i], e.GetMessageParams()[i].GetAsEncodedBytes(Support::ENC_UTF8));
        }
    }
}

// Works only for attributes that hold a wide string.
inline std::string Text(const Support::AttributeData* in_value)
{
    return in_value->GetWStringValue()->GetAsEncodedBytes(Support::ENC_UTF8);
}

inline std::string Text(const Support::AttributeValue& in_value)
{
    return Text(in_value.get());
}

}  // namespace BasesTest
}  // namespace DSI
}  // namespace Orlek
