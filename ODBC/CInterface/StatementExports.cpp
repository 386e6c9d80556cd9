// The exported statement functions of the wide and single forms.
#include "ODBC/CInterface/Exports.h"

#include "ODBC/CInterface/CallFrame.h"
#include "ODBC/CInterface/DoTask.h"
#include "ODBC/CInterface/StatementTasks.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/MessageKey.h"

using namespace Orlek;
using namespace Orlek::ODBC;

// Carries the statement calls of an application from the ODBC interface to the Statement object by
// one of two routes. Binding, cursor names, attributes, cancelling, closing, SQLExtendedFetch and
// the row count call the statement directly inside CallFrame. The rest pack their arguments into a
// task's TaskParameters and hand them to DoTask. Functions with a narrow and a wide form share one
// task template, where true selects the wide text. Some direct calls also pass an action that
// resets their outputs when the handle is refused.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLBindCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
                                               SQLSMALLINT TargetType, SQLPOINTER TargetValuePtr,
                                               SQLLEN BufferLength, SQLLEN* StrLen_or_IndPtr)
{
    return CallFrame<Statement>("SQLBindCol", SQL_API_SQLBINDCOL, StatementHandle, [&](Statement& io_statement) {
        // Under ODBC these pointers are deferred: the buffers are filled by later fetches, so they
        // belong to the application and must outlive this call.
        return io_statement.SQLBindCol(ColumnNumber, TargetType, TargetValuePtr, BufferLength, StrLen_or_IndPtr);
    });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLBindParameter(SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber,
                                                     SQLSMALLINT InputOutputType, SQLSMALLINT ValueType,
                                                     SQLSMALLINT ParameterType, SQLULEN ColumnSize,
                                                     SQLSMALLINT DecimalDigits, SQLPOINTER ParameterValuePtr,
                                                     SQLLEN BufferLength, SQLLEN* StrLen_or_IndPtr)
{
    // Has nothing to reset for a refused handle, so the frame gets no further action: the pointers
    // describe the application's buffers and are not results of this call.
    return CallFrame<Statement>("SQLBindParameter", SQL_API_SQLBINDPARAMETER, StatementHandle,
                                [&](Statement& io_statement) {
                                    // Ten arguments less the handle go on in ODBC's order.
                                    // InputOutputType, ValueType and ParameterType follow each
                                    // other with one type, so a swap would compile.
                                    return io_statement.SQLBindParameter(ParameterNumber, InputOutputType,
                                                                         ValueType, ParameterType, ColumnSize,
                                                                         DecimalDigits, ParameterValuePtr,
                                                                         BufferLength, StrLen_or_IndPtr);
                                });
}

// Reaches a call running on another thread: the statement takes only its cancel lock.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLCancel(SQLHSTMT StatementHandle)
{
    // Called directly and not as a task. As a task it would be one more piece of work for the
    // statement whose running call it has to reach.
    return CallFrame<Statement>("SQLCancel", SQL_API_SQLCANCEL, StatementHandle,
                                [&](Statement& io_statement) { return io_statement.SQLCancel(); });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT StatementHandle)
{
    // Closing has no arguments and no outputs, so the statement's return code is the whole answer.
    return CallFrame<Statement>("SQLCloseCursor", SQL_API_SQLCLOSECURSOR, StatementHandle,
                                [&](Statement& io_statement) { return io_statement.SQLCloseCursor(); });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLExtendedFetch(SQLHSTMT StatementHandle, SQLUSMALLINT FetchOrientation,
                                                     SQLLEN FetchOffset, SQLULEN* RowCountPtr,
                                                     SQLUSMALLINT* RowStatusArray)
{
    // Runs in the frame, while SQLFetch and SQLFetchScroll go through DoTask. It also differs from
    // them in taking its row count and status array as arguments.
    return CallFrame<Statement>(
        "SQLExtendedFetch", SQL_API_SQLEXTENDEDFETCH, StatementHandle,
        [&](Statement& io_statement) {
            return io_statement.SQLExtendedFetch(FetchOrientation, FetchOffset, RowCountPtr, RowStatusArray);
        },
        [&]() {
            // Both outputs are optional and are tested separately, so a caller that passed only
            // one of them still gets that one reset.
            if (nullptr != RowCountPtr)
            {
                *RowCountPtr = 0;
            }
            if (nullptr != RowStatusArray)
            {
                // Only the first element is written. The array's length depends on the rowset
                // size, which is kept by the statement, and here there is none; one element is the
                // least a caller can have supplied.
                RowStatusArray[0] = 0;
            }
        });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetCursorNameW(SQLHSTMT StatementHandle, SQLWCHAR* CursorName,
                                                      SQLSMALLINT BufferLength, SQLSMALLINT* NameLengthPtr)
{
    return CallFrame<Statement>(
        "SQLGetCursorNameW", SQL_API_SQLGETCURSORNAME, StatementHandle,
        [&](Statement& io_statement) {
            // The buffer is already wide, so no scratch copy is needed, and BufferLength goes to
            // the statement as it came, negative values included.
            return io_statement.SQLGetCursorNameW(CursorName, BufferLength, NameLengthPtr);
        },
        [&]() {
            // Same reset as in the narrow form: a caller that reads the length after a refused
            // handle finds 0 and not an old value.
            if (nullptr != NameLengthPtr)
            {
                *NameLengthPtr = 0;
            }
        });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT StatementHandle, SQLINTEGER Attribute,
                                                    SQLPOINTER ValuePtr, SQLINTEGER BufferLength,
                                                    SQLINTEGER* StringLengthPtr)
{
    // ValuePtr may be text, a number or a pointer, depending on the attribute. The wide form needs
    // no look at the type, as the statement's method takes all of them as they are.
    return CallFrame<Statement>("SQLGetStmtAttrW", SQL_API_SQLGETSTMTATTR, StatementHandle,
                                [&](Statement& io_statement) {
                                    return io_statement.SQLGetStmtAttrW(Attribute, ValuePtr, BufferLength,
                                                                        StringLengthPtr);
                                });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetCursorNameW(SQLHSTMT StatementHandle, SQLWCHAR* CursorName,
                                                      SQLSMALLINT NameLength)
{
    // NameLength goes on unresolved, so SQL_NTS is left to the statement's method.
    return CallFrame<Statement>(
        "SQLSetCursorNameW", SQL_API_SQLSETCURSORNAME, StatementHandle,
        [&](Statement& io_statement) { return io_statement.SQLSetCursorNameW(CursorName, NameLength); });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT StatementHandle, SQLINTEGER Attribute,
                                                    SQLPOINTER ValuePtr, SQLINTEGER StringLength)
{
    return CallFrame<Statement>("SQLSetStmtAttrW", SQL_API_SQLSETSTMTATTR, StatementHandle,
                                [&](Statement& io_statement) {
                                    // Has to stand before the set, so that a refusal leaves the
                                    // attribute as it was. The attribute is passed because the
                                    // check takes it into account as well as the statement.
                                    RefuseWhileTaskPending(io_statement, Attribute);
                                    return io_statement.SQLSetStmtAttrW(Attribute, ValuePtr, StringLength);
                                });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColAttribute(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
                                                    SQLUSMALLINT FieldIdentifier, SQLPOINTER CharacterAttributePtr,
                                                    SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr,
                                                    SQLLEN* NumericAttributePtr)
{
    // The field asked for decides whether the answer is text or a number, so both output pointers
    // travel with the task. The braces fill by position, and the order must follow that of
    // TaskParameters.
    SQLColAttributeTask<false>::TaskParameters parameters = {ColumnNumber, FieldIdentifier, CharacterAttributePtr,
                                                             BufferLength, StringLengthPtr, NumericAttributePtr};
    // DoTask gets a name but no function number, unlike CallFrame; the task type is what
    // identifies the work.
    return DoTask<SQLColAttributeTask<false>>("SQLColAttribute", StatementHandle, parameters);
}

// CharacterAttributePtr is an untyped pointer in both forms, so the compiler cannot catch a wrong
// template argument here; true is what makes the text wide.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
                                                     SQLUSMALLINT FieldIdentifier, SQLPOINTER CharacterAttributePtr,
                                                     SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr,
                                                     SQLLEN* NumericAttributePtr)
{
    SQLColAttributeTask<true>::TaskParameters parameters = {ColumnNumber, FieldIdentifier, CharacterAttributePtr,
                                                            BufferLength, StringLengthPtr, NumericAttributePtr};
    return DoTask<SQLColAttributeTask<true>>("SQLColAttributeW", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
                                                   SQLCHAR* ColumnName, SQLSMALLINT BufferLength,
                                                   SQLSMALLINT* NameLengthPtr, SQLSMALLINT* DataTypePtr,
                                                   SQLULEN* ColumnSizePtr, SQLSMALLINT* DecimalDigitsPtr,
                                                   SQLSMALLINT* NullablePtr)
{
    // DataTypePtr, DecimalDigitsPtr and NullablePtr are all SQLSMALLINT pointers, as is
    // NameLengthPtr. Exchanging two of them in this list would compile and put results in the
    // wrong variables.
    SQLDescribeColTask<false>::TaskParameters parameters = {ColumnNumber,  ColumnName,       BufferLength,
                                                            NameLengthPtr, DataTypePtr,      ColumnSizePtr,
                                                            DecimalDigitsPtr, NullablePtr};
    return DoTask<SQLDescribeColTask<false>>("SQLDescribeCol", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
                                                    SQLWCHAR* ColumnName, SQLSMALLINT BufferLength,
                                                    SQLSMALLINT* NameLengthPtr, SQLSMALLINT* DataTypePtr,
                                                    SQLULEN* ColumnSizePtr, SQLSMALLINT* DecimalDigitsPtr,
                                                    SQLSMALLINT* NullablePtr)
{
    // ColumnName is typed as wide here, so pairing it with the narrow task's parameters is a
    // likely compile error, in contrast to SQLColAttributeW.
    SQLDescribeColTask<true>::TaskParameters parameters = {ColumnNumber,  ColumnName,       BufferLength,
                                                           NameLengthPtr, DataTypePtr,      ColumnSizePtr,
                                                           DecimalDigitsPtr, NullablePtr};
    return DoTask<SQLDescribeColTask<true>>("SQLDescribeColW", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber,
                                                     SQLSMALLINT* DataTypePtr, SQLULEN* ParameterSizePtr,
                                                     SQLSMALLINT* DecimalDigitsPtr, SQLSMALLINT* NullablePtr)
{
    // Describes a parameter and so returns no name, which leaves one task for both kinds of
    // application.
    SQLDescribeParamTask::TaskParameters parameters = {ParameterNumber, DataTypePtr, ParameterSizePtr,
                                                       DecimalDigitsPtr, NullablePtr};
    return DoTask<SQLDescribeParamTask>("SQLDescribeParam", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLFetch(SQLHSTMT StatementHandle)
{
    // There is nothing to fill in besides the handle, but DoTask is still given a parameters
    // object, so tasks with and without arguments start the same way.
    SQLFetchTask::TaskParameters parameters;
    return DoTask<SQLFetchTask>("SQLFetch", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT StatementHandle, SQLSMALLINT FetchOrientation,
                                                   SQLLEN FetchOffset)
{
    // FetchOffset is signed because a relative or absolute position may lie backwards, for example
    // -1.
    SQLFetchScrollTask::TaskParameters parameters = {FetchOrientation, FetchOffset};
    return DoTask<SQLFetchScrollTask>("SQLFetchScroll", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetData(SQLHSTMT StatementHandle, SQLUSMALLINT Col_or_Param_Num,
                                               SQLSMALLINT TargetType, SQLPOINTER TargetValuePtr,
                                               SQLLEN BufferLength, SQLLEN* StrLen_or_IndPtr)
{
    // The application's buffer is handed on by address and not copied here. The length and the
    // indicator come back through the single pointer StrLen_or_IndPtr.
    SQLGetDataTask::TaskParameters parameters = {Col_or_Param_Num, TargetType, TargetValuePtr, BufferLength,
                                                 StrLen_or_IndPtr};
    return DoTask<SQLGetDataTask>("SQLGetData", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLMoreResults(SQLHSTMT StatementHandle)
{
    // Takes no arguments: which result comes next is known to the statement and not to the caller.
    SQLMoreResultsTask::TaskParameters parameters;
    return DoTask<SQLMoreResultsTask>("SQLMoreResults", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT StatementHandle, SQLSMALLINT* ColumnCountPtr)
{
    // The count is delivered through the caller's pointer; the return value carries only success
    // or failure.
    SQLNumResultColsTask::TaskParameters parameters = {ColumnCountPtr};
    return DoTask<SQLNumResultColsTask>("SQLNumResultCols", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLParamData(SQLHSTMT StatementHandle, SQLPOINTER* ValuePtrPtr)
{
    // A pointer to a pointer: the application gets back the value it bound for the parameter that
    // now needs data.
    SQLParamDataTask::TaskParameters parameters = {ValuePtrPtr};
    return DoTask<SQLParamDataTask>("SQLParamData", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLPutData(SQLHSTMT StatementHandle, SQLPOINTER DataPtr, SQLLEN StrLen_or_Ind)
{
    // StrLen_or_Ind is passed by value and may be an indicator such as SQL_NULL_DATA in place of a
    // length, so a negative number is not wrong in itself.
    SQLPutDataTask::TaskParameters parameters = {DataPtr, StrLen_or_Ind};
    return DoTask<SQLPutDataTask>("SQLPutData", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetPos(SQLHSTMT StatementHandle, SQLSETPOSIROW RowNumber,
                                              SQLUSMALLINT Operation, SQLUSMALLINT LockType)
{
    // Operation and LockType have the same type and must keep this order. RowNumber has its own
    // type, SQLSETPOSIROW, whose width depends on the platform.
    SQLSetPosTask::TaskParameters parameters = {RowNumber, Operation, LockType};
    return DoTask<SQLSetPosTask>("SQLSetPos", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT StatementHandle, SQLWCHAR* StatementText,
                                                   SQLINTEGER TextLength)
{
    // The wide counterpart of the narrow export, with TextLength counted in SQLWCHAR units or
    // given as SQL_NTS.
    SQLExecDirectTask<true>::TaskParameters parameters = {StatementText, TextLength};
    return DoTask<SQLExecDirectTask<true>>("SQLExecDirectW", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLExecute(SQLHSTMT StatementHandle)
{
    // The statement text is not an argument: it comes from an earlier prepare on the same handle.
    SQLExecuteTask::TaskParameters parameters;
    return DoTask<SQLExecuteTask>("SQLExecute", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLNumParams(SQLHSTMT StatementHandle, SQLSMALLINT* ParameterCountPtr)
{
    // Only the address is stored in the parameters, so the caller's variable is not touched by
    // this line.
    SQLNumParamsTask::TaskParameters parameters = {ParameterCountPtr};
    return DoTask<SQLNumParamsTask>("SQLNumParams", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLPrepareW(SQLHSTMT StatementHandle, SQLWCHAR* StatementText,
                                                SQLINTEGER TextLength)
{
    // Template argument and text type go together: true with SQLWCHAR here, false with SQLCHAR in
    // SQLPrepare.
    SQLPrepareTask<true>::TaskParameters parameters = {StatementText, TextLength};
    return DoTask<SQLPrepareTask<true>>("SQLPrepareW", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLRowCount(SQLHSTMT StatementHandle, SQLLEN* RowCountPtr)
{
    // Reads a count through the frame without a task, in contrast to SQLNumResultCols and
    // SQLNumParams.
    return CallFrame<Statement>(
        "SQLRowCount", SQL_API_SQLROWCOUNT, StatementHandle,
        [&](Statement& io_statement) { return io_statement.SQLRowCount(RowCountPtr); },
        [&]()
        {
            // The reset value is -1 and not 0, because 0 is a real answer, such as an update that
            // matched no row, while ODBC uses -1 for a count that is not available.
            if (nullptr != RowCountPtr)
            {
                *RowCountPtr = -1;
            }
        });
}
