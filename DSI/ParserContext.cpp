/*
 * Reads an XML message file through expat in steps and hands finished Error elements to a
 * MessageSink. ParseXMLFile feeds expat from m_buffer; expat calls back through the wrappers into
 * the handlers, which move m_state along the Messages, Package, Error nesting and collect the
 * current message in member fields. When the sink's Add returns true, the parser is suspended and
 * ParseXMLFile returns true; the next call resumes there, and false means nothing is left to
 * parse. An exception in a handler is logged and stops the parser, which ParseXMLFile then reports
 * with an exception of its own.
 */
#include "DSI/ParserContext.h"

#include "DSI/DSIDriverLog.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypes.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

#include <expat.h>
#include <cstring>
#include <stdexcept>

namespace Orlek
{
namespace DSI
{

using Support::orlek_wstring;

namespace
{

const char* const CLASS_NAME = "ParserContext";
const char* const READER_CLASS_NAME = "DSIXmlMessageReader";

// The caller passes its own name, as __func__ in here would report this helper instead.
[[noreturn]] void Abort(const char* in_function, const char* in_reason)
{
    ::orlek_abort(in_function, __FILE__, __LINE__, "%s", in_reason);
}

// A view of expat's attribute list: name and value pairs up to a null name.
class ExpatMap
{
public:
    explicit ExpatMap(const char** in_map) : m_map(in_map)
    {
        if (nullptr == in_map)
        {
            Abort("ExpatMap", "in_map");
        }
    }

    // Steps two pointers at a time so that only names are compared: with the entries Key, A,
    // Params, 2 and a null, a search for Params tests entries 0 and 2 and returns entry 3. The
    // result points into expat's list, so it has to be copied before the callback ends.
    const char* Find(const char* in_name) const
    {
        for (const char** at = m_map; nullptr != at[0]; at += 2)
        {
            if (0 == std::strcmp(at[0], in_name))
            {
                return at[1];
            }
        }
        return nullptr;
    }

private:
    const char** m_map;
};

// Expat delivers names, values and text as UTF-8 whatever encoding the document uses, so this one
// conversion serves them all.
orlek_wstring FromUtf8(const char* in_bytes, std::size_t in_length)
{
    return orlek_wstring(in_bytes, static_cast<std::int32_t>(in_length), Support::ENC_UTF8);
}

std::string CurrentExceptionText()
{
    return Support::ErrorException::GetCurrentExceptionMessage().GetAsAnsiString(Support::ENC_UTF8);
}

ParserContext* ContextOf(void* in_userData)
{
    if (nullptr == in_userData)
    {
        Abort("ContextOf", "in_userData");
    }
    return static_cast<ParserContext*>(in_userData);
}

// No exception may cross expat: a failure stops the parse.
void OnCallbackFailure(ParserContext* io_context, const char* in_callbackName)
{
    // Runs inside the callback's catch block, so the exception is still the current one when
    // CurrentExceptionText asks for its message.
    const std::int64_t line =
        (ParserContext::STOPPED == io_context->GetState()) ? -1 : io_context->GetCurrentLine();
    LogToDriverLog(Support::LOG_ERROR, 1, "", in_callbackName,
                   "Exception occured at line %lld of file '%s': %s", static_cast<long long>(line),
                   io_context->GetFileName().c_str(), CurrentExceptionText().c_str());
    io_context->StopParser();
}

// The null checks abort outside the try block; only what the handler throws becomes a stopped
// parse, which ParseXMLFile then sees as XML_STATUS_ERROR.
void XMLCALL StartElementCallback(void* in_userData, const XML_Char* in_name, const XML_Char** in_map)
{
    ParserContext* context = ContextOf(in_userData);
    if (nullptr == in_map)
    {
        Abort("StartElementHandler", "in_map");
    }
    try
    {
        context->StartElementHandler(in_name, in_map);
    }
    catch (...)
    {
        OnCallbackFailure(context, "StartElementHandler");
    }
}

void XMLCALL EndElementCallback(void* in_userData, const XML_Char* in_name)
{
    ParserContext* context = ContextOf(in_userData);
    try
    {
        context->EndElementHandler(in_name);
    }
    catch (...)
    {
        OnCallbackFailure(context, "EndElementHandler");
    }
}

void XMLCALL CharacterDataCallback(void* in_userData, const XML_Char* in_chars, int in_length)
{
    ParserContext* context = ContextOf(in_userData);
    try
    {
        context->CharacterDataHandler(in_chars, in_length);
    }
    catch (...)
    {
        OnCallbackFailure(context, "CharacterDataHandler");
    }
}

// Clears the step's sink on every way out of a parse step.
class SinkGuard
{
public:
    // Holds a reference to the context's own m_sink. If an exception left that pointer set, the
    // next ParseXMLFile call or the destructor would abort.
    SinkGuard(ParserContext::MessageSink*& io_slot, ParserContext::MessageSink& in_sink) : m_slot(io_slot)
    {
        m_slot = &in_sink;
    }
    ~SinkGuard() { m_slot = nullptr; }

private:
    ParserContext::MessageSink*& m_slot;
};

}  // namespace

// Reads the first block at once, so a file that is empty or fails on its first read is reported
// here and not by the first ParseXMLFile call.
ParserContext::ParserContext(Support::AutoPtr<Support::IFile> in_file, bool in_useComponentPrefix)
    : m_bufferFilled(0),
      m_isFileDone(false),
      m_sink(nullptr),
      m_state(NO_TAG),
      m_packageComponentId(0),
      m_errorNativeCode(0),
      m_errorParamCount(0),
      m_parser(nullptr),
      m_useComponentPrefix(in_useComponentPrefix),
      m_parseMode(PARSE_MODE_PARSE),
      m_isStopped(false),
      m_isPackageSeen(false),
      m_skipDepth(0)
{
    m_file = in_file;
    if (m_file.IsNull())
    {
        Abort("ParserContext", "!m_file.IsNull()");
    }
    m_fileName = m_file->GetName().GetAsAnsiString(Support::ENC_UTF8);
    // Stays outside the try block, since a failure here leaves no parser to free.
    CreateParser();
    try
    {
        FillBuffer();
        // A short file can already be done at this point with its data in the buffer; only zero
        // bytes together with the end mean an empty file.
        if ((0 == m_bufferFilled) && m_isFileDone)
        {
            LogToDriverLog(Support::LOG_ERROR, 1, CLASS_NAME, CLASS_NAME,
                           "Error message file '%s' was empty.", m_fileName.c_str());
            throw std::runtime_error("Error message file was empty.");
        }
    }
    catch (...)
    {
        // A constructor that throws gets no destructor call, so the parser has to be freed by
        // hand.
        XML_ParserFree(m_parser);
        m_parser = nullptr;
        throw;
    }
}

ParserContext::~ParserContext()
{
    // A sink that is still set means the context is being destroyed during ParseXMLFile, with
    // expat's frames still on the stack.
    if (nullptr != m_sink)
    {
        Abort("~ParserContext", "!m_sink");
    }
    // Ends a parse left suspended after a message, for a caller that gives up before the end of
    // the file.
    if ((nullptr != m_parser) && !m_isStopped && (PARSE_MODE_RESUME == m_parseMode))
    {
        XML_StopParser(m_parser, XML_FALSE);
    }
    CloseFile();
    if (nullptr != m_parser)
    {
        XML_ParserFree(m_parser);
    }
}

void ParserContext::CreateParser()
{
    m_parser = XML_ParserCreate(nullptr);
    if (nullptr == m_parser)
    {
        ORLEK_THROW(
            DSIException(true, orlek_wstring("Cannot create XML parser (XML_ParserCreate() returned NULL)."),
                         DSI_INVALID_ERRORCODE, -1, -1));
    }
    // Callbacks get this address back through ContextOf, so the object must not move while the
    // parser lives.
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, StartElementCallback, EndElementCallback);
    XML_SetCharacterDataHandler(m_parser, CharacterDataCallback);
}

void ParserContext::CloseFile()
{
    // One file can come through here more than once, for example at its end in FillBuffer and
    // again in the destructor, so Close has to accept a repeated call.
    if (!m_file.IsNull())
    {
        m_file->Close();
    }
}

// Replaces the buffer's content with the next block, reading a second time when the first read
// comes up short. If that second read returns 0, the end is known together with the last data, and
// XML_Parse gets both in one call. When the data ends exactly at a full buffer, only the next call
// finds the end, and it leaves m_bufferFilled at 0.
void ParserContext::FillBuffer()
{
    if (m_isFileDone)
    {
        Abort("FillBuffer", "!m_isFileDone");
    }
    m_bufferFilled = 0;
    const std::int64_t first = m_file->Read(m_buffer, sizeof(m_buffer));
    if (first < 0)
    {
        ORLEK_THROW(Support::ProductException(MSG_KEY("IOError")));
    }
    if (0 == first)
    {
        m_isFileDone = true;
        CloseFile();
        return;
    }
    if (first > static_cast<std::int64_t>(sizeof(m_buffer)))
    {
        Abort("FillBuffer", "ret <= sizeof(m_buffer)");
    }
    m_bufferFilled = first;
    if (m_bufferFilled < static_cast<std::int64_t>(sizeof(m_buffer)))
    {
        const std::int64_t room = static_cast<std::int64_t>(sizeof(m_buffer)) - m_bufferFilled;
        const std::int64_t second = m_file->Read(m_buffer + m_bufferFilled, room);
        if (second > room)
        {
            Abort("FillBuffer", "ret <= (sizeof(m_buffer) - m_bufferFilled)");
        }
        if (second > 0)
        {
            m_bufferFilled += second;
        }
        else if (0 == second)
        {
            m_isFileDone = true;
            CloseFile();
        }
    }
}

// Runs until the sink asks for a pause (true) or the document ends (false). Messages for which Add
// returns false do not leave the loop, so one call can deliver several. The sink is held for this
// call only, and the next call may bring another.
bool ParserContext::ParseXMLFile(MessageSink& in_sink)
{
    if (nullptr != m_sink)
    {
        Abort("ParseXMLFile", "!m_context.m_sink");
    }
    if (STOPPED == m_state)
    {
        return false;
    }
    SinkGuard guard(m_sink, in_sink);
    for (;;)
    {
        XML_Status status;
        if (PARSE_MODE_RESUME == m_parseMode)
        {
            status = XML_ResumeParser(m_parser);
        }
        else if (PARSE_MODE_PARSE == m_parseMode)
        {
            // The last argument tells expat that no more data follows, so that it can reject a
            // document cut off in the middle. The length may be 0 in that final call, when the
            // data ended exactly at a full buffer.
            status = XML_Parse(m_parser, m_buffer, static_cast<int>(m_bufferFilled), m_isFileDone ? 1 : 0);
        }
        else
        {
            ::orlek_abort(__func__, __FILE__, __LINE__, "Invalid enum value %d",
                          static_cast<int>(m_parseMode));
        }

        switch (status)
        {
            case XML_STATUS_ERROR:
            {
                // Set before the throw, so that a later call returns false and does not feed the
                // failed parser again. A stop made by StopParser in a handler arrives here too,
                // because expat reports an aborted parse as an error.
                m_state = STOPPED;
                const XML_Error code = XML_GetErrorCode(m_parser);
                LogToDriverLog(Support::LOG_ERROR, 1, READER_CLASS_NAME, "ParseXMLFile",
                               "Parsing error occurred at line %d of file \"%s\": (%d) %s",
                               static_cast<int>(XML_GetCurrentLineNumber(m_parser)), m_fileName.c_str(),
                               static_cast<int>(code), XML_ErrorString(code));
                throw std::runtime_error("XML_Parse() failed while parsing error message file.");
            }
            case XML_STATUS_SUSPENDED:
                // Expat still holds unparsed input from this block, so the next call has to resume
                // before anything new is read.
                m_parseMode = PARSE_MODE_RESUME;
                return true;
            case XML_STATUS_OK:
                if (m_isFileDone)
                {
                    // Well-formed XML with no Package under Messages would otherwise pass for a
                    // message file that merely has no messages.
                    if (!m_isPackageSeen)
                    {
                        throw std::runtime_error("Error message file contained no package tag.");
                    }
                    m_state = STOPPED;
                    return false;
                }
                FillBuffer();
                // After a resumed pass the block is used up, and new data can only enter through
                // XML_Parse.
                m_parseMode = PARSE_MODE_PARSE;
                break;
            default:
                ::orlek_abort(__func__, __FILE__, __LINE__, "Invalid enum value %d",
                              static_cast<int>(status));
        }
    }
}

std::int64_t ParserContext::GetCurrentLine() const
{
    return (nullptr == m_parser) ? -1 : static_cast<std::int64_t>(XML_GetCurrentLineNumber(m_parser));
}

std::string ParserContext::GetFileName() const
{
    return m_fileName;
}

// Ends the parse for good but returns normally to its caller. It leaves m_state alone; STOPPED is
// set when ParseXMLFile sees the resulting error. Until then m_isStopped makes the handlers ignore
// late callbacks and turns a second call into a no-op.
void ParserContext::StopParser()
{
    if (m_isStopped)
    {
        return;
    }
    const XML_Status result = XML_StopParser(m_parser, XML_FALSE);
    if (XML_STATUS_OK != result)
    {
        ORLEK_TRACE(1, "Unexpected result from XML_StopParser: %d", static_cast<int>(result));
    }
    CloseFile();
    m_isStopped = true;
}

void ParserContext::StartElementHandler(const char* in_name, const char** in_attributes)
{
    if (nullptr == in_name)
    {
        Abort("StartElementHandler", "in_name");
    }
    // Expat may still deliver a callback or two after a stop; they are moot.
    if (m_isStopped)
    {
        return;
    }
    // Counts the open elements of an unknown subtree. For an unknown A holding B, the start of A
    // sets 1 and B makes it 2; their end tags bring it back to 0, and normal handling goes on with
    // m_state unchanged.
    if (0 < m_skipDepth)
    {
        ++m_skipDepth;
        return;
    }
    switch (m_state)
    {
        case NO_TAG:
            // Another element name changes nothing and starts no skipping, so its end tag later
            // meets NO_TAG in EndElementHandler and fails the parse.
            if (0 == std::strcmp(in_name, "Messages"))
            {
                m_state = MESSAGES_TAG;
            }
            break;
        case MESSAGES_TAG:
            if (0 == std::strcmp(in_name, "Package"))
            {
                // Has to come before the call, as ProcessPackage aborts in any other state.
                m_state = PACKAGE_TAG;
                m_isPackageSeen = true;
                ProcessPackage(in_attributes);
            }
            else
            {
                m_skipDepth = 1;
            }
            break;
        case PACKAGE_TAG:
            if (0 == std::strcmp(in_name, "Error"))
            {
                m_state = ERROR_TAG;
                ProcessError(in_attributes);
            }
            else
            {
                m_skipDepth = 1;
            }
            break;
        case ERROR_TAG:
            // An Error may hold text only: unlike unknown elements on the outer levels, a nested
            // one is not skipped but ends the whole parse.
            LogToDriverLog(Support::LOG_ERROR, 1, CLASS_NAME, "StartElementHandler",
                           "Unexpected nested element '%s' found under '%s' element in file '%s' line %d",
                           in_name, "Error", m_fileName.c_str(), static_cast<int>(GetCurrentLine()));
            StopParser();
            break;
        case STOPPED:
            Abort("StartElementHandler", "Shouldn't be stopped at this point.");
        default:
            Abort("StartElementHandler", "Invalid enum value.");
    }
}

void ParserContext::EndElementHandler(const char* in_name)
{
    if (nullptr == in_name)
    {
        Abort("EndElementHandler", "in_name");
    }
    if (m_isStopped)
    {
        return;
    }
    if (0 < m_skipDepth)
    {
        --m_skipDepth;
        return;
    }
    switch (m_state)
    {
        case NO_TAG:
        {
            const XML_Error code = XML_GetErrorCode(m_parser);
            LogToDriverLog(Support::LOG_ERROR, 1, READER_CLASS_NAME, "EndElementHandler",
                           "Unexpected end tag '%s' occurred on line %d of file \"%s\": (%d) %s", in_name,
                           static_cast<int>(GetCurrentLine()), m_fileName.c_str(), static_cast<int>(code),
                           XML_ErrorString(code));
            // Caught by EndElementCallback, which logs it and stops the parser; it does not reach
            // the caller of ParseXMLFile in this form.
            throw std::runtime_error("Unexpected end tag.");
        }
        case MESSAGES_TAG:
            m_state = NO_TAG;
            break;
        case PACKAGE_TAG:
            m_state = MESSAGES_TAG;
            break;
        case ERROR_TAG:
            // Left before FinishError, which may suspend the parser; after a resume the next Error
            // must find PACKAGE_TAG.
            m_state = PACKAGE_TAG;
            FinishError();
            break;
        case STOPPED:
            Abort("EndElementHandler", "Shouldn't be stopped at this point.");
        default:
            Abort("EndElementHandler", "Invalid enum value.");
    }
}

// Builds the final text and passes it to the sink. With the prefix on, component Driver, code 1010
// and text Bad value give "[Driver] (1010) Bad value"; with it off, "(1010) Bad value". An empty
// message is logged but still delivered, with just the leading parts.
void ParserContext::FinishError()
{
    orlek_wstring text(L"");
    if (m_useComponentPrefix)
    {
        if (m_errorComponent.IsNull() && m_packageDefaultComponent.IsNull())
        {
            Abort("EndElementHandler", "!m_packageDefaultComponent.IsNull()");
        }
        // The Error's own component wins over the default of its Package.
        const orlek_wstring& name = m_errorComponent.IsNull() ? m_packageDefaultComponent : m_errorComponent;
        text += orlek_wstring(L"[") + name + orlek_wstring(L"] ");
    }
    text += orlek_wstring(L"(") + Support::NumberConverter::ConvertInt32ToWString(m_errorNativeCode) +
            orlek_wstring(L") ");
    if (m_errorText.empty())
    {
        LogToDriverLog(Support::LOG_DEBUG, 3, READER_CLASS_NAME, "EndElementHandler",
                       "Message for messagekey '%s' in file '%s' is empty.",
                       m_errorKey.GetAsAnsiString(Support::ENC_UTF8).c_str(), m_fileName.c_str());
    }
    else
    {
        text += FromUtf8(m_errorText.data(), m_errorText.size());
    }
    if (nullptr == m_sink)
    {
        Abort("EndElementHandler", "m_sink");
    }
    // True from the sink suspends expat in a resumable way, which ParseXMLFile sees as
    // XML_STATUS_SUSPENDED.
    if (m_sink->Add(m_packageComponentId, m_errorKey, text, m_errorNativeCode))
    {
        if (XML_STATUS_OK != XML_StopParser(m_parser, XML_TRUE))
        {
            Abort("EndElementHandler", "Should never fail.");
        }
    }
}

void ParserContext::CharacterDataHandler(const char* in_chars, int in_length)
{
    if (nullptr == in_chars)
    {
        Abort("CharacterDataHandler", "in_chars");
    }
    if (m_isStopped || (0 < m_skipDepth))
    {
        return;
    }
    switch (m_state)
    {
        case NO_TAG:
        case MESSAGES_TAG:
        case PACKAGE_TAG:
            break;
        case ERROR_TAG:
            // Expat may deliver one run of text in several pieces, so the bytes are gathered here
            // and converted once in FinishError.
            m_errorText.append(in_chars, static_cast<std::size_t>(in_length));
            break;
        case STOPPED:
            Abort("CharacterDataHandler", "Shouldn't be stopped at this point.");
        default:
            Abort("CharacterDataHandler", "Invalid enum value.");
    }
}

// The values read here apply to the Errors that follow, until the next Package replaces them.
void ParserContext::ProcessPackage(const char** in_attributes)
{
    if (PACKAGE_TAG != m_state)
    {
        Abort("ProcessPackage", "PACKAGE_TAG == m_state");
    }
    const ExpatMap attributes(in_attributes);
    const char* defaultComponent = attributes.Find("DefaultComponent");
    if (nullptr == defaultComponent)
    {
        OnMissingAttribute("ProcessPackage", "Package", "DefaultComponent");
        return;
    }
    m_packageDefaultComponent = FromUtf8(defaultComponent, std::strlen(defaultComponent));
    const char* id = attributes.Find("ID");
    if (nullptr == id)
    {
        OnMissingAttribute("ProcessPackage", "Package", "ID");
        return;
    }
    m_packageComponentId = Support::NumberConverter::ConvertStringToInt32(id, true);
}

void ParserContext::ProcessError(const char** in_attributes)
{
    if (ERROR_TAG != m_state)
    {
        Abort("ProcessError", "ERROR_TAG == m_state");
    }
    // Text is appended piece by piece, so what the previous Error left has to go first.
    m_errorText.clear();
    const ExpatMap attributes(in_attributes);
    const char* key = attributes.Find("Key");
    if (nullptr == key)
    {
        OnMissingAttribute("ProcessError", "Error", "Key");
        return;
    }
    m_errorKey = FromUtf8(key, std::strlen(key));
    const char* nativeCode = attributes.Find("NativeErrorCode");
    if (nullptr == nativeCode)
    {
        OnMissingAttribute("ProcessError", "Error", "NativeErrorCode");
        return;
    }
    m_errorNativeCode = Support::NumberConverter::ConvertStringToInt32(nativeCode, true);
    const char* component = attributes.Find("Component");
    // A missing attribute must reset the field to null, or the component of an earlier Error would
    // carry over and hide the Package's default.
    m_errorComponent = (nullptr == component) ? orlek_wstring() : FromUtf8(component, std::strlen(component));
    const char* params = attributes.Find("Params");
    m_errorParamCount =
        (nullptr == params) ? 0 : Support::NumberConverter::ConvertStringToUInt16(params, true);
}

// Does not throw, so the callers have to return by themselves after it; the stopped parser then
// makes ParseXMLFile fail.
void ParserContext::OnMissingAttribute(const char* in_functionName, const char* in_elementName,
                                       const char* in_attributeName)
{
    LogToDriverLog(Support::LOG_ERROR, 1, CLASS_NAME, in_functionName,
                   "'%s' element with no '%s' attribute found in file '%s' line %d", in_elementName,
                   in_attributeName, m_fileName.c_str(), static_cast<int>(GetCurrentLine()));
    StopParser();
}

}  // namespace DSI
}  // namespace Orlek
