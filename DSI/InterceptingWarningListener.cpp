// Stands in for a statement's warning listener during a batch: errors are kept per text, warnings pass on.
#include "DSI/InterceptingWarningListener.h"

#include "DSI/IStatement.h"
#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace DSI
{

using Support::CriticalSectionLock;
using Support::ErrorException;
using Support::orlek_wstring;

namespace
{

// Warnings are passed on at once, unchanged.
template <typename t_Post>
void PassOn(Support::IWarningListener* in_target, t_Post in_post)
{
    // WarningTarget gives null when there is nobody to tell, and the warning is then dropped. The
    // callback runs before this returns, which is why the lambdas below may capture their
    // arguments by reference.
    if (nullptr != in_target)
    {
        in_post(*in_target);
    }
}

}  // namespace

// Starts detached: a null m_wrapped means that no batch is running, and most methods here branch
// on it.
InterceptingWarningListener::InterceptingWarningListener(IStatement* in_statement)
    : m_statement(in_statement), m_wrapped(nullptr)
{
}

void InterceptingWarningListener::Attach()
{
    // The lock is held over the whole exchange, so an error posted through the interceptor by
    // another thread waits until m_wrapped is set and is then captured.
    CriticalSectionLock lock(m_lock);
    // Attaching twice would fetch the interceptor itself as the current listener, and Flush would
    // then post each error back to its own source.
    if (nullptr != m_wrapped)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "!m_wrapped");
    }
    m_wrapped = m_statement->GetWarningListener();
    // A null listener could not be told apart from the detached state, so a statement without one
    // cannot run a batch.
    if (nullptr == m_wrapped)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "m_wrapped");
    }
    m_statement->RegisterWarningListener(this);
}

void InterceptingWarningListener::Detach()
{
    CriticalSectionLock lock(m_lock);
    if (nullptr == m_wrapped)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "m_wrapped");
    }
    // Must come before m_wrapped is cleared, because FlushLocked posts through it.
    FlushLocked();
    m_statement->RegisterWarningListener(m_wrapped);
    m_wrapped = nullptr;
}

void InterceptingWarningListener::Flush()
{
    // With errors held, this needs an attached interceptor; with none, m_wrapped is not touched.
    CriticalSectionLock lock(m_lock);
    FlushLocked();
}

// The caller must hold m_lock. The wrapped listener's PostError therefore runs under that lock,
// unlike warnings, which are passed on after it is released.
void InterceptingWarningListener::FlushLocked()
{
    while (!m_errors.empty())
    {
        // Errors A, B, C reach the listener as C, B, A. Each is removed only after it was posted,
        // so if PostError throws, that error and the ones before it stay in the list.
        m_wrapped->PostError(m_errors.back());
        m_errors.pop_back();
    }
}

void InterceptingWarningListener::AddError(const ErrorException& in_error)
{
    CriticalSectionLock lock(m_lock);
    // Appends whether attached or not, unlike Capture, which keeps errors only while attached.
    // ExecuteBatch calls it between Attach and Detach.
    m_errors.push_back(in_error);
}

bool InterceptingWarningListener::HasErrors()
{
    // The answer holds only for this moment: another thread may post an error as soon as the lock
    // is released.
    CriticalSectionLock lock(m_lock);
    return !m_errors.empty();
}

std::vector<ErrorException> InterceptingWarningListener::TakeErrors()
{
    CriticalSectionLock lock(m_lock);
    std::vector<ErrorException> errors;
    // Reading and emptying are one step under the lock, so an error posted meanwhile lands either
    // in the returned list or in the fresh one, never in both and never lost.
    errors.swap(m_errors);
    return errors;
}

// Each PostError and PostPreformattedError overload ends here. While attached the error is only
// stored, and the statement's listener hears of it if it is still held at the next Flush or
// Detach.
void InterceptingWarningListener::Capture(const ErrorException& in_error)
{
    Support::IWarningListener* current = nullptr;
    {
        // The inner block limits the lock to choosing the path; the listener below is called
        // without it, so its code cannot block other posting threads on m_lock.
        CriticalSectionLock lock(m_lock);
        if (nullptr != m_wrapped)
        {
            m_errors.push_back(in_error);
            return;
        }
        current = m_statement->GetWarningListener();
    }
    // If the statement still named this object as its listener, posting would come straight back
    // to Capture and recurse without end. In that case, and with no listener at all, the error is
    // dropped.
    if ((nullptr != current) && (this != current))
    {
        // PostError takes a non-const reference and in_error is const, so the listener gets a copy
        // that it may change.
        ErrorException copy(in_error);
        current->PostError(copy);
    }
}

// Chooses the target under the lock but returns a bare pointer, so the warning itself is delivered
// after the lock is released. The target has to outlive that call.
Support::IWarningListener* InterceptingWarningListener::WarningTarget()
{
    CriticalSectionLock lock(m_lock);
    Support::IWarningListener* target =
        (nullptr != m_wrapped) ? m_wrapped : m_statement->GetWarningListener();
    // Null in place of itself keeps a warning from looping back into this object.
    return (this == target) ? nullptr : target;
}

std::string InterceptingWarningListener::GetLocale()
{
    CriticalSectionLock lock(m_lock);
    // While attached, messages follow the wrapped listener's locale; the fixed value serves only
    // while detached.
    return (nullptr != m_wrapped) ? m_wrapped->GetLocale() : std::string("en-US");
}

void InterceptingWarningListener::SetLocale(const std::string& in_locale)
{
    CriticalSectionLock lock(m_lock);
    // While detached the request is ignored, and setting the locale already in use does nothing.
    // Only a real change during a batch goes on to the abort.
    if ((nullptr == m_wrapped) || (m_wrapped->GetLocale() == in_locale))
    {
        return;
    }
    // The comparison is exact, so with "en-US" in use a request for "en-us" also ends the process.
    const std::string reason = "Attempting to change statement WarningListener locale from \"" +
                               m_wrapped->GetLocale() + "\" to \"" + in_locale +
                               "\" during IStatement::ExecuteBatch().";
    ::orlek_abort(__func__, __FILE__, __LINE__, "%s", reason.c_str());
}

void InterceptingWarningListener::PostError(Support::DiagState in_diagState, std::int32_t in_componentId,
                                            const orlek_wstring& in_messageKey,
                                            const std::vector<orlek_wstring>& in_messageParams,
                                            std::int64_t in_rowNumber, std::int32_t in_columnNumber)
{
    // The arguments are packed into an ErrorException because the error has to outlast this call:
    // it is held until the batch takes or flushes it.
    Capture(ErrorException(in_diagState, in_componentId, in_messageKey, in_messageParams, in_rowNumber,
                           in_columnNumber));
}

void InterceptingWarningListener::PostError(Support::DiagState in_diagState, std::int32_t in_componentId,
                                            const orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                                            std::int32_t in_columnNumber)
{
    Capture(ErrorException(in_diagState, in_componentId, in_messageKey, in_rowNumber, in_columnNumber));
}

void InterceptingWarningListener::PostError(const Support::SQLState& in_sqlState, std::int32_t in_componentId,
                                            const orlek_wstring& in_messageKey,
                                            const std::vector<orlek_wstring>& in_messageParams,
                                            std::int64_t in_rowNumber, std::int32_t in_columnNumber)
{
    Capture(ErrorException(in_sqlState, in_componentId, in_messageKey, in_messageParams, in_rowNumber,
                           in_columnNumber));
}

void InterceptingWarningListener::PostError(const Support::SQLState& in_sqlState, std::int32_t in_componentId,
                                            const orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                                            std::int32_t in_columnNumber)
{
    Capture(ErrorException(in_sqlState, in_componentId, in_messageKey, in_rowNumber, in_columnNumber));
}

void InterceptingWarningListener::PostError(ErrorException& in_exception)
{
    // Capture stores a copy, so later changes to in_exception by the caller do not reach the held
    // error.
    Capture(in_exception);
}

void InterceptingWarningListener::PostPreformattedError(Support::DiagState in_diagState,
                                                        std::int32_t in_nativeErrorCode,
                                                        const orlek_wstring& in_text,
                                                        std::int64_t in_rowNumber,
                                                        std::int32_t in_columnNumber)
{
    // The leading true picks the constructor for finished text. Without it the remaining argument
    // types are those of the message-key constructor, and the text would be taken for a key.
    Capture(ErrorException(true, in_diagState, in_nativeErrorCode, in_text, in_rowNumber, in_columnNumber));
}

void InterceptingWarningListener::PostPreformattedError(const Support::SQLState& in_sqlState,
                                                        std::int32_t in_nativeErrorCode,
                                                        const orlek_wstring& in_text,
                                                        std::int64_t in_rowNumber,
                                                        std::int32_t in_columnNumber)
{
    // As with the DiagState overload, true keeps in_text from being read as a message key.
    Capture(ErrorException(true, in_sqlState, in_nativeErrorCode, in_text, in_rowNumber, in_columnNumber));
}

void InterceptingWarningListener::PostPreformattedWarning(Support::DiagState in_diagState,
                                                          std::int32_t in_nativeErrorCode,
                                                          const orlek_wstring& in_text,
                                                          std::int64_t in_rowNumber,
                                                          std::int32_t in_columnNumber)
{
    // Warnings are never stored, so they do not affect HasErrors, and a text that only warns still
    // gets a row count entry.
    PassOn(WarningTarget(),
           [&](Support::IWarningListener& io_target)
           {
               io_target.PostPreformattedWarning(in_diagState, in_nativeErrorCode, in_text, in_rowNumber,
                                                 in_columnNumber);
           });
}

void InterceptingWarningListener::PostPreformattedWarning(const Support::SQLState& in_sqlState,
                                                          std::int32_t in_nativeErrorCode,
                                                          const orlek_wstring& in_text,
                                                          std::int64_t in_rowNumber,
                                                          std::int32_t in_columnNumber)
{
    PassOn(WarningTarget(),
           [&](Support::IWarningListener& io_target)
           {
               io_target.PostPreformattedWarning(in_sqlState, in_nativeErrorCode, in_text, in_rowNumber,
                                                 in_columnNumber);
           });
}

void InterceptingWarningListener::PostWarning(Support::DiagState in_diagState, std::int32_t in_componentId,
                                              const orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                                              std::int32_t in_columnNumber)
{
    // The arguments go on as they came, without building an ErrorException, so the target's
    // matching overload does the work.
    PassOn(WarningTarget(),
           [&](Support::IWarningListener& io_target) {
               io_target.PostWarning(in_diagState, in_componentId, in_messageKey, in_rowNumber,
                                     in_columnNumber);
           });
}

void InterceptingWarningListener::PostWarning(const Support::SQLState& in_sqlState,
                                              std::int32_t in_componentId, const orlek_wstring& in_messageKey,
                                              std::int64_t in_rowNumber, std::int32_t in_columnNumber)
{
    PassOn(WarningTarget(),
           [&](Support::IWarningListener& io_target) {
               io_target.PostWarning(in_sqlState, in_componentId, in_messageKey, in_rowNumber,
                                     in_columnNumber);
           });
}

void InterceptingWarningListener::PostWarning(Support::DiagState in_diagState, std::int32_t in_componentId,
                                              const orlek_wstring& in_messageKey,
                                              const std::vector<orlek_wstring>& in_messageParams,
                                              std::int64_t in_rowNumber, std::int32_t in_columnNumber)
{
    // The lambda's reference to in_messageParams is good only during this call, so PassOn must not
    // keep the callback for later.
    PassOn(WarningTarget(),
           [&](Support::IWarningListener& io_target)
           {
               io_target.PostWarning(in_diagState, in_componentId, in_messageKey, in_messageParams,
                                     in_rowNumber, in_columnNumber);
           });
}

void InterceptingWarningListener::PostWarning(const Support::SQLState& in_sqlState,
                                              std::int32_t in_componentId, const orlek_wstring& in_messageKey,
                                              const std::vector<orlek_wstring>& in_messageParams,
                                              std::int64_t in_rowNumber, std::int32_t in_columnNumber)
{
    PassOn(WarningTarget(),
           [&](Support::IWarningListener& io_target)
           {
               io_target.PostWarning(in_sqlState, in_componentId, in_messageKey, in_messageParams,
                                     in_rowNumber, in_columnNumber);
           });
}

void InterceptingWarningListener::PostWarning(ErrorException& in_exception, Support::DiagState in_diagState)
{
    // The caller's own exception object is handed over, not a copy as in Capture, so a change made
    // by the target is visible to the caller.
    PassOn(WarningTarget(),
           [&](Support::IWarningListener& io_target) { io_target.PostWarning(in_exception, in_diagState); });
}

void InterceptingWarningListener::PostWarning(ErrorException& in_exception,
                                              const Support::SQLState& in_sqlState)
{
    PassOn(WarningTarget(),
           [&](Support::IWarningListener& io_target) { io_target.PostWarning(in_exception, in_sqlState); });
}

}  // namespace DSI
}  // namespace Orlek
