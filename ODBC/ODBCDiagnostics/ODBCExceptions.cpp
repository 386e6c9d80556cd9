// The refusals the ODBC layer throws for itself; all carry the ODBC component.
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"

#include "Support/ComponentId.h"

namespace Orlek
{
namespace ODBC
{

// Constructors that fix the state and component of each refusal and hand the message key down to
// ErrorException. The type refusals and NoDataException pass through ODBCInternalException, so
// they share DIAG_GENERAL_ERROR and differ only in their C++ class, which is what a catcher
// selects on.
ODBCInternalException::ODBCInternalException(const Support::orlek_wstring& in_messageKey)
    : ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, in_messageKey, -1, -1)
{
}

// The two -1 values are the row and the column: the refusal belongs to no cell.
ODBCInternalException::ODBCInternalException(const Support::orlek_wstring& in_messageKey,
                                             const std::vector<Support::orlek_wstring>& in_messageParams)
    : ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, in_messageKey, in_messageParams, -1,
                     -1)
{
}

InvalidTypeException::InvalidTypeException(const Support::orlek_wstring& in_messageKey)
    : ODBCInternalException(in_messageKey)
{
}

InvalidCTypeException::InvalidCTypeException(const Support::orlek_wstring& in_messageKey)
    : InvalidTypeException(in_messageKey)
{
}

InvalidSQLTypeException::InvalidSQLTypeException(const Support::orlek_wstring& in_messageKey)
    : InvalidTypeException(in_messageKey)
{
}

// A handler for ODBCInternalException also matches this class, so a frame with both must name
// NoDataException first.
NoDataException::NoDataException(const Support::orlek_wstring& in_messageKey)
    : ODBCInternalException(in_messageKey)
{
}

// The flag does not alter the state passed in; the catcher reads it through IsError.
DataWarningOrError::DataWarningOrError(bool in_isError, Support::DiagState in_diagState,
                                       const Support::orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                                       std::int32_t in_columnNumber)
    : ErrorException(in_diagState, Support::ODBC_ERROR, in_messageKey, in_rowNumber, in_columnNumber),
      m_isError(in_isError)
{
}

}  // namespace ODBC
}  // namespace Orlek
