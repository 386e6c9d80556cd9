// The refusals the ODBC layer throws for itself; all carry the ODBC component.
#pragma once

#include "Support/ErrorException.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace ODBC
{

// The general error HY000 with an ODBC-layer message key.
class ODBCInternalException : public Support::ErrorException
{
public:
    explicit ODBCInternalException(const Support::orlek_wstring& in_messageKey);
    ODBCInternalException(const Support::orlek_wstring& in_messageKey,
                          const std::vector<Support::orlek_wstring>& in_messageParams);
};

// An invalid data type; the catcher chooses the SQLSTATE it reports.
class InvalidTypeException : public ODBCInternalException
{
public:
    explicit InvalidTypeException(const Support::orlek_wstring& in_messageKey);
};

class InvalidCTypeException : public InvalidTypeException
{
public:
    explicit InvalidCTypeException(const Support::orlek_wstring& in_messageKey);
};

class InvalidSQLTypeException : public InvalidTypeException
{
public:
    explicit InvalidSQLTypeException(const Support::orlek_wstring& in_messageKey);
};

// A function must answer SQL_NO_DATA; frames that catch it post nothing.
class NoDataException : public ODBCInternalException
{
public:
    explicit NoDataException(const Support::orlek_wstring& in_messageKey);
};

// A data conversion problem of one cell, posted as an error or a warning.
class DataWarningOrError : public Support::ErrorException
{
public:
    DataWarningOrError(bool in_isError, Support::DiagState in_diagState,
                       const Support::orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                       std::int32_t in_columnNumber);

    bool IsError() const { return m_isError; }

private:
    bool m_isError;
};

}  // namespace ODBC
}  // namespace Orlek
