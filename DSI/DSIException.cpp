/*
 * Constructors of the exception types used at the data store interface. They hold no logic of
 * their own: each picks a diagnostic state and a component id and passes the message key,
 * parameters and position up to ErrorException. DSIException supplies DSI_ERROR itself, except in
 * its ready-text form, whereas the callback, catalog and cancel types take the component from the
 * thrower. A row or column of -1 is the default when no position is given.
 */
#include "DSI/DSIException.h"

#include "Support/ComponentId.h"

namespace Orlek
{
namespace DSI
{

using Support::DIAG_GENERAL_ERROR;
using Support::DSI_ERROR;
using Support::ErrorException;
using Support::orlek_wstring;

// For a message without parameters. With the key alone, the base receives DIAG_GENERAL_ERROR,
// DSI_ERROR, the key, -1 and -1.
DSIException::DSIException(const orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                           std::int32_t in_columnNumber)
    : ErrorException(DIAG_GENERAL_ERROR, DSI_ERROR, in_messageKey, in_rowNumber, in_columnNumber)
{
}

// A list in second place selects this overload, including a braced one such as the converted key
// that DSIEnvironment::GetProperty passes.
DSIException::DSIException(const orlek_wstring& in_messageKey,
                           const std::vector<orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                           std::int32_t in_columnNumber)
    : ErrorException(DIAG_GENERAL_ERROR, DSI_ERROR, in_messageKey, in_messageParams, in_rowNumber,
                     in_columnNumber)
{
}

// The one form that lets the caller choose the state, as the missing-setting error does with
// DIAG_INVALID_AUTH_SPEC; the component remains DSI_ERROR.
DSIException::DSIException(Support::DiagState in_diagState, const orlek_wstring& in_messageKey,
                           const std::vector<orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                           std::int32_t in_columnNumber)
    : ErrorException(in_diagState, DSI_ERROR, in_messageKey, in_messageParams, in_rowNumber, in_columnNumber)
{
}

// The base expects another order: the native code goes third, where the other forms put DSI_ERROR,
// and the text fourth. The flag is passed on unchanged, and the state stays DIAG_GENERAL_ERROR.
DSIException::DSIException(bool in_isPreformatted, const orlek_wstring& in_messageText,
                           std::int32_t in_nativeErrorCode, std::int64_t in_rowNumber,
                           std::int32_t in_columnNumber)
    : ErrorException(in_isPreformatted, DIAG_GENERAL_ERROR, in_nativeErrorCode, in_messageText, in_rowNumber,
                     in_columnNumber)
{
}

// Adds nothing but its type to DSIException, so a handler that treats it differently must come
// before one for DSIException.
BadColumnException::BadColumnException(const orlek_wstring& in_messageKey,
                                       const std::vector<orlek_wstring>& in_messageParams,
                                       std::int64_t in_rowNumber, std::int32_t in_columnNumber)
    : DSIException(in_messageKey, in_messageParams, in_rowNumber, in_columnNumber)
{
}

// Derives from ErrorException directly, so a handler for DSIException does not catch it or its
// subclasses. The thrower names the component to which the error belongs.
CallbackException::CallbackException(std::int32_t in_componentId, const orlek_wstring& in_messageKey,
                                     std::int64_t in_rowNumber, std::int32_t in_columnNumber)
    : ErrorException(DIAG_GENERAL_ERROR, in_componentId, in_messageKey, in_rowNumber, in_columnNumber)
{
}

// Carries the same data as its base; only the type tells a handler that the state was the cause.
BadStateException::BadStateException(std::int32_t in_componentId, const orlek_wstring& in_messageKey,
                                     std::int64_t in_rowNumber, std::int32_t in_columnNumber)
    : CallbackException(in_componentId, in_messageKey, in_rowNumber, in_columnNumber)
{
}

// Takes no position from the thrower and passes -1 for both row and column.
NoDataInputParamException::NoDataInputParamException(std::int32_t in_componentId,
                                                     const orlek_wstring& in_messageKey)
    : CallbackException(in_componentId, in_messageKey, -1, -1)
{
}

// The row is 32 bits wide here and is widened for the base, which keeps -1 intact. Row and column
// have no defaults, so the thrower must state both.
ReadFromOutputParamException::ReadFromOutputParamException(std::int32_t in_componentId,
                                                           const orlek_wstring& in_messageKey,
                                                           std::int32_t in_rowNumber,
                                                           std::int32_t in_columnNumber)
    : CallbackException(in_componentId, in_messageKey, in_rowNumber, in_columnNumber)
{
}

// A sibling of the other parameter exceptions: a handler for one of them does not catch this type,
// but one for CallbackException catches them all.
WriteToDefaultParamException::WriteToDefaultParamException(std::int32_t in_componentId,
                                                           const orlek_wstring& in_messageKey,
                                                           std::int32_t in_rowNumber,
                                                           std::int32_t in_columnNumber)
    : CallbackException(in_componentId, in_messageKey, in_rowNumber, in_columnNumber)
{
}

// As with its siblings, a handler specific to this type must precede one for CallbackException.
WriteToInputParamException::WriteToInputParamException(std::int32_t in_componentId,
                                                       const orlek_wstring& in_messageKey,
                                                       std::int32_t in_rowNumber,
                                                       std::int32_t in_columnNumber)
    : CallbackException(in_componentId, in_messageKey, in_rowNumber, in_columnNumber)
{
}

// The state is fixed, so throwers choose only component and message. The position is -1 because
// setting a catalog involves no row or column.
InvalidCatalogException::InvalidCatalogException(std::int32_t in_componentId,
                                                 const orlek_wstring& in_messageKey,
                                                 const std::vector<orlek_wstring>& in_messageParams)
    : ErrorException(Support::DIAG_INVALID_CATALOG_NAME, in_componentId, in_messageKey, in_messageParams, -1,
                     -1)
{
}

// For a message without parameters; the fixed state lets callers recognise a cancellation
// whichever component reports it.
OperationCanceledException::OperationCanceledException(std::int32_t in_componentId,
                                                       const orlek_wstring& in_messageKey)
    : ErrorException(Support::DIAG_OPERATION_CANCELED, in_componentId, in_messageKey, -1, -1)
{
}

// The same type and state as the form above, so one handler covers both; only the message
// parameters are added.
OperationCanceledException::OperationCanceledException(std::int32_t in_componentId,
                                                       const orlek_wstring& in_messageKey,
                                                       const std::vector<orlek_wstring>& in_messageParams)
    : ErrorException(Support::DIAG_OPERATION_CANCELED, in_componentId, in_messageKey, in_messageParams, -1,
                     -1)
{
}

}  // namespace DSI
}  // namespace Orlek
