/*
 * Collects the errors and warnings that code under test posts, so that a test can check them
 * afterwards. Every posting overload ends in Record, which appends one UTF-8 string to either
 * m_errors or m_warnings, so each list keeps arrival order and repeats. The state, the numbers and
 * the message parameters are dropped. Nothing here empties the lists, so a listener used for
 * several steps accumulates the entries of them all.
 */
#pragma once

#include "Support/ErrorException.h"
#include "Support/IWarningListener.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// Records the message keys (or ready texts) of everything posted to it.
class FakeWarningListener : public Support::IWarningListener
{
public:
    std::string GetLocale() override { return m_locale; }
    // The parameter vector is ignored: a post with key "K" and parameters {"a", "b"} is recorded
    // as plain "K", the same as through the overload without parameters.
    void PostError(Support::DiagState, std::int32_t, const Support::orlek_wstring& in_messageKey,
                   const std::vector<Support::orlek_wstring>&, std::int64_t, std::int32_t) override
    {
        Record(m_errors, in_messageKey);
    }
    void PostError(Support::DiagState, std::int32_t, const Support::orlek_wstring& in_messageKey,
                   std::int64_t, std::int32_t) override
    {
        Record(m_errors, in_messageKey);
    }
    void PostError(const Support::SQLState&, std::int32_t, const Support::orlek_wstring& in_messageKey,
                   const std::vector<Support::orlek_wstring>&, std::int64_t, std::int32_t) override
    {
        Record(m_errors, in_messageKey);
    }
    void PostError(const Support::SQLState&, std::int32_t, const Support::orlek_wstring& in_messageKey,
                   std::int64_t, std::int32_t) override
    {
        Record(m_errors, in_messageKey);
    }
    // The exception itself supplies either a key or a text, so an entry from here can be either
    // one.
    void PostError(Support::ErrorException& in_exception) override
    {
        Record(m_errors, in_exception.GetMessageKeyOrText());
    }
    // Finished texts share the list with message keys, and nothing marks which kind an entry is.
    void PostPreformattedError(Support::DiagState, std::int32_t, const Support::orlek_wstring& in_text,
                               std::int64_t, std::int32_t) override
    {
        Record(m_errors, in_text);
    }
    void PostPreformattedError(const Support::SQLState&, std::int32_t, const Support::orlek_wstring& in_text,
                               std::int64_t, std::int32_t) override
    {
        Record(m_errors, in_text);
    }
    void PostPreformattedWarning(Support::DiagState, std::int32_t, const Support::orlek_wstring& in_text,
                                 std::int64_t, std::int32_t) override
    {
        Record(m_warnings, in_text);
    }
    void PostPreformattedWarning(const Support::SQLState&, std::int32_t,
                                 const Support::orlek_wstring& in_text, std::int64_t, std::int32_t) override
    {
        Record(m_warnings, in_text);
    }
    void PostWarning(Support::DiagState, std::int32_t, const Support::orlek_wstring& in_messageKey,
                     std::int64_t, std::int32_t) override
    {
        Record(m_warnings, in_messageKey);
    }
    void PostWarning(const Support::SQLState&, std::int32_t, const Support::orlek_wstring& in_messageKey,
                     std::int64_t, std::int32_t) override
    {
        Record(m_warnings, in_messageKey);
    }
    void PostWarning(Support::DiagState, std::int32_t, const Support::orlek_wstring& in_messageKey,
                     const std::vector<Support::orlek_wstring>&, std::int64_t, std::int32_t) override
    {
        Record(m_warnings, in_messageKey);
    }
    void PostWarning(const Support::SQLState&, std::int32_t, const Support::orlek_wstring& in_messageKey,
                     const std::vector<Support::orlek_wstring>&, std::int64_t, std::int32_t) override
    {
        Record(m_warnings, in_messageKey);
    }
    // The method called decides the list, not the argument's type: an exception posted as a
    // warning lands in m_warnings and leaves m_errors alone.
    void PostWarning(Support::ErrorException& in_exception, Support::DiagState) override
    {
        Record(m_warnings, in_exception.GetMessageKeyOrText());
    }
    void PostWarning(Support::ErrorException& in_exception, const Support::SQLState&) override
    {
        Record(m_warnings, in_exception.GetMessageKeyOrText());
    }
    void SetLocale(const std::string& in_locale) override { m_locale = in_locale; }

    // Public, so a test can read, count or clear the entries directly.
    std::vector<std::string> m_errors;
    std::vector<std::string> m_warnings;
    // Returned until SetLocale replaces it; it has no effect on what is recorded.
    std::string m_locale = "en-US";

private:
    static void Record(std::vector<std::string>& io_list, const Support::orlek_wstring& in_text)
    {
        // The conversion to UTF-8 lets tests compare entries with narrow strings and still keeps
        // non-ASCII characters.
        io_list.push_back(in_text.GetAsAnsiString(Support::ENC_UTF8));
    }
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
