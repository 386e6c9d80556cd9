// Checks on the diagnostics the Divero driver raises: SQLSTATE, component, key and parameters.
#pragma once

#include "Divero/AOErrors.h"
#include "Support/ErrorException.h"
#include "Support/SQLState.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace DiveroTest
{
inline std::string Utf8Of(const Orlek::Support::orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(Orlek::Support::ENC_UTF8);
}

inline std::string StateOf(const Orlek::Support::ErrorException& in_error)
{
    return in_error.HasCustomState()
               ? std::string(in_error.GetCustomState().c_str())
               : std::string(Orlek::Support::SQLState::GetStateText(in_error.GetStateKey()));
}

inline std::vector<std::string> ParamsOf(const Orlek::Support::ErrorException& in_error)
{
    std::vector<std::string> params;
    for (const Orlek::Support::orlek_wstring& param : in_error.GetMessageParams())
    {
        params.push_back(Utf8Of(param));
    }
    return params;
}

// The state, key and parameters of a diagnostic, on one line.
inline std::string Describe(const Orlek::Support::ErrorException& in_error)
{
    return StateOf(in_error) + " " + Utf8Of(in_error.GetMessageKeyOrText()) + " " +
           ::testing::PrintToString(ParamsOf(in_error));
}

// A diagnostic that escaped a test's action, also a standard exception so that the test framework
// reports what it says instead of an unknown exception; checks that catch the diagnostic still do.
class DescribedError : public Orlek::Support::ErrorException, public std::runtime_error
{
public:
    explicit DescribedError(const Orlek::Support::ErrorException& in_error)
        : Orlek::Support::ErrorException(in_error), std::runtime_error(Describe(in_error))
    {
    }
};

// The action's result; a diagnostic that escapes it goes on as a DescribedError.
template <typename t_Action>
auto Described(const t_Action& in_action) -> decltype(in_action())
{
    try
    {
        return in_action();
    }
    catch (const DescribedError&)
    {
        throw;
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        throw DescribedError(e);
    }
}

// Runs the action and checks that it throws the given diagnostic; the state
// is checked when not empty, the parameters when given.
inline void ExpectError(const std::function<void()>& in_action, const std::string& in_state,
                        const std::string& in_key, const std::vector<std::string>* in_params = nullptr)
{
    try
    {
        in_action();
        ADD_FAILURE() << "expected " << in_state << " " << in_key << ", nothing was thrown";
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        if (!in_state.empty())
        {
            EXPECT_EQ(in_state, StateOf(e));
        }
        EXPECT_EQ(in_key, Utf8Of(e.GetMessageKeyOrText()));
        if (nullptr != in_params)
        {
            EXPECT_EQ(*in_params, ParamsOf(e));
        }
    }
}
// The text of the one parameter of the diagnostic that the action throws,
// after checking its state and key; empty when nothing or something else is thrown.
inline std::string ThrownText(const std::function<void()>& in_action, const std::string& in_state,
                              const std::string& in_key)
{
    try
    {
        in_action();
        ADD_FAILURE() << "expected " << in_state << " " << in_key << ", nothing was thrown";
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        EXPECT_EQ(in_state, StateOf(e));
        EXPECT_EQ(in_key, Utf8Of(e.GetMessageKeyOrText()));
        if (1 == e.GetMessageParams().size())
        {
            return Utf8Of(e.GetMessageParams()[0]);
        }
        ADD_FAILURE() << "the diagnostic has " << e.GetMessageParams().size() << " parameters";
    }
    return std::string();
}
}  // namespace DiveroTest
