// Helpers of the typed-value tests: narrow texts, message parameters and expected errors.
#pragma once

#include "Support/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TypedTest
{

using Orlek::Support::DiagState;
using Orlek::Support::ErrorException;
using Orlek::Support::orlek_wstring;
using Orlek::Support::SQLState;

// A null text becomes an empty string, so tests using this cannot tell the two apart. The bytes
// are UTF-8, which keeps characters outside ASCII intact.
inline std::string Narrow(const orlek_wstring& in_text)
{
    return in_text.IsNull() ? std::string() : in_text.GetAsAnsiString(Orlek::Support::ENC_UTF8);
}

// Keeps the parameters in message order, so expected lists must follow that order too. Taking the
// base class lets one helper serve each derived exception.
inline std::vector<std::string> Params(const ErrorException& in_exception)
{
    std::vector<std::string> params;
    for (const orlek_wstring& param : in_exception.GetMessageParams())
    {
        params.push_back(Narrow(param));
    }
    return params;
}

// Runs the statement and returns the exception of type E it throws; fails otherwise.
template <typename E, typename F>
E Catch(F in_statement)
{
    // Only E and types derived from it are caught. Any other exception passes through to
    // googletest, which reports it as a failure of the test.
    try
    {
        in_statement();
    }
    catch (const E& e)
    {
        // Returning by value copies the E part only, so a caught exception of a derived type loses
        // its extra members.
        return e;
    }
    // Reached only when the statement finished without throwing. ADD_FAILURE records the failure
    // but does not leave the function, and there is no E to return, so the throw ends the test.
    ADD_FAILURE() << "no exception of the expected type";
    throw std::runtime_error("no exception");
}

// One record of a diagnostic posted on the listener.
struct Posted
{
    bool isWarning = false;
    bool isPreformatted = false;
    // Holds -1 when the diagnostic came with an SQLState; in the opposite case sqlState stays
    // empty. This shows which kind of overload was called.
    int diagState = -1;
    std::string sqlState;
    // Stays 0 for preformatted diagnostics, whose overloads drop the component they receive.
    int32_t componentId = 0;
    // The message key, or the finished text when isPreformatted is set.
    std::string key;
    std::vector<std::string> params;
    int64_t row = 0;
    int32_t column = 0;
};

// Routes the keyed and preformatted overloads into one Add call, so a test can compare plain
// records in posting order without caring which overload was used.
class RecordingWarningListener : public Orlek::Support::IWarningListener
{
public:
    // Grows with each post and is never emptied here, so a test that reuses a listener has to
    // clear it or count from its previous size.
    std::vector<Posted> m_posted;

    std::string GetLocale() override { return "en-US"; }
    // The new locale is ignored, so GetLocale keeps answering en-US.
    void SetLocale(const std::string&) override {}

    void PostError(DiagState in_state, int32_t in_component, const orlek_wstring& in_key,
                   const std::vector<orlek_wstring>& in_params, int64_t in_row, int32_t in_column) override
    {
        Add(false, false, in_state, "", in_component, in_key, in_params, in_row, in_column);
    }
    void PostError(DiagState in_state, int32_t in_component, const orlek_wstring& in_key, int64_t in_row,
                   int32_t in_column) override
    {
        // An overload without parameters records an empty list, the same as one called with no
        // entries.
        Add(false, false, in_state, "", in_component, in_key, {}, in_row, in_column);
    }
    void PostError(const SQLState& in_state, int32_t in_component, const orlek_wstring& in_key,
                   const std::vector<orlek_wstring>& in_params, int64_t in_row, int32_t in_column) override
    {
        // The -1 marks that no DiagState was given, since this overload identifies the error by
        // SQLState.
        Add(false, false, -1, in_state.c_str(), in_component, in_key, in_params, in_row, in_column);
    }
    void PostError(const SQLState& in_state, int32_t in_component, const orlek_wstring& in_key,
                   int64_t in_row, int32_t in_column) override
    {
        Add(false, false, -1, in_state.c_str(), in_component, in_key, {}, in_row, in_column);
    }
    // Posting a whole exception fails the test but does not stop it, and no record is added.
    void PostError(ErrorException&) override { ADD_FAILURE() << "unexpected PostError(exception)"; }
    void PostPreformattedError(DiagState in_state, int32_t, const orlek_wstring& in_text, int64_t in_row,
                               int32_t in_column) override
    {
        Add(false, true, in_state, "", 0, in_text, {}, in_row, in_column);
    }
    void PostPreformattedError(const SQLState& in_state, int32_t, const orlek_wstring& in_text,
                               int64_t in_row, int32_t in_column) override
    {
        Add(false, true, -1, in_state.c_str(), 0, in_text, {}, in_row, in_column);
    }
    void PostPreformattedWarning(DiagState in_state, int32_t, const orlek_wstring& in_text, int64_t in_row,
                                 int32_t in_column) override
    {
        Add(true, true, in_state, "", 0, in_text, {}, in_row, in_column);
    }
    void PostPreformattedWarning(const SQLState& in_state, int32_t, const orlek_wstring& in_text,
                                 int64_t in_row, int32_t in_column) override
    {
        Add(true, true, -1, in_state.c_str(), 0, in_text, {}, in_row, in_column);
    }
    void PostWarning(DiagState in_state, int32_t in_component, const orlek_wstring& in_key, int64_t in_row,
                     int32_t in_column) override
    {
        Add(true, false, in_state, "", in_component, in_key, {}, in_row, in_column);
    }
    void PostWarning(const SQLState& in_state, int32_t in_component, const orlek_wstring& in_key,
                     int64_t in_row, int32_t in_column) override
    {
        Add(true, false, -1, in_state.c_str(), in_component, in_key, {}, in_row, in_column);
    }
    void PostWarning(DiagState in_state, int32_t in_component, const orlek_wstring& in_key,
                     const std::vector<orlek_wstring>& in_params, int64_t in_row, int32_t in_column) override
    {
        Add(true, false, in_state, "", in_component, in_key, in_params, in_row, in_column);
    }
    void PostWarning(const SQLState& in_state, int32_t in_component, const orlek_wstring& in_key,
                     const std::vector<orlek_wstring>& in_params, int64_t in_row, int32_t in_column) override
    {
        Add(true, false, -1, in_state.c_str(), in_component, in_key, in_params, in_row, in_column);
    }
    void PostWarning(ErrorException&, DiagState) override
    {
        ADD_FAILURE() << "unexpected PostWarning(exception)";
    }
    void PostWarning(ErrorException&, const SQLState&) override
    {
        ADD_FAILURE() << "unexpected PostWarning(exception)";
    }

private:
    // The state is a plain int so that -1 can stand beside real DiagState values. The two leading
    // flags are both bool, warning first, so swapping them at a call would still compile.
    void Add(bool in_isWarning, bool in_isPreformatted, int in_state, const std::string& in_sqlState,
             int32_t in_component, const orlek_wstring& in_key, const std::vector<orlek_wstring>& in_params,
             int64_t in_row, int32_t in_column)
    {
        Posted posted;
        posted.isWarning = in_isWarning;
        posted.isPreformatted = in_isPreformatted;
        posted.diagState = in_state;
        posted.sqlState = in_sqlState;
        posted.componentId = in_component;
        // The texts are converted to std::string copies, so a record stays readable after the
        // caller's key and parameters are gone.
        posted.key = Narrow(in_key);
        for (const orlek_wstring& param : in_params)
        {
            posted.params.push_back(Narrow(param));
        }
        posted.row = in_row;
        posted.column = in_column;
        m_posted.push_back(posted);
    }
};

}  // namespace TypedTest
