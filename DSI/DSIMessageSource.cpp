/*
 * Answers requests for message texts by asking an owned message manager, then fills the parameters
 * into the text that comes back. A lookup with parameters runs through LoadMessage,
 * GetErrorMessage and GetParameterizedMessage, which finds the placeholders one at a time with
 * GetParameterIndex. A native error code of -1 marks a failure text and skips the substitution.
 * The object also listens to the message path setting, and a change makes the manager drop what it
 * has read.
 */
#include "DSI/DSIMessageSource.h"

#include "DSI/DSIDriverLog.h"
#include "DSI/DSIMessageManager.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <exception>

namespace Orlek
{
namespace DSI
{

using Support::orlek_wstring;

namespace
{

const char* const SETTING_ERRORMESSAGESPATH = "ERRORMESSAGESPATH";
const char* const s_defaultLocale = "en-US";
const char* const LOG_NAMESPACE = "Orlek::DSI";
const char* const CLASS_NAME = "DSIMessageSource";

std::string Utf8(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(Support::ENC_UTF8);
}

// Text in the application's narrow encoding for log lines.
std::string AppNarrow(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(orlek_wstring::s_appCharEncoding);
}

// Logs a lookup failure that escaped the manager; the exception passes on.
void LogLoadFailure(const std::string& in_locale, const orlek_wstring& in_messageKey,
                    std::int32_t in_componentId, const std::vector<orlek_wstring>* in_messageParams)
{
    // This runs inside a caller's catch block. An exception leaving it would replace the one being
    // reported, and the caller's rethrow would not be reached.
    try
    {
        Support::ILogger* log = GetCurrentDriverLog();
        if (nullptr == log)
        {
            return;
        }
        Support::ErrorException::LogCurrentException(log, LOG_NAMESPACE, CLASS_NAME, "LoadMessage");
        ORLEK_TRACE(1, "%s", "LoadMessage failed.");
        if (nullptr == in_messageParams)
        {
            log->LogError(LOG_NAMESPACE, CLASS_NAME, "LoadMessage",
                          "Error occurred while attempting to load message with key '%s' for locale '%s' in "
                          "component %d.",
                          AppNarrow(in_messageKey).c_str(), in_locale.c_str(), in_componentId);
        }
        else
        {
            log->LogError(
                LOG_NAMESPACE, CLASS_NAME, "LoadMessage",
                "Error occurred while attempting to load message with key '%s' and arguments [%s] for "
                "locale '%s' in component %d.",
                AppNarrow(in_messageKey).c_str(),
                DSIMessageSource::MessageParamsToString(*in_messageParams).c_str(), in_locale.c_str(),
                in_componentId);
        }
    }
    catch (...)
    {
        ORLEK_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
    }
}

}  // namespace

DSIMessageSource::DSIMessageSource(bool in_useVendorPrefix)
    : m_messageManager(new DSIMessageManager(in_useVendorPrefix)), m_isListening(false)
{
    m_messageManager->SetVendorName(orlek_wstring(L"Orlek"));
    // Load the settings now: a first load during a lookup would otherwise
    // invalidate the readers while one of them is in use.
    Support::OrlekSettingReader::ReadSetting(SETTING_ERRORMESSAGESPATH);
    // Registration comes after the manager exists, since a notification calls straight into it.
    // The flag is set once registration has returned, so StopListening undoes nothing that did not
    // happen.
    Support::OrlekSettingReader::RegisterListener(this, SETTING_ERRORMESSAGESPATH);
    m_isListening = true;
}

// Listening ends first: a setting change arriving after the delete would call InvalidateCache on a
// freed manager.
DSIMessageSource::~DSIMessageSource()
{
    StopListening();
    delete m_messageManager;
}

void DSIMessageSource::StopListening()
{
    if (!m_isListening)
    {
        return;
    }
    // Cleared before the attempt, so a second call returns at once and a failed unregistration is
    // not tried again. The exception is swallowed because the destructor calls this method, and an
    // exception leaving a destructor ends the process.
    m_isListening = false;
    try
    {
        Support::OrlekSettingReader::UnregisterListener(this, SETTING_ERRORMESSAGESPATH);
    }
    catch (...)
    {
        ORLEK_TRACE(1, "%s", "Unregistering the message path listener failed.");
    }
}

std::int32_t DSIMessageSource::GetNativeErrorCode(const orlek_wstring& in_messageKey,
                                                  std::int32_t in_componentId)
{
    orlek_wstring message;
    std::int32_t nativeErrorCode = -1;
    m_messageManager->GetErrorMessage(s_defaultLocale, in_messageKey, in_componentId, message,
                                      nativeErrorCode, nullptr);
    return nativeErrorCode;
}

void DSIMessageSource::LoadMessage(const std::string& in_locale, const orlek_wstring& in_messageKey,
                                   std::int32_t in_componentId, orlek_wstring& out_message)
{
    // The code is dropped here, so callers of this form cannot tell a failure text from a real
    // message by its code.
    std::int32_t nativeErrorCode = 0;
    LoadMessage(in_locale, in_messageKey, in_componentId, out_message, nativeErrorCode);
}

void DSIMessageSource::LoadMessage(const std::string& in_locale, const orlek_wstring& in_messageKey,
                                   std::int32_t in_componentId, orlek_wstring& out_message,
                                   std::int32_t& out_nativeErrorCode)
{
    // A failed lookup comes back as a text with code -1, not as an exception. Whatever lands in
    // the handler is something else, which is logged and passed on unchanged.
    try
    {
        m_messageManager->GetErrorMessage(in_locale, in_messageKey, in_componentId, out_message,
                                          out_nativeErrorCode, nullptr);
    }
    catch (...)
    {
        LogLoadFailure(in_locale, in_messageKey, in_componentId, nullptr);
        throw;
    }
}

void DSIMessageSource::LoadMessage(const std::string& in_locale, const orlek_wstring& in_messageKey,
                                   std::int32_t in_componentId,
                                   const std::vector<orlek_wstring>& in_messageParams,
                                   orlek_wstring& out_message)
{
    std::int32_t nativeErrorCode = 0;
    LoadMessage(in_locale, in_messageKey, in_componentId, in_messageParams, out_message, nativeErrorCode);
}

void DSIMessageSource::LoadMessage(const std::string& in_locale, const orlek_wstring& in_messageKey,
                                   std::int32_t in_componentId,
                                   const std::vector<orlek_wstring>& in_messageParams,
                                   orlek_wstring& out_message, std::int32_t& out_nativeErrorCode)
{
    try
    {
        m_messageManager->GetErrorMessage(in_locale, in_messageKey, in_componentId, out_message,
                                          out_nativeErrorCode, &in_messageParams);
    }
    catch (...)
    {
        LogLoadFailure(in_locale, in_messageKey, in_componentId, &in_messageParams);
        throw;
    }
    // A failure text is returned as it stands. Running it through the substitution could take a
    // percent sign inside it for a placeholder and alter the text.
    if (-1 != out_nativeErrorCode)
    {
        out_message = GetParameterizedMessage(out_message, in_messageParams);
    }
}

// Another setting name, or a notification without a change of value, aborts the process. A real
// change drops the readers and cached messages, so texts read under the old path are not served
// again.
void DSIMessageSource::OnSettingChanged(const std::string& in_setting, const std::string& in_oldValue,
                                        const std::string& in_newValue)
{
    if (SETTING_ERRORMESSAGESPATH != in_setting)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                      "SETTING_ERRORMESSAGESPATH == in_setting");
    }
    if (in_oldValue == in_newValue)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "in_oldValue != in_newValue");
    }
    m_messageManager->InvalidateCache();
}

void DSIMessageSource::SetVendorName(const orlek_wstring& in_vendorName)
{
    m_messageManager->SetVendorName(in_vendorName);
}

void DSIMessageSource::RegisterMessages(const std::string& in_fileName, std::int32_t in_componentId)
{
    // The manager takes a list of ids, so the single id is wrapped in a list of one.
    m_messageManager->RegisterMessages(orlek_wstring(in_fileName),
                                       std::vector<std::int32_t>(1, in_componentId));
}

// Finds the next pair of percent signs and converts the text between them. In "Bad %1% in %2%" a
// search from 0 gives start 4, end 6 and index 0; from 7 it gives start 11, end 13 and index 1.
// Callers must test out_end before the index, because -1 is returned both for a missing
// placeholder and for a pair without a usable number. Positions have to fit in 32 bits for the
// string calls.
std::int64_t DSIMessageSource::GetParameterIndex(const orlek_wstring& in_message, std::int64_t in_start,
                                                 std::int64_t& out_start, std::int64_t& out_end) const
{
    const orlek_wstring percent(L"%");
    out_start = in_message.Find(percent, static_cast<std::int32_t>(in_start));
    if (out_start < 0)
    {
        out_start = -1;
        out_end = -1;
        return -1;
    }
    out_end = in_message.Find(percent, static_cast<std::int32_t>(out_start + 1));
    if (out_end < 0)
    {
        out_end = -1;
    }
    const orlek_wstring between = (out_end < 0)
                                      ? orlek_wstring(L"")
                                      : in_message.Substr(static_cast<std::int32_t>(out_start + 1),
                                                          static_cast<std::int32_t>(out_end - out_start - 1));
    try
    {
        // Placeholders count from 1 and the vector from 0, so "%1%" gives 0. "%0%" gives -1, the
        // same answer as text that does not convert.
        return Support::NumberConverter::ConvertWStringToIntNative(between, true) - 1;
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(GetCurrentDriverLog(), LOG_NAMESPACE, CLASS_NAME,
                                                     "GetParameterIndex");
        ORLEK_TRACE(2, "No parameter number between the '%%' at %lld and %lld.",
                    static_cast<long long>(out_start), static_cast<long long>(out_end));
        return -1;
    }
}

// The parameters a and b'c give 'a', 'b''c', so the end of each one stays recognizable even when
// it contains quotes or commas. A null parameter is shown as an empty one, and an empty list gives
// an empty string.
std::string DSIMessageSource::MessageParamsToString(const std::vector<orlek_wstring>& in_params)
{
    std::string text;
    for (std::size_t i = 0; i < in_params.size(); ++i)
    {
        if (0 != i)
        {
            text += ", ";
        }
        orlek_wstring quoted(in_params[i].IsNull() ? orlek_wstring(L"") : in_params[i]);
        quoted.Replace(orlek_wstring(L"'"), orlek_wstring(L"''"));
        text += "'" + Utf8(quoted) + "'";
    }
    return text;
}

// Copies the text between placeholders and inserts parameters, with position marking the first
// character not yet copied. The input is scanned, not the growing result, so percent signs inside
// a parameter are not expanded. An exception in the scan discards the partial result, and the
// original message is returned with its placeholders.
orlek_wstring DSIMessageSource::GetParameterizedMessage(const orlek_wstring& in_message,
                                                        const std::vector<orlek_wstring>& in_params) const
{
    Support::ILogger* log = GetCurrentDriverLog();
    try
    {
        // Warnings name the message by its start up to the first closing parenthesis: "(42) Bad
        // value" is logged as "(42)". Without one the name is empty.
        const std::int32_t closing = in_message.Find(orlek_wstring(L")"), 0);
        const std::string identification =
            (closing < 0) ? std::string() : AppNarrow(in_message.Substr(0, closing + 1));
        const std::int64_t count = static_cast<std::int64_t>(in_params.size());
        std::vector<bool> used(in_params.size(), false);
        orlek_wstring result(L"");
        std::int64_t position = 0;
        for (;;)
        {
            std::int64_t start = -1;
            std::int64_t end = -1;
            const std::int64_t index = GetParameterIndex(in_message, position, start, end);
            // No complete pair is left, so the rest is copied, including a lone percent sign, and
            // the scan ends.
            if (end < 0)
            {
                result += in_message.Substr(static_cast<std::int32_t>(position));
                break;
            }
            if ((0 <= index) && (index < count))
            {
                // The signs and the number are left out and the parameter takes their place. For
                // "Bad %1% in %2%" the first pass copies 4 characters, appends parameter 0 and
                // goes on at 7.
                result += in_message.Substr(static_cast<std::int32_t>(position),
                                            static_cast<std::int32_t>(start - position));
                result += in_params[index];
                // The same parameter may appear again and is inserted each time; from the second
                // use on it is logged.
                if (used[index] && (nullptr != log))
                {
                    log->LogWarning(
                        LOG_NAMESPACE, CLASS_NAME, "GetParameterizedMessage",
                        "The parameter with index = %i has been used multiple times in error        "
                        "                     message %s\n.",
                        static_cast<int>(index), identification.c_str());
                }
                used[index] = true;
                position = end + 1;
            }
            else if (-1 == index)
            {
                // The closing sign is not copied yet, because it may open the next placeholder. In
                // "50% of %1%" the first pair is at 2 and 7 with " of " between; copying stops
                // before 7 and the next pass finds "%1%" there. Moving on to end + 1 would lose
                // that placeholder.
                result += in_message.Substr(static_cast<std::int32_t>(position),
                                            static_cast<std::int32_t>(end - position));
                position = end;
            }
            else
            {
                // A number without a matching parameter, such as "%3%" with two parameters, stays
                // in the text with both signs. The scan resumes after the closing sign, which
                // belongs to this placeholder.
                result += in_message.Substr(static_cast<std::int32_t>(position),
                                            static_cast<std::int32_t>(end + 1 - position));
                if (nullptr != log)
                {
                    log->LogWarning(LOG_NAMESPACE, CLASS_NAME, "GetParameterizedMessage",
                                    "The parameter with index = %i is out of range in error message %s\n.",
                                    static_cast<int>(index), identification.c_str());
                }
                position = end + 1;
            }
        }
        // A parameter that no placeholder asked for does not show in the text, so it is reported
        // here. The logged index counts from 0: 1 stands for "%2%".
        for (std::size_t i = 0; i < used.size(); ++i)
        {
            if (!used[i] && (nullptr != log))
            {
                log->LogWarning(LOG_NAMESPACE, CLASS_NAME, "GetParameterizedMessage",
                                "The parameter with index = %i has not been used in error message %s\n.",
                                static_cast<int>(i), identification.c_str());
            }
        }
        return result;
    }
    catch (const Support::ErrorException& e)
    {
        if (nullptr != log)
        {
            // Logging can throw as well, for example while the arguments are converted. Its own
            // try makes sure that control still reaches the return of the unchanged message.
            try
            {
                log->LogError(LOG_NAMESPACE, CLASS_NAME, "GetParameterizedMessage",
                              "ErrorException thrown: \"%s\".", AppNarrow(e.GetMessageKeyOrText()).c_str());
                log->LogError(
                    LOG_NAMESPACE, CLASS_NAME, "GetParameterizedMessage",
                    "Previous error occurred while generating the parameterized error message for error "
                    "message \"%s\" with arguments [%s].",
                    AppNarrow(in_message).c_str(), MessageParamsToString(in_params).c_str());
            }
            catch (...)
            {
                ORLEK_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
            }
        }
    }
    catch (const std::exception& e)
    {
        if (nullptr != log)
        {
            try
            {
                log->LogError(LOG_NAMESPACE, CLASS_NAME, "GetParameterizedMessage", "%s", e.what());
                log->LogError(
                    LOG_NAMESPACE, CLASS_NAME, "GetParameterizedMessage",
                    "Previous error occurred while generating the parameterized error message for error "
                    "message \"%s\" with arguments [%s].",
                    AppNarrow(in_message).c_str(), MessageParamsToString(in_params).c_str());
            }
            catch (...)
            {
                ORLEK_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
            }
        }
    }
    catch (...)
    {
        if (nullptr != log)
        {
            try
            {
                Support::ErrorException::LogCurrentException(log, LOG_NAMESPACE, CLASS_NAME,
                                                             "GetParameterizedMessage");
                ORLEK_TRACE(1, "%s", "Unknown error while substituting message parameters.");
                log->LogError(
                    LOG_NAMESPACE, CLASS_NAME, "GetParameterizedMessage",
                    "Unknown error occurred while generating the parameterized error message for error "
                    "message \"%s\" with arguments [%s].",
                    AppNarrow(in_message).c_str(), MessageParamsToString(in_params).c_str());
            }
            catch (...)
            {
                ORLEK_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
            }
        }
    }
    return in_message;
}

}  // namespace DSI
}  // namespace Orlek
