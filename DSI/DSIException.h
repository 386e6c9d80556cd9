#pragma once

#include "Support/ErrorException.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace DSI
{

// The data store interface's exception: a general error (HY000) of component
// DSI_ERROR unless a state is given.
class DSIException : public Support::ErrorException
{
public:
    DSIException(const Support::orlek_wstring& in_messageKey, std::int64_t in_rowNumber = -1,
                 std::int32_t in_columnNumber = -1);

    DSIException(const Support::orlek_wstring& in_messageKey,
                 const std::vector<Support::orlek_wstring>& in_messageParams, std::int64_t in_rowNumber = -1,
                 std::int32_t in_columnNumber = -1);

    DSIException(Support::DiagState in_diagState, const Support::orlek_wstring& in_messageKey,
                 const std::vector<Support::orlek_wstring>& in_messageParams, std::int64_t in_rowNumber = -1,
                 std::int32_t in_columnNumber = -1);

    // A ready text, used without lookup, with its native error code.
    DSIException(bool in_isPreformatted, const Support::orlek_wstring& in_messageText,
                 std::int32_t in_nativeErrorCode, std::int64_t in_rowNumber = -1,
                 std::int32_t in_columnNumber = -1);
};

// A column number out of range.
class BadColumnException : public DSIException
{
public:
    BadColumnException(const Support::orlek_wstring& in_messageKey,
                       const std::vector<Support::orlek_wstring>& in_messageParams,
                       std::int64_t in_rowNumber = -1, std::int32_t in_columnNumber = -1);
};

// Exists in the hierarchy; nothing in this system raises it.
class BadDefaultParamException : public DSIException
{
public:
    using DSIException::DSIException;
};

// A data source's call on an object of the ODBC layer failed.
class CallbackException : public Support::ErrorException
{
public:
    CallbackException(std::int32_t in_componentId, const Support::orlek_wstring& in_messageKey,
                      std::int64_t in_rowNumber = -1, std::int32_t in_columnNumber = -1);
};

class BadStateException : public CallbackException
{
public:
    BadStateException(std::int32_t in_componentId, const Support::orlek_wstring& in_messageKey,
                      std::int64_t in_rowNumber = -1, std::int32_t in_columnNumber = -1);
};

class NoDataInputParamException : public CallbackException
{
public:
    NoDataInputParamException(std::int32_t in_componentId, const Support::orlek_wstring& in_messageKey);
};

class ReadFromOutputParamException : public CallbackException
{
public:
    ReadFromOutputParamException(std::int32_t in_componentId, const Support::orlek_wstring& in_messageKey,
                                 std::int32_t in_rowNumber, std::int32_t in_columnNumber);
};

class WriteToDefaultParamException : public CallbackException
{
public:
    WriteToDefaultParamException(std::int32_t in_componentId, const Support::orlek_wstring& in_messageKey,
                                 std::int32_t in_rowNumber, std::int32_t in_columnNumber);
};

class WriteToInputParamException : public CallbackException
{
public:
    WriteToInputParamException(std::int32_t in_componentId, const Support::orlek_wstring& in_messageKey,
                               std::int32_t in_rowNumber, std::int32_t in_columnNumber);
};

// The current catalog was set to one that the data source rejects (3D000).
class InvalidCatalogException : public Support::ErrorException
{
public:
    InvalidCatalogException(std::int32_t in_componentId, const Support::orlek_wstring& in_messageKey,
                            const std::vector<Support::orlek_wstring>& in_messageParams);
};

// A cancelled operation stopped (HY008).
class OperationCanceledException : public Support::ErrorException
{
public:
    OperationCanceledException(std::int32_t in_componentId, const Support::orlek_wstring& in_messageKey);
    OperationCanceledException(std::int32_t in_componentId, const Support::orlek_wstring& in_messageKey,
                               const std::vector<Support::orlek_wstring>& in_messageParams);
};

}  // namespace DSI
}  // namespace Orlek
