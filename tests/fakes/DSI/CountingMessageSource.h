// A message source that forwards to another one and counts the lookups.
#pragma once

#include "Support/IMessageSource.h"
#include "Support/SharedPtr.h"

#include <map>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// Stands in front of another message source and counts the messages asked for, by key. Each
// LoadMessage overload counts its key once and then passes its arguments on unchanged, so the
// text, and the native error code where one is wanted, come from the inner source. The overloads
// share one map of counts, which GetLoadCount reads and nothing resets.
class CountingMessageSource : public Support::IMessageSource
{
public:
    explicit CountingMessageSource(const Support::SharedPtr<Support::IMessageSource>& in_inner)
        : m_inner(in_inner)
    {
    }

    std::int32_t GetNativeErrorCode(const Support::orlek_wstring& in_messageKey,
                                    std::int32_t in_componentId) override
    {
        // Forwarded without a count: asking for the error code alone does not load a message.
        return m_inner->GetNativeErrorCode(in_messageKey, in_componentId);
    }
    void LoadMessage(const std::string& in_locale, const Support::orlek_wstring& in_messageKey,
                     std::int32_t in_componentId, Support::orlek_wstring& out_message) override
    {
        // Counted before the call, so a lookup that throws in the inner source still counts.
        Count(in_messageKey);
        m_inner->LoadMessage(in_locale, in_messageKey, in_componentId, out_message);
    }
    void LoadMessage(const std::string& in_locale, const Support::orlek_wstring& in_messageKey,
                     std::int32_t in_componentId, Support::orlek_wstring& out_message,
                     std::int32_t& out_nativeErrorCode) override
    {
        Count(in_messageKey);
        m_inner->LoadMessage(in_locale, in_messageKey, in_componentId, out_message, out_nativeErrorCode);
    }
    void LoadMessage(const std::string& in_locale, const Support::orlek_wstring& in_messageKey,
                     std::int32_t in_componentId, const std::vector<Support::orlek_wstring>& in_messageParams,
                     Support::orlek_wstring& out_message) override
    {
        Count(in_messageKey);
        m_inner->LoadMessage(in_locale, in_messageKey, in_componentId, in_messageParams, out_message);
    }
    void LoadMessage(const std::string& in_locale, const Support::orlek_wstring& in_messageKey,
                     std::int32_t in_componentId, const std::vector<Support::orlek_wstring>& in_messageParams,
                     Support::orlek_wstring& out_message, std::int32_t& out_nativeErrorCode) override
    {
        Count(in_messageKey);
        m_inner->LoadMessage(in_locale, in_messageKey, in_componentId, in_messageParams, out_message,
                             out_nativeErrorCode);
    }

    // Lookups of a key so far, whatever their locale.
    int GetLoadCount(const std::string& in_messageKey) const
    {
        // find leaves the map unchanged where operator[] would insert the key; a key not asked for
        // yet gives 0.
        std::map<std::string, int>::const_iterator found = m_loads.find(in_messageKey);
        return (m_loads.end() == found) ? 0 : found->second;
    }

private:
    void Count(const Support::orlek_wstring& in_messageKey)
    {
        // The key is stored in UTF-8, so GetLoadCount has to be given the same bytes. operator[]
        // starts a new key at 0, which makes its first lookup 1.
        ++m_loads[in_messageKey.GetAsAnsiString(Support::ENC_UTF8)];
    }

    Support::SharedPtr<Support::IMessageSource> m_inner;
    std::map<std::string, int> m_loads;
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
