// The product identity file: encrypted XML whose elements override product names and switch features.
#pragma once

#include "Support/orlek_wstring.h"

#include <map>
#include <string>

namespace Orlek
{
namespace DriverSupport
{

// The keys the system defines; any other element name can be looked up as well.
inline constexpr const wchar_t* DID_VENDOR_NAME_KEY = L"vendor-name";
inline constexpr const wchar_t* DID_DRIVER_NAME_KEY = L"driver-name";
inline constexpr const wchar_t* DID_VERSION_NUMBER_KEY = L"version-number";
inline constexpr const wchar_t* DID_ACCESS_MODE_KEY = L"access-mode";
inline constexpr const wchar_t* DID_PRODUCT_NAME_KEY = L"product-name";
inline constexpr const wchar_t* DID_USE_SYSTEM_TRUST_STORE_KEY = L"use-system-trust-store";
inline constexpr const wchar_t* DID_DISABLE_OPTIMIZED_ENCODING_CONVERTER_DEFAULT_VALUE =
    L"disable-optimized-encoding-converter-default-value";

// The identity file's values. A missing or unreadable file is no error: its
// lookups give empty values and callers keep their built-in names.
class DriverID
{
public:
    explicit DriverID(const Support::orlek_wstring& in_path);

    DriverID(const DriverID&) = delete;
    DriverID& operator=(const DriverID&) = delete;

    // The value for the key (exact, case-sensitive), or an empty string. A null
    // instance means the process's one instance, read from in_path on the first
    // call; the reference stays valid for the life of the process.
    static const Support::orlek_wstring& GetDriverIDValue(const Support::orlek_wstring& in_path,
                                                          const Support::orlek_wstring& in_key,
                                                          const DriverID* in_instance = nullptr);

    const std::string& GetDecryptedText() const { return m_decryptedText; }

private:
    void Decrypt(const Support::orlek_wstring& in_path);
    void Parse();

    std::string m_decryptedText;
    std::map<Support::orlek_wstring, Support::orlek_wstring> m_values;
};

}  // namespace DriverSupport
}  // namespace Orlek
