// The ANSI statement exports that call the statement directly: attributes and cursor names.
#include "ODBC/CInterface/Exports.h"

#include "ODBC/CInterface/AnsiStrings.h"
#include "ODBC/CInterface/CallFrame.h"
#include "ODBC/CInterface/DoTask.h"
#include "ODBC/CInterface/StatementTasks.h"
#include "ODBC/Statement/Statement.h"

using namespace Orlek;
using namespace Orlek::ODBC;

namespace
{

// Serves narrow-character applications on top of statement methods that work in wide text. Input
// text is widened before the wide method is called; output text is first written to a wide scratch
// buffer and then brought back in the connection's application encoding, which this helper looks
// up. Attributes that are not text skip the conversion. SQLExecDirect and SQLPrepare convert
// nothing here and pass the narrow text to the <false> form of their task.
Support::EncodingType ApplicationEncoding(Statement& in_statement)
{
    return in_statement.GetParentConnection()->GetAppCharEncoding();
}

}  // namespace

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute,
                                                   SQLPOINTER ValuePtr, SQLINTEGER BufferLength,
                                                   SQLINTEGER* StringLengthPtr)
{
    return AnsiCallFrame<Statement>(
        "SQLGetStmtAttr", SQL_API_SQLGETSTMTATTR, StatementHandle, [&](Statement& io_statement) {
            // The attribute's type decides how ValuePtr is to be read. For a number or a pointer
            // it goes to the wide method untouched, since converting such a value as text would
            // corrupt it.
            if (Support::ATTR_WSTRING != GetStatementAttributeType(io_statement, Attribute))
            {
                return io_statement.SQLGetStmtAttrW(Attribute, ValuePtr, BufferLength, StringLengthPtr);
            }
            // BufferLength counts bytes for an attribute, hence the byte helper; the cursor name
            // below is counted in characters.
            return CallWithNarrowBytes(io_statement.GetDiagManager(), ApplicationEncoding(io_statement), ValuePtr,
                                       BufferLength, StringLengthPtr,
                                       [&](SQLWCHAR* io_scratch, SQLINTEGER in_scratchLength) {
                                           return io_statement.SQLGetStmtAttrW(Attribute, io_scratch, in_scratchLength,
                                                                               StringLengthPtr);
                                       });
        });
}

// The same refusal as the wide form while a task is pending.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute,
                                                   SQLPOINTER ValuePtr, SQLINTEGER StringLength)
{
    return AnsiCallFrame<Statement>(
        "SQLSetStmtAttr", SQL_API_SQLSETSTMTATTR, StatementHandle, [&](Statement& io_statement) {
            // Comes first, so a refused call neither looks up the attribute nor converts text. Its
            // result is not used, so it can stop the call only by throwing.
            RefuseWhileTaskPending(io_statement, Attribute);
            const bool isText = Support::ATTR_WSTRING == GetStatementAttributeType(io_statement, Attribute);
            // A null text pointer has nothing to widen and is left to the wide method to judge.
            if (!isText || (nullptr == ValuePtr))
            {
                return io_statement.SQLSetStmtAttrW(Attribute, ValuePtr, StringLength);
            }
            // Must stay a named local: the wide method reads the buffer behind value.Get(), which
            // has to live until that call returns.
            const WideInput value(static_cast<SQLCHAR*>(ValuePtr), StringLength, LengthUnit::BYTES);
            return io_statement.SQLSetStmtAttrW(Attribute, value.Get(), value.GetLength());
        });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetCursorName(SQLHSTMT StatementHandle, SQLCHAR* CursorName,
                                                     SQLSMALLINT BufferLength, SQLSMALLINT* NameLengthPtr)
{
    return CallFrame<Statement>(
        "SQLGetCursorName", SQL_API_SQLGETCURSORNAME, StatementHandle,
        [&](Statement& io_statement) {
            // A negative length is refused only when there is a buffer. With a null CursorName and
            // -1, say, the call goes on, as it may be asking for the length alone.
            if ((nullptr != CursorName) && (0 > BufferLength))
            {
                return RefuseBufferLength(io_statement.GetDiagManager());
            }
            return CallWithNarrowCharacters(io_statement.GetDiagManager(), ApplicationEncoding(io_statement),
                                            CursorName, BufferLength, NameLengthPtr,
                                            [&](SQLWCHAR* io_scratch, SQLINTEGER in_scratchLength) {
                                                return io_statement.SQLGetCursorNameW(
                                                    io_scratch, ToSmallLength(in_scratchLength), NameLengthPtr);
                                            });
        },
        [&]() {
            // Gives the caller's length a defined value when the handle is refused; a null pointer
            // means that it did not ask for one.
            if (nullptr != NameLengthPtr)
            {
                *NameLengthPtr = 0;
            }
        },
        MemoryFailure::AS_MEM_ALLOC_ERROR);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetCursorName(SQLHSTMT StatementHandle, SQLCHAR* CursorName,
                                                     SQLSMALLINT NameLength)
{
    return AnsiCallFrame<Statement>(
        "SQLSetCursorName", SQL_API_SQLSETCURSORNAME, StatementHandle, [&](Statement& io_statement) {
            // NameLength counts characters, unlike the bytes of SQLSetStmtAttr. The widened length
            // is brought back to the small type that the wide method takes.
            const WideInput name(CursorName, NameLength, LengthUnit::CHARACTERS);
            return io_statement.SQLSetCursorNameW(name.Get(), ToSmallLength(name.GetLength()));
        });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLExecDirect(SQLHSTMT StatementHandle, SQLCHAR* StatementText,
                                                  SQLINTEGER TextLength)
{
    // Only the pointer and the length are stored, so SQL_NTS in TextLength reaches the task
    // unresolved.
    SQLExecDirectTask<false>::TaskParameters parameters = {StatementText, TextLength};
    return DoTask<SQLExecDirectTask<false>>("SQLExecDirect", StatementHandle, parameters);
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLPrepare(SQLHSTMT StatementHandle, SQLCHAR* StatementText, SQLINTEGER TextLength)
{
    // The same two fields as for SQLExecDirect, but the parameter type belongs to the prepare task
    // and is not interchangeable.
    SQLPrepareTask<false>::TaskParameters parameters = {StatementText, TextLength};
    return DoTask<SQLPrepareTask<false>>("SQLPrepare", StatementHandle, parameters);
}
