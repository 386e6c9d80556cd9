// The exception classes of the support runtime, one per kind of failure.
#pragma once

#include "Support/ErrorException.h"
#include "Support/SupportError.h"
#include "Support/Trace.h"

#include <vector>

namespace Orlek
{
namespace Support
{
// General error of the support runtime, component SUPPORT_ERROR.
class ProductException : public ErrorException
{
public:
    explicit ProductException(const orlek_wstring& in_messageKey);
    ProductException(const orlek_wstring& in_messageKey, const std::vector<orlek_wstring>& in_messageParams);
};

class StartupInitException : public ProductException
{
public:
    explicit StartupInitException(const orlek_wstring& in_messageKey);
};

class NumberConversionException : public ProductException
{
public:
    explicit NumberConversionException(const orlek_wstring& in_messageKey);
    NumberConversionException(const orlek_wstring& in_messageKey,
                              const std::vector<orlek_wstring>& in_messageParams);
};

class NumberConversionInvalidDataException : public NumberConversionException
{
public:
    explicit NumberConversionInvalidDataException(const orlek_wstring& in_messageKey);
    NumberConversionInvalidDataException(const orlek_wstring& in_messageKey,
                                         const std::vector<orlek_wstring>& in_messageParams);
};

class NumberConversionOutOfRangeException : public NumberConversionException
{
public:
    NumberConversionOutOfRangeException(const orlek_wstring& in_messageKey,
                                        const std::vector<orlek_wstring>& in_messageParams);
};

// An error of the support error table.
class SupportException : public ErrorException
{
public:
    explicit SupportException(const SupportError& in_error);
    SupportException(const SupportError& in_error, const std::vector<orlek_wstring>& in_messageParams);
};

class BadTypeMetadataException : public SupportException
{
public:
    explicit BadTypeMetadataException(const SupportError& in_error);
    BadTypeMetadataException(const SupportError& in_error,
                             const std::vector<orlek_wstring>& in_messageParams);
};

class BadPrecisionException : public BadTypeMetadataException
{
public:
    explicit BadPrecisionException(const SupportError& in_error);
    BadPrecisionException(const SupportError& in_error, const std::vector<orlek_wstring>& in_messageParams);
};

class BadScaleException : public BadTypeMetadataException
{
public:
    explicit BadScaleException(const SupportError& in_error);
};

class InvalidTypeConversionException : public SupportException
{
public:
    InvalidTypeConversionException(const SupportError& in_error,
                                   const std::vector<orlek_wstring>& in_messageParams);
};

// A rejected argument. Not a SupportException: handlers of that type miss it.
class InvalidArgumentException : public ErrorException
{
public:
    explicit InvalidArgumentException(const SupportError& in_error);
    InvalidArgumentException(const SupportError& in_error,
                             const std::vector<orlek_wstring>& in_messageParams);
    InvalidArgumentException(DiagState in_diagState, std::int32_t in_componentId,
                             const SupportError& in_error,
                             const std::vector<orlek_wstring>& in_messageParams);
};

// Misuse of an object. Not a SupportException: handlers of that type miss it.
class InvalidOperationException : public ErrorException
{
public:
    InvalidOperationException(const SupportError& in_error,
                              const std::vector<orlek_wstring>& in_messageParams);
    InvalidOperationException(DiagState in_diagState, std::int32_t in_componentId,
                              const SupportError& in_error,
                              const std::vector<orlek_wstring>& in_messageParams);
};

// Parameters of a source position: function (or parameter) name, file, line.
std::vector<orlek_wstring> MakeSourcePositionParams(const char* in_name, const char* in_file, int in_line);

}  // namespace Support
}  // namespace Orlek

// Throws InvalidOperationException (SI_ERR_INVALID_OPR) naming the function,
// the source file and the line.
#define ORLEK_THROW_INVALID_OPERATION()                                       \
    ORLEK_THROW(::Orlek::Support::InvalidOperationException(                  \
        ::Orlek::Support::SupportError(::Orlek::Support::SI_ERR_INVALID_OPR), \
        ::Orlek::Support::MakeSourcePositionParams(__func__, __FILE__, __LINE__)))

// Throws InvalidArgumentException (SI_ERR_INVALID_ARG_PARAM) naming the
// parameter, the source file and the line.
#define ORLEK_THROW_INVALID_ARGUMENT(parameterName)                                 \
    ORLEK_THROW(::Orlek::Support::InvalidArgumentException(                         \
        ::Orlek::Support::SupportError(::Orlek::Support::SI_ERR_INVALID_ARG_PARAM), \
        ::Orlek::Support::MakeSourcePositionParams(#parameterName, __FILE__, __LINE__)))
