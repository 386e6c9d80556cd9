/*
 * Declares the lookup that turns a message key and component id into text for a locale, and into a
 * native error code. The LoadMessage overloads differ in whether they take message parameters and
 * whether they also hand back the code.
 */
#pragma once

#include "Support/ThreadSafeSharedObject.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
// Looks message texts up by locale, component id and key; shared through SharedPtr.
class IMessageSource : public ThreadSafeSharedObject
{
public:
    virtual ~IMessageSource() {}

    // Needs no locale, unlike the text lookups: the code is asked for by key and component id
    // alone.
    virtual std::int32_t GetNativeErrorCode(const orlek_wstring& in_messageKey,
                                            std::int32_t in_componentId) = 0;

    // Returns nothing, so the text reaches the caller only through out_message.
    virtual void LoadMessage(const std::string& in_locale, const orlek_wstring& in_messageKey,
                             std::int32_t in_componentId, orlek_wstring& out_message) = 0;

    virtual void LoadMessage(const std::string& in_locale, const orlek_wstring& in_messageKey,
                             std::int32_t in_componentId, orlek_wstring& out_message,
                             std::int32_t& out_nativeErrorCode) = 0;

    virtual void LoadMessage(const std::string& in_locale, const orlek_wstring& in_messageKey,
                             std::int32_t in_componentId, const std::vector<orlek_wstring>& in_messageParams,
                             orlek_wstring& out_message) = 0;

    // The fullest form: parameters go in, and both the text and the native error code come back
    // from one call.
    virtual void LoadMessage(const std::string& in_locale, const orlek_wstring& in_messageKey,
                             std::int32_t in_componentId, const std::vector<orlek_wstring>& in_messageParams,
                             orlek_wstring& out_message, std::int32_t& out_nativeErrorCode) = 0;
};

}  // namespace Support
}  // namespace Orlek
