/*
 * Looks up error messages in one locale's XML file, reading the file only as far as needed.
 * GetErrorMessage opens the file on first use, lets the parser feed each message to a sink that
 * files it in the caller's cache, and keeps the parser context when the wanted message turns up so
 * that a later call can read on. Messages already passed are not delivered again, so callers need
 * to search the cache first. The reader's state and the cache are changed without a lock here.
 */
#include "DSI/DSIXmlMessageReader.h"

#include "DSI/DSIDriverLog.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "DSI/ParserContext.h"
#include "Support/BinaryFile.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/OrlekSettingReader.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

using Support::orlek_wstring;

namespace
{

// Files every message read into the cache table of the reader's locale and
// asks the parser to suspend once the message looked for has been read.
class GetAllMessagesSink : public ParserContext::MessageSink
{
public:
    GetAllMessagesSink(const orlek_wstring& in_key, std::int32_t in_componentId,
                       const orlek_wstring* in_vendorPrefix, DSIMessageComponentTable& io_table)
        : m_key(in_key),
          m_componentId(in_componentId),
          m_vendorPrefix(in_vendorPrefix),
          m_table(io_table),
          m_found(false)
    {
    }

    bool Add(std::int32_t in_componentId, const orlek_wstring& in_key, const orlek_wstring& in_text,
             std::int32_t in_nativeErrorCode) override
    {
        DSIMessageCacheEntry entry;
        // The prefix becomes part of the cached text, so later cache hits carry the prefix of the
        // lookup that happened to read the message.
        entry.m_text = (nullptr == m_vendorPrefix) ? in_text : (*m_vendorPrefix + in_text);
        entry.m_nativeErrorCode = in_nativeErrorCode;
        // insert leaves an existing entry alone, so the first text filed for a component and key
        // wins over later duplicates.
        m_table[in_componentId].insert(DSIMessageKeyTable::value_type(in_key, entry));
        if ((in_componentId == m_componentId) && (in_key == m_key))
        {
            m_found = true;
            return true;
        }
        return false;
    }

    bool IsFound() const { return m_found; }

private:
    // Key, prefix and table are borrowed, so the sink must not outlive the call that created it.
    const orlek_wstring& m_key;
    std::int32_t m_componentId;
    const orlek_wstring* m_vendorPrefix;
    DSIMessageComponentTable& m_table;
    bool m_found;
};

}  // namespace

DSIXmlMessageReader::DSIXmlMessageReader(const orlek_wstring& in_fileName, const std::string& in_locale,
                                         bool in_useComponentPrefix)
    : m_fileName(in_fileName),
      m_locale(in_locale),
      m_useComponentPrefix(in_useComponentPrefix),
      m_triedOpen(false)
{
}

DSIXmlMessageReader::~DSIXmlMessageReader() {}

bool DSIXmlMessageReader::CreateParserContext()
{
    if (!m_context.IsNull())
    {
        return true;
    }
    Support::AutoPtr<Support::IFile> file = OpenFile();
    if (file.IsNull())
    {
        return false;
    }
    m_context.Attach(new ParserContext(file, m_useComponentPrefix));
    return true;
}

// Returns false only when no file could be opened. When the file is available but lacks the
// message in its unread part, the result is true with out_found false.
bool DSIXmlMessageReader::GetErrorMessage(const orlek_wstring& in_key, std::int32_t in_componentId,
                                          const orlek_wstring* in_vendorPrefix,
                                          DSIMessageLocaleTable& io_cache, bool& out_found)
{
    out_found = false;
    if (m_context.IsNull())
    {
        // OpenFile sets the path only on success, so a path without a context marks a file that is
        // finished with.
        if (!m_actualPath.IsNull())
        {
            // The file was read to its end, or its reading failed, before.
            return true;
        }
        if (!CreateParserContext())
        {
            return false;
        }
    }
    GetAllMessagesSink sink(in_key, in_componentId, in_vendorPrefix, io_cache[m_locale]);
    try
    {
        m_context->ParseXMLFile(sink);
    }
    catch (...)
    {
        // A context whose parse threw is not resumed. Messages filed before the failure stay in
        // the cache, and later calls answer true with out_found false.
        m_context.Attach(nullptr);
        throw;
    }
    if (sink.IsFound())
    {
        out_found = true;
        return true;
    }
    // The end was reached without a match, so the context is dropped and the file is not parsed
    // again.
    m_context.Attach(nullptr);
    return true;
}

std::vector<orlek_wstring> DSIXmlMessageReader::GetCandidatePaths(bool in_quote) const
{
    std::string driverLocation;
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    if (nullptr != driver)
    {
        driverLocation = driver->GetDriverLocation().GetAsAnsiString(Support::ENC_UTF8);
    }
    const std::string baseText = Support::OrlekSettingReader::GetErrorMessagesPath(driverLocation);
    const orlek_wstring base(baseText.data(), static_cast<std::int32_t>(baseText.size()), Support::ENC_UTF8);
    const orlek_wstring locale(m_locale.data(), static_cast<std::int32_t>(m_locale.size()),
                               Support::ENC_UTF8);

    std::vector<orlek_wstring> paths;
    // The order is the search order. For locale en-US and file name Messages, these are
    // en-US/Messages.xml and then Messages_en-US.xml. No separator is added after the base path,
    // so it has to bring its own.
    paths.push_back(base + locale + orlek_wstring(L"/") + m_fileName + orlek_wstring(L".xml"));
    paths.push_back(base + m_fileName + orlek_wstring(L"_") + locale + orlek_wstring(L".xml"));
    if (in_quote)
    {
        for (orlek_wstring& path : paths)
        {
            path = QuotePath(path);
        }
    }
    return paths;
}

Support::AutoPtr<Support::IFile> DSIXmlMessageReader::OpenFile()
{
    if (m_triedOpen)
    {
        return Support::AutoPtr<Support::IFile>();
    }
    // Set before the attempt, so a failed search is not repeated on each lookup; a reader searches
    // for its file once.
    m_triedOpen = true;
    Support::ILogger* log = GetCurrentDriverLog();
    const std::vector<orlek_wstring> candidates = GetCandidatePaths(false);
    for (const orlek_wstring& candidate : candidates)
    {
        try
        {
            Support::AutoPtr<Support::IFile> file(
                new Support::BinaryFile(candidate, Support::OPENMODE_READONLY, log, nullptr == log));
            if (file->IsOpen())
            {
                m_actualPath = QuotePath(candidate);
                return file;
            }
        }
        catch (...)
        {
            // A failure on one candidate is logged and the next is tried. A file that is merely
            // not open, without an exception, is passed over with no log line here.
            LogToDriverLog(Support::LOG_DEBUG, 3, "DSIXmlMessageReader", "OpenFile",
                           "Exception occurred when attempting to open file '%s': %s",
                           candidate.GetAsAnsiString(Support::ENC_UTF8).c_str(),
                           Support::ErrorException::GetCurrentExceptionMessage()
                               .GetAsAnsiString(Support::ENC_UTF8)
                               .c_str());
        }
    }
    return Support::AutoPtr<Support::IFile>();
}

orlek_wstring DSIXmlMessageReader::QuotePath(const orlek_wstring& in_path)
{
    orlek_wstring quoted(in_path);
    // Inner quotes are doubled before the outer pair is added, so a"b becomes "a""b".
    quoted.Replace(orlek_wstring(L"\""), orlek_wstring(L"\"\""));
    return orlek_wstring(L"\"") + quoted + orlek_wstring(L"\"");
}

}  // namespace DSI
}  // namespace Orlek
