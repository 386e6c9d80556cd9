#pragma once

#include "DSI/DSIMessageCache.h"
#include "DSI/DSIXmlMessageReader.h"
#include "Support/AutoValueMap.h"
#include "Support/CriticalSection.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{

extern const char* const ODBC_MESSAGES;
extern const char* const SQLENGINE_MESSAGES;
extern const char* const CSCOMMON_MESSAGES;
extern const char* const SERVER_MESSAGES;
extern const char* const OLEDB_MESSAGES;

// Maps component ids to message files, reads the files through one reader
// per (file, locale), caches what was read, and turns every failed lookup into
// a failure text with the native error code -1.
class DSIMessageManager
{
public:
    explicit DSIMessageManager(bool in_useVendorPrefix);
    ~DSIMessageManager();

    DSIMessageManager(const DSIMessageManager&) = delete;
    DSIMessageManager& operator=(const DSIMessageManager&) = delete;

    // Never throws for a failed lookup. in_messageParams may be null.
    void GetErrorMessage(const std::string& in_locale, const Support::orlek_wstring& in_messageKey,
                         std::int32_t in_componentId, Support::orlek_wstring& out_message,
                         std::int32_t& out_nativeErrorCode,
                         const std::vector<Support::orlek_wstring>* in_messageParams);

    // Throws "DuplicateComponentErr" for an id that already has a file; ids
    // before it in the list stay registered.
    void RegisterMessages(const Support::orlek_wstring& in_fileName,
                          const std::vector<std::int32_t>& in_componentIds);

    void SetVendorName(const Support::orlek_wstring& in_vendorName);

    // Drops every reader and cached message.
    void InvalidateCache();

    // "[" + the parameters, each in single quotes with inner quotes doubled + "]".
    static Support::orlek_wstring FormatMessageParameters(
        const std::vector<Support::orlek_wstring>& in_params);

private:
    typedef Support::AutoValueMap<Support::orlek_wstring, DSIXmlMessageReader> ReaderMap;

    void FindMessage(const std::string& in_locale, const Support::orlek_wstring& in_messageKey,
                     const std::vector<Support::orlek_wstring>* in_messageParams, std::int32_t in_componentId,
                     Support::orlek_wstring& out_message, std::int32_t& out_nativeErrorCode);
    // The message in one locale's files; out_reader is the reader of the component's file, when it has one.
    MessageLookupResult LookUp(const std::string& in_locale, const Support::orlek_wstring& in_messageKey,
                               std::int32_t in_componentId, const Support::orlek_wstring& in_fileName,
                               DSIXmlMessageReader*& out_reader, Support::orlek_wstring& out_message,
                               std::int32_t& out_nativeErrorCode);
    void OnError(const Support::orlek_wstring& in_messageKey,
                 const std::vector<Support::orlek_wstring>* in_messageParams, std::int32_t in_componentId,
                 const Support::orlek_wstring& in_reason, Support::orlek_wstring& out_message,
                 std::int32_t& out_nativeErrorCode);
    void InitializeSDKMessages(const std::string& in_locale);
    ReaderMap& GetReaders(const std::string& in_locale);

    Support::AutoValueMap<std::string, ReaderMap> m_readers;
    std::map<std::int32_t, Support::orlek_wstring> m_componentFiles;
    DSIMessageCache m_cache;
    std::set<std::string> m_preparedLocales;
    Support::CriticalSection m_lock{Support::LockRank::MESSAGES};
    Support::orlek_wstring m_vendorPrefix;
    bool m_useVendorPrefix;
};

}  // namespace DSI
}  // namespace Orlek
