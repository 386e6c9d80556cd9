// Stands in for a statement's warning listener during a batch: errors are kept per text, warnings pass on.
#pragma once

#include "Support/CriticalSection.h"
#include "Support/ErrorException.h"
#include "Support/IWarningListener.h"

#include <vector>

namespace Orlek
{
namespace DSI
{
class IStatement;

// The data source may post from another thread while a text runs, so the captured
// errors and the wrapped listener are guarded by the interceptor's lock.
class InterceptingWarningListener : public Support::IWarningListener
{
public:
    // Not owned; the statement owns the interceptor.
    explicit InterceptingWarningListener(IStatement* in_statement);

    // Registers itself on the statement in place of its current listener, which must exist.
    void Attach();

    // Flushes and gives the statement its listener back.
    void Detach();

    // Posts the captured errors to the wrapped listener, the last first.
    void Flush();

    // Appends an error that ended a text.
    void AddError(const Support::ErrorException& in_error);

    bool HasErrors();

    // Moves the captured errors out.
    std::vector<Support::ErrorException> TakeErrors();

    std::string GetLocale() override;
    void PostError(Support::DiagState in_diagState, std::int32_t in_componentId,
                   const Support::orlek_wstring& in_messageKey,
                   const std::vector<Support::orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                   std::int32_t in_columnNumber) override;
    void PostError(Support::DiagState in_diagState, std::int32_t in_componentId,
                   const Support::orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                   std::int32_t in_columnNumber) override;
    void PostError(const Support::SQLState& in_sqlState, std::int32_t in_componentId,
                   const Support::orlek_wstring& in_messageKey,
                   const std::vector<Support::orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                   std::int32_t in_columnNumber) override;
    void PostError(const Support::SQLState& in_sqlState, std::int32_t in_componentId,
                   const Support::orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                   std::int32_t in_columnNumber) override;
    void PostError(Support::ErrorException& in_exception) override;
    void PostPreformattedError(Support::DiagState in_diagState, std::int32_t in_nativeErrorCode,
                               const Support::orlek_wstring& in_text, std::int64_t in_rowNumber,
                               std::int32_t in_columnNumber) override;
    void PostPreformattedError(const Support::SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                               const Support::orlek_wstring& in_text, std::int64_t in_rowNumber,
                               std::int32_t in_columnNumber) override;
    void PostPreformattedWarning(Support::DiagState in_diagState, std::int32_t in_nativeErrorCode,
                                 const Support::orlek_wstring& in_text, std::int64_t in_rowNumber,
                                 std::int32_t in_columnNumber) override;
    void PostPreformattedWarning(const Support::SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                                 const Support::orlek_wstring& in_text, std::int64_t in_rowNumber,
                                 std::int32_t in_columnNumber) override;
    void PostWarning(Support::DiagState in_diagState, std::int32_t in_componentId,
                     const Support::orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                     std::int32_t in_columnNumber) override;
    void PostWarning(const Support::SQLState& in_sqlState, std::int32_t in_componentId,
                     const Support::orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                     std::int32_t in_columnNumber) override;
    void PostWarning(Support::DiagState in_diagState, std::int32_t in_componentId,
                     const Support::orlek_wstring& in_messageKey,
                     const std::vector<Support::orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                     std::int32_t in_columnNumber) override;
    void PostWarning(const Support::SQLState& in_sqlState, std::int32_t in_componentId,
                     const Support::orlek_wstring& in_messageKey,
                     const std::vector<Support::orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                     std::int32_t in_columnNumber) override;
    void PostWarning(Support::ErrorException& in_exception, Support::DiagState in_diagState) override;
    void PostWarning(Support::ErrorException& in_exception, const Support::SQLState& in_sqlState) override;

    // The wrapped listener's locale may not change during a batch.
    void SetLocale(const std::string& in_locale) override;

private:
    InterceptingWarningListener(const InterceptingWarningListener&) = delete;
    InterceptingWarningListener& operator=(const InterceptingWarningListener&) = delete;

    // Keeps the error while attached, else hands it to the statement's listener.
    void Capture(const Support::ErrorException& in_error);

    // Where warnings go: the wrapped listener, or the statement's own while detached.
    Support::IWarningListener* WarningTarget();

    void FlushLocked();

    IStatement* m_statement;
    Support::IWarningListener* m_wrapped;
    std::vector<Support::ErrorException> m_errors;
    Support::CriticalSection m_lock{Support::LockRank::WARNING_LISTENER};
};

}  // namespace DSI
}  // namespace Orlek
