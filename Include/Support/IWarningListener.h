/*
 * Declares the interface through which errors and warnings are posted with a state, a message and
 * a row and column position. A message arrives in one of three ways: as a key with a component id,
 * as finished text with a native error code, or inside an exception. The first two ways exist for
 * both DiagState and SQLState, and the keyed one also with or without parameters. The locale is
 * read and set on the same object.
 */
#pragma once

#include "Support/DiagState.h"
#include "Support/SQLState.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
class ErrorException;

// Receives the diagnostics that lower layers post without throwing. Rows are
// 64-bit, columns 32-bit; -1 means unknown.
class IWarningListener
{
public:
    // Lets an implementation be destroyed through a pointer to this interface.
    virtual ~IWarningListener() {}

    virtual std::string GetLocale() = 0;

    // An implementation that overrides only some PostError overloads hides the rest from calls
    // made through its own type, since C++ name lookup stops at the derived class.
    virtual void PostError(DiagState in_diagState, std::int32_t in_componentId,
                           const orlek_wstring& in_messageKey,
                           const std::vector<orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                           std::int32_t in_columnNumber) = 0;

    // For messages without parameters. The row comes before the column, and both are integers, so
    // the compiler may accept them swapped.
    virtual void PostError(DiagState in_diagState, std::int32_t in_componentId,
                           const orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                           std::int32_t in_columnNumber) = 0;

    virtual void PostError(const SQLState& in_sqlState, std::int32_t in_componentId,
                           const orlek_wstring& in_messageKey,
                           const std::vector<orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                           std::int32_t in_columnNumber) = 0;

    virtual void PostError(const SQLState& in_sqlState, std::int32_t in_componentId,
                           const orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                           std::int32_t in_columnNumber) = 0;

    // The exception is taken by non-const reference, so a temporary cannot be passed and the
    // implementation may change the object.
    virtual void PostError(ErrorException& in_exception) = 0;

    // Here the integer is a native error code and the string is the finished text, where PostError
    // takes a component id and a key. The parameter types are the same, so calling the wrong one
    // of the two still compiles.
    virtual void PostPreformattedError(DiagState in_diagState, std::int32_t in_nativeErrorCode,
                                       const orlek_wstring& in_text, std::int64_t in_rowNumber,
                                       std::int32_t in_columnNumber) = 0;

    virtual void PostPreformattedError(const SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                                       const orlek_wstring& in_text, std::int64_t in_rowNumber,
                                       std::int32_t in_columnNumber) = 0;

    virtual void PostPreformattedWarning(DiagState in_diagState, std::int32_t in_nativeErrorCode,
                                         const orlek_wstring& in_text, std::int64_t in_rowNumber,
                                         std::int32_t in_columnNumber) = 0;

    virtual void PostPreformattedWarning(const SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                                         const orlek_wstring& in_text, std::int64_t in_rowNumber,
                                         std::int32_t in_columnNumber) = 0;

    virtual void PostWarning(DiagState in_diagState, std::int32_t in_componentId,
                             const orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                             std::int32_t in_columnNumber) = 0;

    virtual void PostWarning(const SQLState& in_sqlState, std::int32_t in_componentId,
                             const orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                             std::int32_t in_columnNumber) = 0;

    virtual void PostWarning(DiagState in_diagState, std::int32_t in_componentId,
                             const orlek_wstring& in_messageKey,
                             const std::vector<orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                             std::int32_t in_columnNumber) = 0;

    virtual void PostWarning(const SQLState& in_sqlState, std::int32_t in_componentId,
                             const orlek_wstring& in_messageKey,
                             const std::vector<orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                             std::int32_t in_columnNumber) = 0;

    // Unlike PostError for an exception, the caller supplies the state next to the exception.
    virtual void PostWarning(ErrorException& in_exception, DiagState in_diagState) = 0;

    virtual void PostWarning(ErrorException& in_exception, const SQLState& in_sqlState) = 0;

    // Takes the same narrow string type that GetLocale returns.
    virtual void SetLocale(const std::string& in_locale) = 0;
};

}  // namespace Support
}  // namespace Orlek
