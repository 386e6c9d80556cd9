#pragma once

#include "DSI/DSIMessageCache.h"
#include "Support/AutoPtr.h"
#include "Support/IFile.h"
#include "Support/orlek_wstring.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{

class ParserContext;

// Reads the messages of one message file for one locale, incrementally and
// only as far as lookups need. The file is opened at most once.
class DSIXmlMessageReader
{
public:
    DSIXmlMessageReader(const Support::orlek_wstring& in_fileName, const std::string& in_locale,
                        bool in_useComponentPrefix);
    ~DSIXmlMessageReader();

    DSIXmlMessageReader(const DSIXmlMessageReader&) = delete;
    DSIXmlMessageReader& operator=(const DSIXmlMessageReader&) = delete;

    // One parse step for a lookup; files every message read into io_cache.
    // False when no file could be opened.
    bool GetErrorMessage(const Support::orlek_wstring& in_key, std::int32_t in_componentId,
                         const Support::orlek_wstring* in_vendorPrefix, DSIMessageLocaleTable& io_cache,
                         bool& out_found);

    bool CreateParserContext();

    // The per-locale directory first, then the locale in the file name.
    std::vector<Support::orlek_wstring> GetCandidatePaths(bool in_quote) const;

    // The first candidate that opens; null after the first attempt.
    Support::AutoPtr<Support::IFile> OpenFile();

    // The quoted path of the file opened, or the null string.
    const Support::orlek_wstring& GetActualPath() const { return m_actualPath; }

    const Support::orlek_wstring& GetFileName() const { return m_fileName; }
    const std::string& GetLocale() const { return m_locale; }

    static Support::orlek_wstring QuotePath(const Support::orlek_wstring& in_path);

private:
    Support::orlek_wstring m_fileName;
    std::string m_locale;
    bool m_useComponentPrefix;
    Support::AutoPtr<ParserContext> m_context;
    bool m_triedOpen;
    Support::orlek_wstring m_actualPath;
};

}  // namespace DSI
}  // namespace Orlek
