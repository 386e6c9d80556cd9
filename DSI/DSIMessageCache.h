#pragma once

#include "Support/CriticalSection.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <map>
#include <string>

namespace Orlek
{
namespace DSI
{

class DSIXmlMessageReader;

// A message read from a file: its prefixed text (placeholders not yet
// substituted) and its native error code.
struct DSIMessageCacheEntry
{
    Support::orlek_wstring m_text;
    std::int32_t m_nativeErrorCode;
};

typedef std::map<Support::orlek_wstring, DSIMessageCacheEntry> DSIMessageKeyTable;
typedef std::map<std::int32_t, DSIMessageKeyTable> DSIMessageComponentTable;
typedef std::map<std::string, DSIMessageComponentTable> DSIMessageLocaleTable;

enum MessageLookupResult : std::int32_t
{
    LOOKUP_FOUND = 0,
    LOOKUP_NOT_IN_FILE = 1,
    LOOKUP_NO_FILE = 2
};

// Every message read from a message file, by locale, component id and key.
// The first message read for a (locale, component, key) wins.
class DSIMessageCache
{
public:
    DSIMessageCache();
    ~DSIMessageCache();

    DSIMessageCache(const DSIMessageCache&) = delete;
    DSIMessageCache& operator=(const DSIMessageCache&) = delete;

    bool GetErrorMessage(const std::string& in_locale, const Support::orlek_wstring& in_key,
                         std::int32_t in_componentId, Support::orlek_wstring& out_text,
                         std::int32_t& out_nativeErrorCode);

    // The caller holds the lock; out arguments are untouched on a miss.
    bool GetErrorMessageNoLock(const std::string& in_locale, const Support::orlek_wstring& in_key,
                               std::int32_t in_componentId, Support::orlek_wstring& out_text,
                               std::int32_t& out_nativeErrorCode);

    // On a miss, lets the reader parse on until the message is read or the file ends.
    MessageLookupResult GetErrorMessage(DSIXmlMessageReader& in_reader, const std::string& in_locale,
                                        const Support::orlek_wstring& in_key, std::int32_t in_componentId,
                                        const Support::orlek_wstring* in_vendorPrefix,
                                        Support::orlek_wstring& out_text, std::int32_t& out_nativeErrorCode);

    // Empties the table of every locale.
    void Clear();

private:
    DSIMessageLocaleTable m_messages;
    Support::CriticalSection m_lock{Support::LockRank::MESSAGE_CACHE};
};

}  // namespace DSI
}  // namespace Orlek
