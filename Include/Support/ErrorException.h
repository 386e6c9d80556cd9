#pragma once

#include "Support/ComponentId.h"
#include "Support/DiagState.h"
#include "Support/SQLState.h"
#include "Support/SharedPtr.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
class ILogger;
class IMessageSource;

// The root of every exception of the system. It carries a message key and
// parameters; the text is looked up late, once, through an IMessageSource.
class ErrorException
{
public:
    // A ready text with its native error code (the bool only selects this form).
    ErrorException(bool in_isPreformatted, DiagState in_diagState, std::int32_t in_nativeErrorCode,
                   const orlek_wstring& in_text, std::int64_t in_rowNumber = -1,
                   std::int32_t in_columnNumber = -1);

    ErrorException(DiagState in_diagState, std::int32_t in_componentId, const orlek_wstring& in_messageKey,
                   std::int64_t in_rowNumber = -1, std::int32_t in_columnNumber = -1);

    ErrorException(DiagState in_diagState, std::int32_t in_componentId, const orlek_wstring& in_messageKey,
                   const std::vector<orlek_wstring>& in_messageParams, std::int64_t in_rowNumber = -1,
                   std::int32_t in_columnNumber = -1);

    ErrorException(bool in_isPreformatted, const SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                   const orlek_wstring& in_text, std::int64_t in_rowNumber = -1,
                   std::int32_t in_columnNumber = -1);

    ErrorException(const SQLState& in_sqlState, std::int32_t in_componentId,
                   const orlek_wstring& in_messageKey, std::int64_t in_rowNumber = -1,
                   std::int32_t in_columnNumber = -1);

    ErrorException(const SQLState& in_sqlState, std::int32_t in_componentId,
                   const orlek_wstring& in_messageKey, const std::vector<orlek_wstring>& in_messageParams,
                   std::int64_t in_rowNumber = -1, std::int32_t in_columnNumber = -1);

    ErrorException(const ErrorException& in_other) = default;
    ErrorException& operator=(const ErrorException& in_other) = default;

    virtual ~ErrorException();

    DiagState GetStateKey() const { return m_diagState; }
    const SQLState& GetCustomState() const { return m_customState; }
    bool HasCustomState() const { return m_customState.IsSet(); }
    std::int32_t GetComponentId() const { return m_componentId; }

    const orlek_wstring& GetMessageKeyOrText() const { return m_messageKeyOrText; }
    const orlek_wstring& GetMessageKeyOrText(orlek_wstring& out_keyOrText) const;

    bool HasMessageParams() const { return m_hasMessageParams; }
    const std::vector<orlek_wstring>& GetMessageParams() const { return m_messageParams; }
    bool HasPreformattedMessage() const { return m_isPreformatted; }

    std::int64_t GetRowNumber() const { return m_rowNumber; }
    std::int32_t GetColumnNumber() const { return m_columnNumber; }
    void SetRowNumber(std::int64_t in_rowNumber, bool in_force = false);
    void SetColumnNumber(std::int32_t in_columnNumber, bool in_force = false);

    // Looks the text up once; afterwards the exception holds only its text.
    // Without a source nothing is loaded and the key is kept.
    void LoadMessage(IMessageSource* in_messageSource, const std::string& in_locale);

    orlek_wstring GetMessageText(IMessageSource* in_messageSource, const std::string& in_locale);
    orlek_wstring GetMessageText(const SharedPtr<IMessageSource>& in_messageSource,
                                 const std::string& in_locale);

    std::int32_t GetNativeErrorCode(IMessageSource* in_messageSource, const std::string& in_locale);

    // Debug text: the loaded text, or the fields of an unloaded exception.
    orlek_wstring ToString() const;
    void AppendMessageParameters(orlek_wstring& io_text) const;

    // These are called inside a handler; they never throw of their own.
    static orlek_wstring GetCurrentExceptionMessage(IMessageSource* in_messageSource,
                                                    const std::string& in_locale);
    static orlek_wstring GetCurrentExceptionMessage();
    static ErrorException GetCurrentExceptionAsErrorException(std::int32_t in_componentId);
    static void LogCurrentException(ILogger* in_logger, const char* in_namespace, const char* in_className,
                                    const char* in_functionName);

    // Text shown in place of a message when no message source is given.
    static const char* const NULL_MESSAGE_SOURCE_TEXT;

private:
    DiagState m_diagState;
    SQLState m_customState;
    std::int32_t m_componentId;
    std::int32_t m_nativeErrorCode;
    orlek_wstring m_messageKeyOrText;
    std::vector<orlek_wstring> m_messageParams;
    std::int64_t m_rowNumber;
    std::int32_t m_columnNumber;
    bool m_hasMessageParams;
    bool m_isPreformatted;
};

}  // namespace Support
}  // namespace Orlek
