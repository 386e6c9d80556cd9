#pragma once

#include "Support/IMessageSource.h"
#include "Support/OrlekSettingReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{

class DSIMessageManager;

// The process's message-text service: looks texts up through its message
// manager and substitutes the parameters ("%1%", "%2%", ...).
class DSIMessageSource : public Support::IMessageSource, private Support::OrlekSettingReader::Listener
{
public:
    explicit DSIMessageSource(bool in_useVendorPrefix);
    ~DSIMessageSource() override;

    DSIMessageSource(const DSIMessageSource&) = delete;
    DSIMessageSource& operator=(const DSIMessageSource&) = delete;

    // Always the "en-US" message's code; -1 when it cannot be found.
    std::int32_t GetNativeErrorCode(const Support::orlek_wstring& in_messageKey,
                                    std::int32_t in_componentId) override;

    // The forms without parameters return placeholders untouched.
    void LoadMessage(const std::string& in_locale, const Support::orlek_wstring& in_messageKey,
                     std::int32_t in_componentId, Support::orlek_wstring& out_message) override;
    void LoadMessage(const std::string& in_locale, const Support::orlek_wstring& in_messageKey,
                     std::int32_t in_componentId, Support::orlek_wstring& out_message,
                     std::int32_t& out_nativeErrorCode) override;
    void LoadMessage(const std::string& in_locale, const Support::orlek_wstring& in_messageKey,
                     std::int32_t in_componentId, const std::vector<Support::orlek_wstring>& in_messageParams,
                     Support::orlek_wstring& out_message) override;
    void LoadMessage(const std::string& in_locale, const Support::orlek_wstring& in_messageKey,
                     std::int32_t in_componentId, const std::vector<Support::orlek_wstring>& in_messageParams,
                     Support::orlek_wstring& out_message, std::int32_t& out_nativeErrorCode) override;

    void OnSettingChanged(const std::string& in_setting, const std::string& in_oldValue,
                          const std::string& in_newValue) override;

    void SetVendorName(const Support::orlek_wstring& in_vendorName);

    // Throws "DuplicateComponentErr" for a component id that already has a file.
    void RegisterMessages(const std::string& in_fileName, std::int32_t in_componentId);

    Support::orlek_wstring GetParameterizedMessage(
        const Support::orlek_wstring& in_message, const std::vector<Support::orlek_wstring>& in_params) const;

    // The zero-based parameter index of the next placeholder at or after
    // in_start, or -1; the positions of its two "%" (end -1 when unclosed).
    std::int64_t GetParameterIndex(const Support::orlek_wstring& in_message, std::int64_t in_start,
                                   std::int64_t& out_start, std::int64_t& out_end) const;

    // Each parameter in single quotes (inner quotes doubled), joined by ", ", UTF-8.
    static std::string MessageParamsToString(const std::vector<Support::orlek_wstring>& in_params);

    // Stops listening to the settings; the driver calls it when it goes, so
    // that a source that outlives the driver never touches the settings again.
    void StopListening();

private:
    DSIMessageManager* m_messageManager;
    bool m_isListening;
};

}  // namespace DSI
}  // namespace Orlek
