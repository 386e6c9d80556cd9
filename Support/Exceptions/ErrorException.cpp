/*
 * Carries an error either as finished text or as a message key that is resolved later, with
 * m_isPreformatted telling which of the two m_messageKeyOrText holds. GetMessageText and
 * GetNativeErrorCode call LoadMessage on demand, which swaps the key for the text of a message
 * source and sets the flag. ToString needs no source and describes an unresolved error by its
 * fields. The static functions work on the exception currently being handled, rethrowing it to
 * find its type, so they belong inside a catch block.
 */
#include "Support/ErrorException.h"

#include "Support/ILogger.h"
#include "Support/IMessageSource.h"
#include "Support/Trace.h"
#include "Support/TraceError.h"

#include <exception>
#include <string>

namespace Orlek
{
namespace Support
{
const char* const ErrorException::NULL_MESSAGE_SOURCE_TEXT =
    "Cannot create a message with a NULL message source";

namespace
{
const char TRACE_SOURCE[] = "Exceptions/ErrorException";

void TraceConstruction()
{
    if (0 != orlek_trace_mode)
    {
        orlek_trace(2, "ErrorException", TRACE_SOURCE, __LINE__, "ErrorException::ctor");
    }
}

orlek_wstring Utf8(const char* in_text)
{
    return orlek_wstring(in_text, ORLEK_NTS, ENC_UTF8);
}

orlek_wstring Utf8(const std::string& in_text)
{
    return orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), ENC_UTF8);
}

// A backslash before every double quotation mark, the whole in quotes.
orlek_wstring Quote(const orlek_wstring& in_value)
{
    orlek_wstring quoted(Utf8("\""));
    // A null value is shown as an empty pair of quotes.
    orlek_wstring escaped(in_value.IsNull() ? Utf8("") : in_value);
    escaped.Replace(Utf8("\""), Utf8("\\\""));
    quoted += escaped;
    quoted += Utf8("\"");
    return quoted;
}
}  // namespace

// The unnamed bool carries no information and only selects this overload. The text is final, so
// the getters never consult a message source and the native code given here stands.
ErrorException::ErrorException(bool, DiagState in_diagState, std::int32_t in_nativeErrorCode,
                               const orlek_wstring& in_text, std::int64_t in_rowNumber,
                               std::int32_t in_columnNumber)
    : m_diagState(in_diagState),
      m_componentId(0),
      m_nativeErrorCode(in_nativeErrorCode),
      m_messageKeyOrText(in_text),
      m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber),
      m_hasMessageParams(false),
      m_isPreformatted(true)
{
    TraceConstruction();
}

// The native code stays 0 until LoadMessage obtains it together with the text.
ErrorException::ErrorException(DiagState in_diagState, std::int32_t in_componentId,
                               const orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                               std::int32_t in_columnNumber)
    : m_diagState(in_diagState),
      m_componentId(in_componentId),
      m_nativeErrorCode(0),
      m_messageKeyOrText(in_messageKey),
      m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber),
      m_hasMessageParams(false),
      m_isPreformatted(false)
{
    TraceConstruction();
}

// The parameter flag is set even for an empty list, so LoadMessage still uses the overload with
// parameters.
ErrorException::ErrorException(DiagState in_diagState, std::int32_t in_componentId,
                               const orlek_wstring& in_messageKey,
                               const std::vector<orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                               std::int32_t in_columnNumber)
    : m_diagState(in_diagState),
      m_componentId(in_componentId),
      m_nativeErrorCode(0),
      m_messageKeyOrText(in_messageKey),
      m_messageParams(in_messageParams),
      m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber),
      m_hasMessageParams(true),
      m_isPreformatted(false)
{
    TraceConstruction();
}

// With a custom state, m_diagState merely gets the general value; ToString shows the custom state
// instead when that is set.
ErrorException::ErrorException(bool, const SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                               const orlek_wstring& in_text, std::int64_t in_rowNumber,
                               std::int32_t in_columnNumber)
    : m_diagState(DIAG_GENERAL_ERROR),
      m_customState(in_sqlState),
      m_componentId(0),
      m_nativeErrorCode(in_nativeErrorCode),
      m_messageKeyOrText(in_text),
      m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber),
      m_hasMessageParams(false),
      m_isPreformatted(true)
{
    TraceConstruction();
}

ErrorException::ErrorException(const SQLState& in_sqlState, std::int32_t in_componentId,
                               const orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                               std::int32_t in_columnNumber)
    : m_diagState(DIAG_GENERAL_ERROR),
      m_customState(in_sqlState),
      m_componentId(in_componentId),
      m_nativeErrorCode(0),
      m_messageKeyOrText(in_messageKey),
      m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber),
      m_hasMessageParams(false),
      m_isPreformatted(false)
{
    TraceConstruction();
}

ErrorException::ErrorException(const SQLState& in_sqlState, std::int32_t in_componentId,
                               const orlek_wstring& in_messageKey,
                               const std::vector<orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                               std::int32_t in_columnNumber)
    : m_diagState(DIAG_GENERAL_ERROR),
      m_customState(in_sqlState),
      m_componentId(in_componentId),
      m_nativeErrorCode(0),
      m_messageKeyOrText(in_messageKey),
      m_messageParams(in_messageParams),
      m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber),
      m_hasMessageParams(true),
      m_isPreformatted(false)
{
}

ErrorException::~ErrorException()
{
    if (0 != orlek_trace_mode)
    {
        orlek_trace(2, "~ErrorException", TRACE_SOURCE, __LINE__, "ErrorException::dtor");
    }
}

// The returned reference is the caller's own string, not the member, so it stays valid after the
// exception is gone.
const orlek_wstring& ErrorException::GetMessageKeyOrText(orlek_wstring& out_keyOrText) const
{
    out_keyOrText = m_messageKeyOrText;
    return out_keyOrText;
}

// -1 stands for an unknown row. Without in_force only an unknown row is filled in, so outer code
// can add a position without overwriting a more exact one set earlier.
void ErrorException::SetRowNumber(std::int64_t in_rowNumber, bool in_force)
{
    if (-1 == m_rowNumber || in_force)
    {
        m_rowNumber = in_rowNumber;
    }
}

// Follows the same rule as SetRowNumber, with -1 as the unknown column.
void ErrorException::SetColumnNumber(std::int32_t in_columnNumber, bool in_force)
{
    if (-1 == m_columnNumber || in_force)
    {
        m_columnNumber = in_columnNumber;
    }
}

// Works once per exception: after a successful load the key is gone, and later calls through the
// getters keep this text whatever locale they ask for.
void ErrorException::LoadMessage(IMessageSource* in_messageSource, const std::string& in_locale)
{
    if (nullptr == in_messageSource)
    {
        // The key stays, so that a later load with a real source finds its text.
        m_nativeErrorCode = -1;
        return;
    }
    // Loading into a local keeps the key intact if the source throws, so the load can be tried
    // again.
    orlek_wstring text;
    if (m_hasMessageParams)
    {
        in_messageSource->LoadMessage(in_locale, m_messageKeyOrText, m_componentId, m_messageParams, text,
                                      m_nativeErrorCode);
    }
    else
    {
        in_messageSource->LoadMessage(in_locale, m_messageKeyOrText, m_componentId, text, m_nativeErrorCode);
    }
    m_messageKeyOrText = text;
    // Must change together with the text; otherwise the next getter would look up the finished
    // text as if it were a key.
    m_isPreformatted = true;
}

orlek_wstring ErrorException::GetMessageText(IMessageSource* in_messageSource, const std::string& in_locale)
{
    if (!m_isPreformatted)
    {
        LoadMessage(in_messageSource, in_locale);
        if (nullptr == in_messageSource)
        {
            // This text is returned but not stored, and the exception stays unresolved.
            return Utf8(NULL_MESSAGE_SOURCE_TEXT);
        }
    }
    return m_messageKeyOrText;
}

orlek_wstring ErrorException::GetMessageText(const SharedPtr<IMessageSource>& in_messageSource,
                                             const std::string& in_locale)
{
    return GetMessageText(in_messageSource.Get(), in_locale);
}

// The code arrives as a by-product of loading the message, so asking for it may also replace the
// key with text. With a null source the result is -1 until a real one is passed.
std::int32_t ErrorException::GetNativeErrorCode(IMessageSource* in_messageSource,
                                                const std::string& in_locale)
{
    if (!m_isPreformatted)
    {
        LoadMessage(in_messageSource, in_locale);
    }
    return m_nativeErrorCode;
}

// Changes nothing in the exception, so the key can still be resolved afterwards. A row or column
// of -1 is printed as UNKNOWN.
orlek_wstring ErrorException::ToString() const
{
    if (m_isPreformatted)
    {
        return m_messageKeyOrText;
    }
    orlek_wstring text(Utf8("Unformatted ErrorException: {MessageKey="));
    text += Quote(m_messageKeyOrText);
    text += Utf8(" ComponentID=" + std::to_string(m_componentId));
    text += Utf8("' RowNumber=" + (-1 == m_rowNumber ? std::string("UNKNOWN") : std::to_string(m_rowNumber)));
    text += Utf8(" ColumnNumber=" +
                 (-1 == m_columnNumber ? std::string("UNKNOWN") : std::to_string(m_columnNumber)));
    // The two states exclude each other in the output, because m_diagState is only a general value
    // when a custom state was given.
    if (m_customState.IsSet())
    {
        text += Utf8(" CustomState=");
        text += Quote(Utf8(m_customState.c_str()));
    }
    else
    {
        text += Utf8(" DiagState=" + std::to_string(static_cast<int>(m_diagState)));
    }
    AppendMessageParameters(text);
    text += Utf8("}");
    return text;
}

void ErrorException::AppendMessageParameters(orlek_wstring& io_text) const
{
    // An exception built without parameters prints no list, while one built with an empty list
    // prints empty brackets.
    if (!m_hasMessageParams)
    {
        return;
    }
    io_text += Utf8(" MessageParameters=[");
    for (size_t i = 0; i < m_messageParams.size(); ++i)
    {
        if (0 != i)
        {
            io_text += Utf8(", ");
        }
        io_text += Quote(m_messageParams[i]);
    }
    io_text += Utf8("]");
}

orlek_wstring ErrorException::GetCurrentExceptionMessage(IMessageSource* in_messageSource,
                                                         const std::string& in_locale)
{
    // A handler's own exception is not caught by the handlers beside it, so this outer try is
    // needed to keep failures while building the text from escaping.
    try
    {
        try
        {
            // Rethrows the active exception to sort it by type. Without an active exception this
            // ends the program through std::terminate.
            throw;
        }
        catch (ErrorException& e)
        {
            // Without a source, ToString gives the key and the other fields, whereas
            // GetMessageText would return just the fixed null-source text and set the native code
            // to -1. With a source, the text is loaded into the live exception object, hence the
            // non-const reference.
            if (nullptr == in_messageSource)
            {
                return e.ToString();
            }
            return e.GetMessageText(in_messageSource, in_locale);
        }
        catch (const std::exception& e)
        {
            return orlek_wstring(e.what());
        }
        catch (const std::string& e)
        {
            return orlek_wstring(e);
        }
        catch (const std::wstring& e)
        {
            return orlek_wstring(e);
        }
        catch (const orlek_wstring& e)
        {
            return e;
        }
        catch (const char* e)
        {
            return orlek_wstring(e);
        }
        catch (const wchar_t* e)
        {
            return orlek_wstring(e);
        }
        catch (...)
        {
            return Utf8("Unknown exception.");
        }
    }
    catch (...)
    {
        // Building the text failed (for example, no memory or a broken source).
        return Utf8("Unknown exception.");
    }
}

orlek_wstring ErrorException::GetCurrentExceptionMessage()
{
    return GetCurrentExceptionMessage(nullptr, "");
}

// Returns an independent copy that can outlive the handler. An object of a derived class is cut
// down to its ErrorException part.
ErrorException ErrorException::GetCurrentExceptionAsErrorException(std::int32_t in_componentId)
{
    try
    {
        throw;
    }
    catch (const ErrorException& e)
    {
        return ErrorException(e);
    }
    catch (...)
    {
        // Still inside the handler, so GetCurrentExceptionMessage can rethrow the same exception.
        // Its description takes the place of the message key, and the position is unknown.
        return ErrorException(DIAG_GENERAL_ERROR, in_componentId, GetCurrentExceptionMessage(), -1, -1);
    }
}

// Returns quietly for a null logger. The exception being handled stays active, so the caller can
// still rethrow it afterwards.
void ErrorException::LogCurrentException(ILogger* in_logger, const char* in_namespace,
                                         const char* in_className, const char* in_functionName)
{
    if (nullptr == in_logger)
    {
        return;
    }
    try
    {
        // Checked before the rethrow, so no text is built when errors are not logged.
        if (in_logger->GetLogLevel() < LOG_ERROR)
        {
            return;
        }
        try
        {
            throw;
        }
        catch (const ErrorException& e)
        {
            if (0 != orlek_trace_mode)
            {
                Impl::TraceError("LogCurrentException", __FILE__, __LINE__, e);
            }
            // The logger gets the exception itself, with its key and fields, while other types are
            // reduced to text below.
            in_logger->LogError(in_namespace, in_className, in_functionName, e);
        }
        catch (...)
        {
            const std::string text = GetCurrentExceptionMessage().GetAsAnsiString(ENC_UTF8);
            if (0 != orlek_trace_mode)
            {
                Impl::TraceError("LogCurrentException", __FILE__, __LINE__, "%s", text.c_str());
            }
            // The text goes in as an argument of "%s", so a percent sign in it, as in "50%d", is
            // not read as a format.
            in_logger->LogError(in_namespace, in_className, in_functionName, "%s", text.c_str());
        }
    }
    catch (...)
    {
        // Logging must not replace the exception being handled.
    }
}

}  // namespace Support
}  // namespace Orlek
