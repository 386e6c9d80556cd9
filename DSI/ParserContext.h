#pragma once

#include "Support/AutoPtr.h"
#include "Support/IFile.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <string>

struct XML_ParserStruct;

namespace Orlek
{
namespace DSI
{

// The state of one incremental parse of one message file. A parse step runs
// until the sink asks to suspend (the message looked for has been read) or
// the file ends; the next step resumes where the last one stopped.
class ParserContext
{
public:
    class MessageSink
    {
    public:
        virtual ~MessageSink() {}

        // True when the parse step should suspend after this message.
        virtual bool Add(std::int32_t in_componentId, const Support::orlek_wstring& in_key,
                         const Support::orlek_wstring& in_text, std::int32_t in_nativeErrorCode) = 0;
    };

    enum State : std::int32_t
    {
        NO_TAG = 0,
        MESSAGES_TAG = 1,
        PACKAGE_TAG = 2,
        ERROR_TAG = 3,
        STOPPED = 4
    };

    enum ParseMode : std::int32_t
    {
        PARSE_MODE_PARSE = 0,
        PARSE_MODE_RESUME = 1
    };

    // Takes ownership of the open file. Throws for an empty file or when no
    // parser can be made.
    ParserContext(Support::AutoPtr<Support::IFile> in_file, bool in_useComponentPrefix);
    ~ParserContext();

    ParserContext(const ParserContext&) = delete;
    ParserContext& operator=(const ParserContext&) = delete;

    // True when the step suspended for the sink, false at the end of the file.
    bool ParseXMLFile(MessageSink& in_sink);

    // Called by the expat callbacks.
    void StartElementHandler(const char* in_name, const char** in_attributes);
    void EndElementHandler(const char* in_name);
    void CharacterDataHandler(const char* in_chars, int in_length);

    // Stops the parser for an error and closes the file; no callback follows.
    void StopParser();

    bool IsStopped() const { return m_isStopped; }
    State GetState() const { return m_state; }
    std::int64_t GetCurrentLine() const;
    std::string GetFileName() const;

private:
    void CreateParser();
    void FillBuffer();
    void CloseFile();
    void ProcessPackage(const char** in_attributes);
    void ProcessError(const char** in_attributes);
    void OnMissingAttribute(const char* in_functionName, const char* in_elementName,
                            const char* in_attributeName);
    void FinishError();

    Support::AutoPtr<Support::IFile> m_file;
    std::string m_fileName;
    char m_buffer[8192];
    std::int64_t m_bufferFilled;
    bool m_isFileDone;
    MessageSink* m_sink;
    State m_state;
    std::int32_t m_packageComponentId;
    Support::orlek_wstring m_packageDefaultComponent;
    Support::orlek_wstring m_errorKey;
    Support::orlek_wstring m_errorComponent;
    std::int32_t m_errorNativeCode;
    std::uint16_t m_errorParamCount;
    std::string m_errorText;
    XML_ParserStruct* m_parser;
    bool m_useComponentPrefix;
    ParseMode m_parseMode;
    bool m_isStopped;
    bool m_isPackageSeen;
    // Depth of an unknown element being skipped inside Messages or Package.
    std::int32_t m_skipDepth;
};

}  // namespace DSI
}  // namespace Orlek
