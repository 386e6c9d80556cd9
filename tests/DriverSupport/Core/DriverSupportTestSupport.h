// A fake driver with the shared services' messages, and the Divero product values, for these tests.
#pragma once

#include "DSI/DSIDriverSingleton.h"
#include "DriverSupport/Core/DSProductHelper.h"
#include "Support/ErrorException.h"
#include "fakes/DSI/FakeDataSource.h"
#include "fakes/DSI/ScopedDriverSettings.h"
#include "fakes/DriverSupport/PlatformEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace DriverSupportTest
{

inline std::string Utf8(const Orlek::Support::orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(Orlek::Support::ENC_UTF8);
}

inline Orlek::Support::orlek_wstring W(const std::string& in_text)
{
    return Orlek::Support::orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()),
                                         Orlek::Support::ENC_UTF8);
}

using Orlek::Fake::SetDiveroProductInfo;

// The process's driver object while it lives: a fake driver with the shared
// services' message file, so exception texts can be rendered.
class ScopedFakeDriver
{
public:
    ScopedFakeDriver()
    {
        const char* messages = std::getenv("DIVERO_MESSAGES_DIR");
        m_settings.reset(new Orlek::DSI::Fake::ScopedDriverSettings(
            {{"ERRORMESSAGESPATH", std::string(messages ? messages : "messages") + "/"}}));
        Orlek::DSI::Fake::FakeDataSourceConfig::Get().m_messageFiles = {{"DSMessages", 110}};
        m_driver.reset(new Orlek::DSI::Fake::FakeDriver());
        Orlek::DSI::DSIDriverSingleton::SetInstance(m_driver.get(), 1);
    }

    ~ScopedFakeDriver()
    {
        Orlek::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
        m_driver.reset();
        Orlek::DSI::Fake::FakeDataSourceConfig::Reset();
        m_settings.reset();
    }

private:
    std::unique_ptr<Orlek::DSI::Fake::ScopedDriverSettings> m_settings;
    std::unique_ptr<Orlek::DSI::Fake::FakeDriver> m_driver;
};

// Runs in_call and checks the key, the SQLSTATE, the component and the parameters of what it throws.
template <typename t_Call>
void ExpectError(t_Call in_call, const char* in_key, const char* in_sqlState, std::int32_t in_component,
                 const std::vector<std::string>& in_params)
{
    try
    {
        in_call();
        ADD_FAILURE() << "no exception, expected " << in_key;
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        EXPECT_EQ(std::string(in_key), Utf8(e.GetMessageKeyOrText()));
        const char* state = e.HasCustomState() ? e.GetCustomState().c_str()
                                               : Orlek::Support::SQLState::GetStateText(e.GetStateKey());
        EXPECT_EQ(std::string(in_sqlState), std::string(state));
        EXPECT_EQ(in_component, e.GetComponentId());
        ASSERT_EQ(in_params.size(), e.GetMessageParams().size());
        for (std::size_t i = 0; i < in_params.size(); ++i)
        {
            EXPECT_EQ(in_params[i], Utf8(e.GetMessageParams()[i]));
        }
    }
}

}  // namespace DriverSupportTest
