// The task classes of the statement functions that go through the dispatcher.
#pragma once

#include "ODBC/CInterface/AnsiStrings.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/ConnectionTasks.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Task/AsyncConfig.h"
#include "ODBC/Task/ODBCTask.h"
#include "Support/AutoArrayPtr.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

// A statement task keeps its own copy of the call's record for the pool.
template <typename TaskT, typename Parameters>
class StatementTask : public ODBCTask<Statement, TaskT>
{
public:
    using HandleType = Statement;
    using TaskParameters = Parameters;

    // Turns statement functions into task classes, each pairing a record of arguments with a
    // static DoSynchronously that makes the real call. Because that method takes the statement and
    // the record as arguments, it needs no task object; an object adds a copy of the record that
    // outlives the caller's. The copy is shallow: output pointers and data pointers still lead to
    // the application's memory, which must stay valid until the call has run. Wide SQL text is the
    // exception, as its task copies the characters too. Functions with text are templates on W,
    // true for the wide form and false for the ANSI form.
    StatementTask(Statement* in_statement, const Parameters& in_parameters)
        : ODBCTask<Statement, TaskT>(in_statement), m_parameters(in_parameters)
    {
    }

    // Not const, because a wide text task redirects its text pointer and length after the base
    // constructor has copied the record.
    Parameters m_parameters;
};

// Stands in where the statement is the only argument, so that such tasks keep the same constructor
// and DoSynchronously shape as the others.
struct NoParameters
{
};

// The class passes itself to its base as a template argument, which gives each task its own
// ODBCTask base type. The inherited constructor takes the statement and the record.
class SQLFetchTask : public StatementTask<SQLFetchTask, NoParameters>
{
public:
    using StatementTask::StatementTask;
    // These three constants belong to the type, so template code can read them without creating a
    // task. A new task class needs its own values; a copied one left unchanged would take on
    // another function's identity.
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLFETCH;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_FETCH;
    static constexpr const char* TASK_NAME = "SQLFetchTask";

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters&)
    {
        return io_statement.SQLFetch();
    }
};

struct SQLFetchScrollParameters
{
    SQLSMALLINT FetchOrientation;
    // Signed, because a relative fetch may go backwards: SQL_FETCH_RELATIVE with -5 asks for the
    // rowset starting five rows before the current one. For SQL_FETCH_NEXT ODBC ignores it.
    SQLLEN FetchOffset;
};

class SQLFetchScrollTask : public StatementTask<SQLFetchScrollTask, SQLFetchScrollParameters>
{
public:
    using StatementTask::StatementTask;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLFETCHSCROLL;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_FETCH_SCROLL;
    static constexpr const char* TASK_NAME = "SQLFetchScrollTask";

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLFetchScroll(in_parameters.FetchOrientation, in_parameters.FetchOffset);
    }
};

// The target and the indicator are written when the call runs, not when the record is made, so
// both must still exist then.
struct SQLGetDataParameters
{
    SQLUSMALLINT Col_or_Param_Num;
    SQLSMALLINT TargetType;
    SQLPOINTER TargetValuePtr;
    // Counted in bytes whatever the target type, as ODBC defines it.
    SQLLEN BufferLength;
    // Receives either a length or a marker such as SQL_NULL_DATA, so it is a signed SQLLEN, 64
    // bits wide on 64-bit platforms.
    SQLLEN* StrLen_or_IndPtr;
};

class SQLGetDataTask : public StatementTask<SQLGetDataTask, SQLGetDataParameters>
{
public:
    using StatementTask::StatementTask;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLGETDATA;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_GET_DATA;
    static constexpr const char* TASK_NAME = "SQLGetDataTask";

    // A length-only call (null target, BufferLength 0) reaches the statement as it is.
    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLGetData(in_parameters.Col_or_Param_Num, in_parameters.TargetType,
                                       in_parameters.TargetValuePtr, in_parameters.BufferLength,
                                       in_parameters.StrLen_or_IndPtr);
    }
};

struct SQLDescribeParamParameters
{
    // ODBC numbers parameters from 1. The value is passed on unchecked, so the range is left to
    // the statement.
    SQLUSMALLINT ParameterNumber;
    SQLSMALLINT* DataTypePtr;
    SQLULEN* ParameterSizePtr;
    SQLSMALLINT* DecimalDigitsPtr;
    SQLSMALLINT* NullablePtr;
};

class SQLDescribeParamTask : public StatementTask<SQLDescribeParamTask, SQLDescribeParamParameters>
{
public:
    using StatementTask::StatementTask;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLDESCRIBEPARAM;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_DESCRIBE_PARAM;
    static constexpr const char* TASK_NAME = "SQLDescribeParamTask";

    // The four pointers are outputs and are forwarded as given, null or not; nothing is tested or
    // dereferenced here.
    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLDescribeParam(in_parameters.ParameterNumber, in_parameters.DataTypePtr,
                                             in_parameters.ParameterSizePtr, in_parameters.DecimalDigitsPtr,
                                             in_parameters.NullablePtr);
    }
};

class SQLMoreResultsTask : public StatementTask<SQLMoreResultsTask, NoParameters>
{
public:
    using StatementTask::StatementTask;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLMORERESULTS;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_MORE_RESULTS;
    static constexpr const char* TASK_NAME = "SQLMoreResultsTask";

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters&)
    {
        return io_statement.SQLMoreResults();
    }
};

struct SQLNumResultColsParameters
{
    // An output: the record carries the address, and the count appears there only once the call
    // has run.
    SQLSMALLINT* ColumnCountPtr;
};

class SQLNumResultColsTask : public StatementTask<SQLNumResultColsTask, SQLNumResultColsParameters>
{
public:
    using StatementTask::StatementTask;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLNUMRESULTCOLS;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_NUM_RESULT_COLS;
    static constexpr const char* TASK_NAME = "SQLNumResultColsTask";

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLNumResultCols(in_parameters.ColumnCountPtr);
    }
};

struct SQLParamDataParameters
{
    // A pointer to a pointer, because SQLParamData hands back the value the application bound for
    // the parameter that now needs data, letting it tell which one to send.
    SQLPOINTER* ValuePtrPtr;
};

class SQLParamDataTask : public StatementTask<SQLParamDataTask, SQLParamDataParameters>
{
public:
    using StatementTask::StatementTask;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLPARAMDATA;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_PARAM_DATA;
    static constexpr const char* TASK_NAME = "SQLParamDataTask";

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLParamData(in_parameters.ValuePtrPtr);
    }
};

struct SQLPutDataParameters
{
    // Only the pointer is kept, unlike the text of a wide SQL statement, so the application must
    // leave this piece of data alone until the task has finished.
    SQLPOINTER DataPtr;
    // Signed because it may hold a marker instead of a size, for example SQL_NULL_DATA for a null
    // value or SQL_NTS for terminated text. It is forwarded untouched, so both keep their meaning.
    SQLLEN StrLen_or_Ind;
};

class SQLPutDataTask : public StatementTask<SQLPutDataTask, SQLPutDataParameters>
{
public:
    using StatementTask::StatementTask;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLPUTDATA;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_PUT_DATA;
    static constexpr const char* TASK_NAME = "SQLPutDataTask";

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLPutData(in_parameters.DataPtr, in_parameters.StrLen_or_Ind);
    }
};

struct SQLSetPosParameters
{
    // ODBC counts rows within the rowset from 1, and 0 applies the operation to every row in it,
    // so 0 must not be filtered out as invalid.
    SQLSETPOSIROW RowNumber;
    SQLUSMALLINT Operation;
    SQLUSMALLINT LockType;
};

class SQLSetPosTask : public StatementTask<SQLSetPosTask, SQLSetPosParameters>
{
public:
    using StatementTask::StatementTask;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLSETPOS;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_SET_POS;
    static constexpr const char* TASK_NAME = "SQLSetPosTask";

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLSetPos(in_parameters.RowNumber, in_parameters.Operation, in_parameters.LockType);
    }
};

class SQLExecuteTask : public StatementTask<SQLExecuteTask, NoParameters>
{
public:
    using StatementTask::StatementTask;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLEXECUTE;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_EXECUTE;
    static constexpr const char* TASK_NAME = "SQLExecuteTask";

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters&)
    {
        // Execution goes through the parent connection, which receives the statement as an
        // argument, whereas fetching calls the statement directly.
        return io_statement.GetParentConnection()->SQLExecute(&io_statement);
    }
};

struct SQLNumParamsParameters
{
    // Written by the statement when the call runs, so it must still point to live memory at that
    // time.
    SQLSMALLINT* ParameterCountPtr;
};

class SQLNumParamsTask : public StatementTask<SQLNumParamsTask, SQLNumParamsParameters>
{
public:
    using StatementTask::StatementTask;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLNUMPARAMS;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_NUM_PARAMS;
    static constexpr const char* TASK_NAME = "SQLNumParamsTask";

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLNumParams(in_parameters.ParameterCountPtr);
    }
};

// Shared by executing directly and preparing, whose arguments are the same; W selects the type of
// the text pointer.
template <bool W>
struct StatementTextParameters
{
    TaskText<W> StatementText;
    // May be SQL_NTS for terminated text. In a wide task object it is replaced by the length that
    // the copying step returns.
    SQLINTEGER TextLength;
};

// A statement function whose only argument is its SQL text. A wide task
// keeps its own copy of the text, so the application may reuse its buffer as
// soon as the first call answered SQL_STILL_EXECUTING; an ANSI task reads the
// application's text when it runs, widened then.
template <typename TaskT, bool W>
class StatementTextTask : public StatementTask<TaskT, StatementTextParameters<W>>
{
public:
    using TaskParameters = StatementTextParameters<W>;

    // The base first copies the record with the application's pointer in it, then the body
    // redirects that copy to the task's own buffer. The caller's record is left unchanged. If
    // copying throws, no task object comes into being. The ANSI form keeps the application's
    // pointer and length as they came.
    StatementTextTask(Statement* in_statement, const TaskParameters& in_parameters)
        : StatementTask<TaskT, TaskParameters>(in_statement, in_parameters)
    {
        if constexpr (W)
        {
            // A negative length other than SQL_NTS throws HY090 here, before the task is posted.
            this->m_parameters.TextLength = CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(
                in_parameters.StatementText, in_parameters.TextLength, m_text);
            // From here on the record points into m_text, so it is usable only while this task
            // lives; a copy of it kept longer would dangle. The cast is needed because the buffer
            // is held as bytes.
            this->m_parameters.StatementText = reinterpret_cast<SQLWCHAR*>(m_text.Get());
        }
    }

protected:
    // The text as the statement's wide methods take it.
    template <typename Call>
    static SQLRETURN WithWideText(const TaskParameters& in_parameters, Call in_call)
    {
        if constexpr (W)
        {
            return in_call(in_parameters.StatementText, in_parameters.TextLength);
        }
        else
        {
            // The widened text lives in this local object, so its pointer is good only until
            // in_call returns. The callback must finish with the text by then and must not store
            // the pointer.
            const WideInput text(in_parameters.StatementText, in_parameters.TextLength, LengthUnit::CHARACTERS);
            return in_call(text.Get(), text.GetLength());
        }
    }

private:
    // Owns the copied characters and releases them with the task. It stays unfilled in an ANSI
    // task.
    Support::AutoArrayPtr<unsigned char> m_text;
};

template <bool W>
class SQLExecDirectTask : public StatementTextTask<SQLExecDirectTask<W>, W>
{
public:
    using StatementTextTask<SQLExecDirectTask<W>, W>::StatementTextTask;
    using TaskParameters = StatementTextParameters<W>;
    // Both text forms carry the same function id, async index and name, so these constants do not
    // tell wide from ANSI.
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLEXECDIRECT;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_EXEC_DIRECT;
    static constexpr const char* TASK_NAME = "SQLExecDirectTask";

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        // The class name in front is required: WithWideText sits in a base that depends on W,
        // where an unqualified name would not be looked up.
        return SQLExecDirectTask::WithWideText(in_parameters, [&](SQLWCHAR* in_text, SQLINTEGER in_length) {
            return io_statement.GetParentConnection()->SQLExecDirectW(&io_statement, in_text, in_length);
        });
    }
};

// Never run on the pool: preparing only parses the text.
template <bool W>
class SQLPrepareTask : public StatementTextTask<SQLPrepareTask<W>, W>
{
public:
    using StatementTextTask<SQLPrepareTask<W>, W>::StatementTextTask;
    using TaskParameters = StatementTextParameters<W>;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLPREPARE;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_PREPARE;
    static constexpr const char* TASK_NAME = "SQLPrepareTask";

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return SQLPrepareTask::WithWideText(in_parameters, [&](SQLWCHAR* in_text, SQLINTEGER in_length) {
            // Preparing calls the statement itself, while direct execution goes through its
            // connection.
            return io_statement.SQLPrepareW(in_text, in_length);
        });
    }
};

template <bool W>
struct SQLDescribeColParameters
{
    SQLUSMALLINT ColumnNumber;
    // An output buffer despite sharing its type with SQL text, so nothing is copied from it into
    // the task.
    TaskText<W> ColumnName;
    // Counted in characters, not bytes: a wide buffer of 64 SQLWCHAR is passed as 64.
    SQLSMALLINT BufferLength;
    SQLSMALLINT* NameLengthPtr;
    SQLSMALLINT* DataTypePtr;
    SQLULEN* ColumnSizePtr;
    SQLSMALLINT* DecimalDigitsPtr;
    SQLSMALLINT* NullablePtr;
};

// Never run on the pool: the wide form hands the caller's buffers to the statement.
template <bool W>
class SQLDescribeColTask : public StatementTask<SQLDescribeColTask<W>, SQLDescribeColParameters<W>>
{
public:
    using StatementTask<SQLDescribeColTask<W>, SQLDescribeColParameters<W>>::StatementTask;
    using TaskParameters = SQLDescribeColParameters<W>;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLDESCRIBECOL;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_DESCRIBE_COL;
    static constexpr const char* TASK_NAME = "SQLDescribeColTask";

    // Each text form has its own body in the source file, since only the ANSI form has a length
    // check and a scratch buffer.
    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters);
};

// No member depends on W; the parameter only makes the wide and ANSI records distinct types. A
// wide record therefore cannot be passed where an ANSI one is expected without rebuilding it.
template <bool W>
struct SQLColAttributeParameters
{
    SQLUSMALLINT ColumnNumber;
    SQLUSMALLINT FieldIdentifier;
    // Receives the result for string fields, while numeric fields use NumericAttributePtr. It is
    // untyped, so FieldIdentifier decides whether it is treated as text.
    SQLPOINTER CharacterAttributePtr;
    // Counted in bytes, so a buffer of 64 two-byte characters is passed as 128.
    SQLSMALLINT BufferLength;
    SQLSMALLINT* StringLengthPtr;
    SQLLEN* NumericAttributePtr;
};

template <bool W>
class SQLColAttributeTask : public StatementTask<SQLColAttributeTask<W>, SQLColAttributeParameters<W>>
{
public:
    using StatementTask<SQLColAttributeTask<W>, SQLColAttributeParameters<W>>::StatementTask;
    using TaskParameters = SQLColAttributeParameters<W>;
    static constexpr ODBCFunctionId FUNCTION_ID = SQL_API_SQLCOLATTRIBUTE;
    static constexpr AsyncConfig::Index ASYNC_INDEX = AsyncConfig::ASYNC_IDX_COL_ATTRIBUTE;
    static constexpr const char* TASK_NAME = "SQLColAttributeTask";

    // The ANSI body converts only string fields and passes all others to the wide body, so a
    // change to the wide one affects both.
    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters);
};

// While an asynchronous task is pending on the statement its attributes stay
// as they are: HY011 "AttrCantBeSetNow" for a cursor attribute of a statement
// prepared by SQLPrepare, HY010 "FuncSeqErr" otherwise.
void RefuseWhileTaskPending(Statement& io_statement, SQLINTEGER in_attribute);

// The kind of value of a statement attribute, standard or the data
// source's own; any other id throws HY092 "InvalidAttrIdent".
Support::AttributeType GetStatementAttributeType(Statement& in_statement, SQLINTEGER in_attribute);

}  // namespace ODBC
}  // namespace Orlek
