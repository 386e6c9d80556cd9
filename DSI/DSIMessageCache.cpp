/*
 * Keeps message texts in nested maps and fills them on demand from a message file reader. A lookup
 * goes from locale to component id to key, and a miss in the second GetErrorMessage makes the
 * reader add entries to the same maps before the lookup is repeated. One lock covers the maps, and
 * it stays held while the reader works.
 */
#include "DSI/DSIMessageCache.h"

#include "DSI/DSIXmlMessageReader.h"
#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace DSI
{

DSIMessageCache::DSIMessageCache() {}

DSIMessageCache::~DSIMessageCache() {}

bool DSIMessageCache::GetErrorMessage(const std::string& in_locale, const Support::orlek_wstring& in_key,
                                      std::int32_t in_componentId, Support::orlek_wstring& out_text,
                                      std::int32_t& out_nativeErrorCode)
{
    Support::CriticalSectionLock lock(m_lock);
    return GetErrorMessageNoLock(in_locale, in_key, in_componentId, out_text, out_nativeErrorCode);
}

bool DSIMessageCache::GetErrorMessageNoLock(const std::string& in_locale,
                                            const Support::orlek_wstring& in_key, std::int32_t in_componentId,
                                            Support::orlek_wstring& out_text,
                                            std::int32_t& out_nativeErrorCode)
{
    // Uses find at each step, as operator[] would leave empty tables behind for locales and
    // components that were merely asked for.
    DSIMessageLocaleTable::const_iterator locale = m_messages.find(in_locale);
    if (m_messages.end() == locale)
    {
        return false;
    }
    DSIMessageComponentTable::const_iterator component = locale->second.find(in_componentId);
    if (locale->second.end() == component)
    {
        return false;
    }
    DSIMessageKeyTable::const_iterator entry = component->second.find(in_key);
    if (component->second.end() == entry)
    {
        return false;
    }
    out_text = entry->second.m_text;
    out_nativeErrorCode = entry->second.m_nativeErrorCode;
    return true;
}

MessageLookupResult DSIMessageCache::GetErrorMessage(
    DSIXmlMessageReader& in_reader, const std::string& in_locale, const Support::orlek_wstring& in_key,
    std::int32_t in_componentId, const Support::orlek_wstring* in_vendorPrefix,
    Support::orlek_wstring& out_text, std::int32_t& out_nativeErrorCode)
{
    Support::CriticalSectionLock lock(m_lock);
    // Looks again under the lock, since another thread may have loaded the message after the
    // caller's own miss.
    if (GetErrorMessageNoLock(in_locale, in_key, in_componentId, out_text, out_nativeErrorCode))
    {
        return LOOKUP_FOUND;
    }
    bool found = false;
    // A false return means there was no file to read; found tells whether the file held the
    // message.
    if (!in_reader.GetErrorMessage(in_key, in_componentId, in_vendorPrefix, m_messages, found))
    {
        return LOOKUP_NO_FILE;
    }
    if (!found)
    {
        return LOOKUP_NOT_IN_FILE;
    }
    // The reader has reported the message as stored, so a miss now means it was filed under
    // another locale, component or key.
    if (!GetErrorMessageNoLock(in_locale, in_key, in_componentId, out_text, out_nativeErrorCode))
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "%s", "Should never happen.");
    }
    return LOOKUP_FOUND;
}

void DSIMessageCache::Clear()
{
    Support::CriticalSectionLock lock(m_lock);
    for (DSIMessageLocaleTable::value_type& locale : m_messages)
    {
        // The locale keys stay, with empty component tables, so a later lookup passes the locale
        // step and misses at the component.
        locale.second.clear();
    }
}

}  // namespace DSI
}  // namespace Orlek
