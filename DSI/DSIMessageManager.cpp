/*
 * Finds the text and native error code for a message key, and writes an explanatory text with code
 * -1 when it cannot. A request tries the cache first; on a miss, FindMessage maps the component id
 * to a file name and LookUp lets that file's reader for the locale load the message, with en-US as
 * the fallback when the locale has no file. m_lock guards the component map, the readers and the
 * vendor prefix, and is taken before the cache's own lock. Cached texts carry the vendor prefix,
 * so changing it discards both cache and readers.
 */
#include "DSI/DSIMessageManager.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/IDriver.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

using Support::orlek_wstring;

const char* const ODBC_MESSAGES = "ODBCMessages";
const char* const SQLENGINE_MESSAGES = "SQLEngineMessages";
const char* const CSCOMMON_MESSAGES = "CSCommonMessages";
const char* const SERVER_MESSAGES = "ServerMessages";
const char* const OLEDB_MESSAGES = "OLEDBMessages";

namespace
{

const char* const DEFAULT_LOCALE = "en-US";

// Has to list each file named in the mapping table below. LookUp creates no reader for an SDK
// component, so a file left out here would never be opened for it.
const char* const SDK_MESSAGE_FILES[] = {"ODBCMessages", "SQLEngineMessages", "CSCommonMessages",
                                         "ServerMessages", "OLEDBMessages"};

// Several components may share a file: 1, 2 and 3 all read "ODBCMessages", yet their messages stay
// apart in the cache because the component id is part of its key.
const struct
{
    std::int32_t m_componentId;
    const char* m_fileName;
} INITIAL_COMPONENT_TO_FILENAME_MAPPINGS[] = {
    {1, "ODBCMessages"},     {2, "ODBCMessages"},   {3, "ODBCMessages"},  {4, "SQLEngineMessages"},
    {5, "CSCommonMessages"}, {7, "ServerMessages"}, {11, "OLEDBMessages"}};

// The range includes 6, which has no row in the table above, so a request for component 6 is
// answered as an invalid id until RegisterMessages gives it a file.
bool IsSDKComponent(std::int32_t in_componentId)
{
    return ((1 <= in_componentId) && (in_componentId <= 7)) || (11 == in_componentId);
}

orlek_wstring Ascii(const char* in_text)
{
    return orlek_wstring(in_text, Support::ORLEK_NTS, Support::ENC_UTF8);
}

std::string Utf8(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(Support::ENC_UTF8);
}

}  // namespace

// The SDK components are entered first, so a later RegisterMessages call for one of their ids
// fails as a duplicate.
DSIMessageManager::DSIMessageManager(bool in_useVendorPrefix) : m_useVendorPrefix(in_useVendorPrefix)
{
    for (const auto& row : INITIAL_COMPONENT_TO_FILENAME_MAPPINGS)
    {
        m_componentFiles.insert(std::make_pair(row.m_componentId, Ascii(row.m_fileName)));
    }
    InitializeSDKMessages(DEFAULT_LOCALE);
}

DSIMessageManager::~DSIMessageManager() {}

// The parameters serve only the failure texts and the log; a message that is found is returned
// with its placeholders unfilled. An exception thrown by the lookup does not reach the caller but
// becomes the reason in the text that OnError writes.
void DSIMessageManager::GetErrorMessage(const std::string& in_locale, const orlek_wstring& in_messageKey,
                                        std::int32_t in_componentId, orlek_wstring& out_message,
                                        std::int32_t& out_nativeErrorCode,
                                        const std::vector<orlek_wstring>* in_messageParams)
{
    try
    {
        // A hit needs just the cache's own lock. m_lock is taken in FindMessage, on a miss.
        if (m_cache.GetErrorMessage(in_locale, in_messageKey, in_componentId, out_message,
                                    out_nativeErrorCode))
        {
            return;
        }
        FindMessage(in_locale, in_messageKey, in_messageParams, in_componentId, out_message,
                    out_nativeErrorCode);
        return;
    }
    catch (...)
    {
        // FindMessage has released m_lock by the time its exception arrives here, so the calls to
        // the driver and its log below are made without this method holding it.
        IDriver* driver = DSIDriverSingleton::GetDSIDriver();
        Support::SharedPtr<Support::IMessageSource> messageSource;
        Support::ILogger* log = nullptr;
        orlek_wstring reason;
        // Asking the driver can throw as well. The reason is then still built, with whatever
        // message source was obtained, and the log is skipped.
        try
        {
            if (nullptr != driver)
            {
                messageSource = driver->GetMessageSource();
                log = driver->GetDriverLog();
            }
        }
        catch (...)
        {
            log = nullptr;
        }
        reason = Support::ErrorException::GetCurrentExceptionMessage(messageSource.Get(), in_locale);
        const orlek_wstring params =
            (nullptr == in_messageParams) ? Ascii("[]") : FormatMessageParameters(*in_messageParams);
        try
        {
            ORLEK_TRACE(1, "Exception caught for key '%s': %s", Utf8(in_messageKey).c_str(),
                        Utf8(reason).c_str());
            // The level is checked first to avoid converting the strings for a line that would not
            // be written.
            if ((nullptr != log) && (Support::LOG_ERROR <= log->GetLogLevel()))
            {
                log->LogError("Orlek::DSI", "DSIMessageManager", "GetErrorMessage",
                              "Exception caught - in_locale='%s' in_messageID='%s' in_messageParameters=%s "
                              "in_sourceComponentID=%d : %s",
                              in_locale.c_str(), Utf8(in_messageKey).c_str(), Utf8(params).c_str(),
                              in_componentId, Utf8(reason).c_str());
            }
        }
        catch (...)
        {
            ORLEK_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
        }
        // OnError reads m_vendorPrefix, which SetVendorName may change from another thread.
        Support::CriticalSectionLock lock(m_lock);
        OnError(in_messageKey, in_messageParams, in_componentId, reason, out_message, out_nativeErrorCode);
    }
}

// Holds m_lock to the end, because the reader pointers used below belong to m_readers and
// InvalidateCache deletes them.
void DSIMessageManager::FindMessage(const std::string& in_locale, const orlek_wstring& in_messageKey,
                                    const std::vector<orlek_wstring>* in_messageParams,
                                    std::int32_t in_componentId, orlek_wstring& out_message,
                                    std::int32_t& out_nativeErrorCode)
{
    Support::CriticalSectionLock lock(m_lock);
    std::map<std::int32_t, orlek_wstring>::const_iterator file = m_componentFiles.find(in_componentId);
    if (m_componentFiles.end() == file)
    {
        OnError(in_messageKey, in_messageParams, in_componentId,
                Ascii("Invalid source component ID: ") +
                    Support::NumberConverter::ConvertInt32ToWString(in_componentId),
                out_message, out_nativeErrorCode);
        return;
    }
    DSIXmlMessageReader* reader = nullptr;
    DSIXmlMessageReader* fallback = nullptr;
    MessageLookupResult result = LookUp(in_locale, in_messageKey, in_componentId, file->second, reader,
                                        out_message, out_nativeErrorCode);
    // Only a missing file leads to the fallback. A locale whose file exists but lacks the key is
    // reported as such, without a look at en-US.
    if ((LOOKUP_NO_FILE == result) && (DEFAULT_LOCALE != in_locale))
    {
        // A DriverLocale without message files of its own reads en-US's, which every build and install
        // puts beside the library: a user who names a locale the driver has no texts for still reads them.
        const MessageLookupResult fallbackResult =
            LookUp(DEFAULT_LOCALE, in_messageKey, in_componentId, file->second, fallback, out_message,
                   out_nativeErrorCode);
        // If en-US has no file either, the first reader is kept so that the error text can name
        // the paths of both locales. A text found by the fallback is cached under en-US, so the
        // next request for the original locale misses the early cache check and comes through here
        // again.
        if (LOOKUP_NO_FILE != fallbackResult)
        {
            result = fallbackResult;
            reader = fallback;
        }
    }
    if (LOOKUP_FOUND == result)
    {
        return;
    }
    // LookUp leaves the reader null when it answers an SDK component from the cache alone. This
    // has to come before the switch, which dereferences the reader.
    if (nullptr == reader)
    {
        OnError(in_messageKey, in_messageParams, in_componentId,
                Ascii("No message found for the given MessageID/Component combination."), out_message,
                out_nativeErrorCode);
        return;
    }
    switch (result)
    {
        case LOOKUP_FOUND:
            return;
        case LOOKUP_NO_FILE:
        {
            // The text lists the places that were tried, joined by " or ", those of the requested
            // locale before those of en-US.
            std::vector<orlek_wstring> candidates = reader->GetCandidatePaths(true);
            if ((nullptr != fallback) && (fallback != reader))
            {
                const std::vector<orlek_wstring> more = fallback->GetCandidatePaths(true);
                candidates.insert(candidates.end(), more.begin(), more.end());
            }
            const orlek_wstring joined =
                orlek_wstring::Join(candidates.begin(), candidates.end(), Ascii(" or "));
            OnError(
                in_messageKey, in_messageParams, in_componentId,
                Ascii("Could not open error message files - Check that ") + joined +
                    Ascii(" exists and are accessible. The files are read from the locale's folder "
                          "(en-US/) beside the driver library, or below the folder that ERRORMESSAGESPATH "
                          "names in the [Driver] section of orlek.diveroodbc.ini."),
                out_message, out_nativeErrorCode);
            return;
        }
        case LOOKUP_NOT_IN_FILE:
            // A reader that searched its file must know the path it opened, so a null path here is
            // a broken invariant and not a user's error.
            if (reader->GetActualPath().IsNull())
            {
                ::orlek_abort(__func__, __FILE__, __LINE__, "%s", "Should never get here.");
            }
            OnError(in_messageKey, in_messageParams, in_componentId,
                    Ascii("Message not found in file ") + reader->GetActualPath(), out_message,
                    out_nativeErrorCode);
            return;
        default:
            ::orlek_abort(__func__, __FILE__, __LINE__, "%s", "Invalid enum value.");
    }
}

// The caller must hold m_lock. out_reader is only lent: it belongs to m_readers and is valid until
// InvalidateCache runs.
MessageLookupResult DSIMessageManager::LookUp(const std::string& in_locale,
                                              const orlek_wstring& in_messageKey, std::int32_t in_componentId,
                                              const orlek_wstring& in_fileName,
                                              DSIXmlMessageReader*& out_reader, orlek_wstring& out_message,
                                              std::int32_t& out_nativeErrorCode)
{
    // Has to precede the search below, or the SDK files of a locale asked for the first time would
    // seem to have no reader.
    if (0 == m_preparedLocales.count(in_locale))
    {
        InitializeSDKMessages(in_locale);
    }
    ReaderMap& readers = GetReaders(in_locale);
    ReaderMap::iterator found = readers.find(in_fileName);
    out_reader = (readers.end() == found) ? nullptr : found->second;
    if (nullptr == out_reader)
    {
        if (IsSDKComponent(in_componentId))
        {
            // The SDK's texts were read for en-US when the manager started.
            return m_cache.GetErrorMessage(DEFAULT_LOCALE, in_messageKey, in_componentId, out_message,
                                           out_nativeErrorCode)
                       ? LOOKUP_FOUND
                       : LOOKUP_NOT_IN_FILE;
        }
        // Files added by RegisterMessages get their reader on first use, one per locale, and it is
        // kept for later lookups.
        out_reader = new DSIXmlMessageReader(in_fileName, in_locale, true);
        readers.TakeOwnership(in_fileName, out_reader);
    }
    return m_cache.GetErrorMessage(*out_reader, in_locale, in_messageKey, in_componentId,
                                   m_useVendorPrefix ? &m_vendorPrefix : nullptr, out_message,
                                   out_nativeErrorCode);
}

// Call with m_lock held, for the vendor prefix. With no prefix and no parameters, key K and
// component 4 give "[DSI] An error occurred while attempting to retrieve the error message for key
// 'K' and component ID 4: " followed by the reason.
void DSIMessageManager::OnError(const orlek_wstring& in_messageKey,
                                const std::vector<orlek_wstring>* in_messageParams,
                                std::int32_t in_componentId, const orlek_wstring& in_reason,
                                orlek_wstring& out_message, std::int32_t& out_nativeErrorCode)
{
    orlek_wstring text(L"");
    if (m_useVendorPrefix)
    {
        text += m_vendorPrefix;
    }
    text += Ascii("[") + Ascii("DSI") +
            Ascii("] An error occurred while attempting to retrieve the error message for key '") +
            in_messageKey;
    // Both branches begin with the quote that closes the key.
    if (nullptr != in_messageParams)
    {
        text += Ascii("' with message parameters ") + FormatMessageParameters(*in_messageParams) +
                Ascii(" and component ID ");
    }
    else
    {
        text += Ascii("' and component ID ");
    }
    text += Support::NumberConverter::ConvertInt32ToWString(in_componentId) + Ascii(": ") + in_reason;
    out_message = text;
    out_nativeErrorCode = -1;
}

// No file is opened here; that waits for the first lookup. Given the ids 20 and 4, the call
// registers 20 and then throws, because 4 belongs to "SQLEngineMessages"; 20 stays registered.
void DSIMessageManager::RegisterMessages(const orlek_wstring& in_fileName,
                                         const std::vector<std::int32_t>& in_componentIds)
{
    if (in_fileName.IsEmpty())
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "!in_fileName.IsEmpty()");
    }
    Support::CriticalSectionLock lock(m_lock);
    for (std::int32_t componentId : in_componentIds)
    {
        const std::pair<std::map<std::int32_t, orlek_wstring>::iterator, bool> inserted =
            m_componentFiles.insert(std::make_pair(componentId, in_fileName));
        // insert leaves an existing entry alone, so the first file registered for an id stays.
        // Registering the same file twice for an id throws too.
        if (!inserted.second)
        {
            ORLEK_THROW(DSIException(MSG_KEY("DuplicateComponentErr"),
                                     {Support::NumberConverter::ConvertInt32ToWString(componentId),
                                      in_fileName, inserted.first->second}));
        }
    }
}

void DSIMessageManager::SetVendorName(const orlek_wstring& in_vendorName)
{
    const orlek_wstring prefix = Ascii("[") + in_vendorName + Ascii("]");
    Support::CriticalSectionLock lock(m_lock);
    // An unchanged name keeps the cache, which spares reading the files again.
    if (prefix == m_vendorPrefix)
    {
        return;
    }
    m_vendorPrefix = prefix;
    // Cached texts contain the old prefix and have to be read anew, but only if prefixes are in
    // use.
    if (m_useVendorPrefix)
    {
        InvalidateCache();
    }
}

void DSIMessageManager::InvalidateCache()
{
    // SetVendorName calls this with m_lock already held, so the lock has to allow the same thread
    // to enter twice.
    Support::CriticalSectionLock lock(m_lock);
    m_cache.Clear();
    // Readers go together with the cache: they parse on from where they stopped, so an old reader
    // would not deliver again what it had already read. The component map is kept, and
    // registrations survive.
    m_readers.DeleteClear();
    m_preparedLocales.clear();
    InitializeSDKMessages(DEFAULT_LOCALE);
}

void DSIMessageManager::InitializeSDKMessages(const std::string& in_locale)
{
    ReaderMap& readers = GetReaders(in_locale);
    for (const char* fileName : SDK_MESSAGE_FILES)
    {
        const orlek_wstring name = Ascii(fileName);
        readers.TakeOwnership(name, new DSIXmlMessageReader(name, in_locale, true));
    }
    // Entered last, so that if creating a reader throws, the locale is not taken for prepared.
    m_preparedLocales.insert(in_locale);
}

// Creates an empty map on the first request for a locale. The reference stays valid until
// InvalidateCache deletes the maps, so callers need m_lock while they use it.
DSIMessageManager::ReaderMap& DSIMessageManager::GetReaders(const std::string& in_locale)
{
    Support::AutoValueMap<std::string, ReaderMap>::iterator found = m_readers.find(in_locale);
    if (m_readers.end() != found)
    {
        return *found->second;
    }
    return *m_readers.TakeOwnership(in_locale, new ReaderMap())->second;
}

orlek_wstring DSIMessageManager::FormatMessageParameters(const std::vector<orlek_wstring>& in_params)
{
    orlek_wstring text = Ascii("[");
    for (std::size_t i = 0; i < in_params.size(); ++i)
    {
        if (0 != i)
        {
            text += Ascii(", ");
        }
        // Works on a copy, since Replace changes the string. A quote is doubled and a null
        // parameter appears as empty quotes: it's and null give ['it''s', ''].
        orlek_wstring quoted(in_params[i].IsNull() ? orlek_wstring(L"") : in_params[i]);
        quoted.Replace(Ascii("'"), Ascii("''"));
        text += Ascii("'") + quoted + Ascii("'");
    }
    return text + Ascii("]");
}

}  // namespace DSI
}  // namespace Orlek
