// The statement and descriptor exports while the driver issues no such handles: every call
// ends in the frame's invalid-handle answer, with the outputs ODBC defines for it.
#include "ODBC/CInterface/Exports.h"

#include "ODBC/CInterface/ProfileLogger.h"
#include "ODBC/CInterface/CallFrame.h"

using namespace Orlek::ODBC;

namespace
{

template <typename OnInvalid>
SQLRETURN AnswerUnknownHandle(const char* in_functionName, const char* in_text, OnInvalid in_onInvalid)
{
    try
    {
        ProfileLogger logger(in_functionName);
        in_onInvalid();
        logger.LogInvalidHandle(in_text);
        return SQL_INVALID_HANDLE;
    }
    catch (...)
    {
        return ReportDriverCreationFailure(in_functionName);
    }
}

void ZeroDescRecOutputs(SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type, SQLSMALLINT* out_subType,
                        SQLLEN* out_length, SQLSMALLINT* out_precision, SQLSMALLINT* out_scale,
                        SQLSMALLINT* out_nullable)
{
    for (SQLSMALLINT* output : {out_stringLength, out_type, out_subType, out_precision, out_scale, out_nullable})
    {
        if (nullptr != output)
        {
            *output = 0;
        }
    }
    if (nullptr != out_length)
    {
        *out_length = 0;
    }
}

}  // namespace

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLBindCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType, SQLPOINTER TargetValuePtr, SQLLEN BufferLength, SQLLEN* StrLen_or_IndPtr)
{
    (void)StatementHandle;
    (void)ColumnNumber;
    (void)TargetType;
    (void)TargetValuePtr;
    (void)BufferLength;
    (void)StrLen_or_IndPtr;
    return AnswerUnknownHandle("SQLBindCol", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLBindParameter(SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber, SQLSMALLINT InputOutputType, SQLSMALLINT ValueType, SQLSMALLINT ParameterType, SQLULEN ColumnSize, SQLSMALLINT DecimalDigits, SQLPOINTER ParameterValuePtr, SQLLEN BufferLength, SQLLEN* StrLen_or_IndPtr)
{
    (void)StatementHandle;
    (void)ParameterNumber;
    (void)InputOutputType;
    (void)ValueType;
    (void)ParameterType;
    (void)ColumnSize;
    (void)DecimalDigits;
    (void)ParameterValuePtr;
    (void)BufferLength;
    (void)StrLen_or_IndPtr;
    return AnswerUnknownHandle("SQLBindParameter", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLCancel(SQLHSTMT StatementHandle)
{
    (void)StatementHandle;
    return AnswerUnknownHandle("SQLCancel", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT StatementHandle)
{
    (void)StatementHandle;
    return AnswerUnknownHandle("SQLCloseCursor", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColAttribute(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLUSMALLINT FieldIdentifier, SQLPOINTER CharacterAttributePtr, SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr, SQLLEN* NumericAttributePtr)
{
    (void)StatementHandle;
    (void)ColumnNumber;
    (void)FieldIdentifier;
    (void)CharacterAttributePtr;
    (void)BufferLength;
    (void)StringLengthPtr;
    (void)NumericAttributePtr;
    return AnswerUnknownHandle("SQLColAttribute", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLUSMALLINT FieldIdentifier, SQLPOINTER CharacterAttributePtr, SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr, SQLLEN* NumericAttributePtr)
{
    (void)StatementHandle;
    (void)ColumnNumber;
    (void)FieldIdentifier;
    (void)CharacterAttributePtr;
    (void)BufferLength;
    (void)StringLengthPtr;
    (void)NumericAttributePtr;
    return AnswerUnknownHandle("SQLColAttributeW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumnPrivileges(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3, SQLCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)ColumnName;
    (void)NameLength4;
    return AnswerUnknownHandle("SQLColumnPrivileges", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumnPrivilegesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3, SQLWCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)ColumnName;
    (void)NameLength4;
    return AnswerUnknownHandle("SQLColumnPrivilegesW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3, SQLCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)ColumnName;
    (void)NameLength4;
    return AnswerUnknownHandle("SQLColumns", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLColumnsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3, SQLWCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)ColumnName;
    (void)NameLength4;
    return AnswerUnknownHandle("SQLColumnsW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLCopyDesc(SQLHDESC SourceDescHandle, SQLHDESC TargetDescHandle)
{
    (void)SourceDescHandle;
    (void)TargetDescHandle;
    return AnswerUnknownHandle("SQLCopyDesc", "Invalid descriptor handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLCHAR* ColumnName, SQLSMALLINT BufferLength, SQLSMALLINT* NameLengthPtr, SQLSMALLINT* DataTypePtr, SQLULEN* ColumnSizePtr, SQLSMALLINT* DecimalDigitsPtr, SQLSMALLINT* NullablePtr)
{
    (void)StatementHandle;
    (void)ColumnNumber;
    (void)ColumnName;
    (void)BufferLength;
    (void)NameLengthPtr;
    (void)DataTypePtr;
    (void)ColumnSizePtr;
    (void)DecimalDigitsPtr;
    (void)NullablePtr;
    return AnswerUnknownHandle("SQLDescribeCol", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLWCHAR* ColumnName, SQLSMALLINT BufferLength, SQLSMALLINT* NameLengthPtr, SQLSMALLINT* DataTypePtr, SQLULEN* ColumnSizePtr, SQLSMALLINT* DecimalDigitsPtr, SQLSMALLINT* NullablePtr)
{
    (void)StatementHandle;
    (void)ColumnNumber;
    (void)ColumnName;
    (void)BufferLength;
    (void)NameLengthPtr;
    (void)DataTypePtr;
    (void)ColumnSizePtr;
    (void)DecimalDigitsPtr;
    (void)NullablePtr;
    return AnswerUnknownHandle("SQLDescribeColW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber, SQLSMALLINT* DataTypePtr, SQLULEN* ParameterSizePtr, SQLSMALLINT* DecimalDigitsPtr, SQLSMALLINT* NullablePtr)
{
    (void)StatementHandle;
    (void)ParameterNumber;
    (void)DataTypePtr;
    (void)ParameterSizePtr;
    (void)DecimalDigitsPtr;
    (void)NullablePtr;
    return AnswerUnknownHandle("SQLDescribeParam", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLExecDirect(SQLHSTMT StatementHandle, SQLCHAR* StatementText, SQLINTEGER TextLength)
{
    (void)StatementHandle;
    (void)StatementText;
    (void)TextLength;
    return AnswerUnknownHandle("SQLExecDirect", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT StatementHandle, SQLWCHAR* StatementText, SQLINTEGER TextLength)
{
    (void)StatementHandle;
    (void)StatementText;
    (void)TextLength;
    return AnswerUnknownHandle("SQLExecDirectW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLExecute(SQLHSTMT StatementHandle)
{
    (void)StatementHandle;
    return AnswerUnknownHandle("SQLExecute", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLExtendedFetch(SQLHSTMT StatementHandle, SQLUSMALLINT FetchOrientation, SQLLEN FetchOffset, SQLULEN* RowCountPtr, SQLUSMALLINT* RowStatusArray)
{
    (void)StatementHandle;
    (void)FetchOrientation;
    (void)FetchOffset;
    return AnswerUnknownHandle("SQLExtendedFetch", "Invalid statement handle.", [&]() { if (nullptr != RowCountPtr) { *RowCountPtr = 0; } if (nullptr != RowStatusArray) { RowStatusArray[0] = 0; } });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLFetch(SQLHSTMT StatementHandle)
{
    (void)StatementHandle;
    return AnswerUnknownHandle("SQLFetch", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT StatementHandle, SQLSMALLINT FetchOrientation, SQLLEN FetchOffset)
{
    (void)StatementHandle;
    (void)FetchOrientation;
    (void)FetchOffset;
    return AnswerUnknownHandle("SQLFetchScroll", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT StatementHandle, SQLCHAR* PKCatalogName, SQLSMALLINT NameLength1, SQLCHAR* PKSchemaName, SQLSMALLINT NameLength2, SQLCHAR* PKTableName, SQLSMALLINT NameLength3, SQLCHAR* FKCatalogName, SQLSMALLINT NameLength4, SQLCHAR* FKSchemaName, SQLSMALLINT NameLength5, SQLCHAR* FKTableName, SQLSMALLINT NameLength6)
{
    (void)StatementHandle;
    (void)PKCatalogName;
    (void)NameLength1;
    (void)PKSchemaName;
    (void)NameLength2;
    (void)PKTableName;
    (void)NameLength3;
    (void)FKCatalogName;
    (void)NameLength4;
    (void)FKSchemaName;
    (void)NameLength5;
    (void)FKTableName;
    (void)NameLength6;
    return AnswerUnknownHandle("SQLForeignKeys", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLForeignKeysW(SQLHSTMT StatementHandle, SQLWCHAR* PKCatalogName, SQLSMALLINT NameLength1, SQLWCHAR* PKSchemaName, SQLSMALLINT NameLength2, SQLWCHAR* PKTableName, SQLSMALLINT NameLength3, SQLWCHAR* FKCatalogName, SQLSMALLINT NameLength4, SQLWCHAR* FKSchemaName, SQLSMALLINT NameLength5, SQLWCHAR* FKTableName, SQLSMALLINT NameLength6)
{
    (void)StatementHandle;
    (void)PKCatalogName;
    (void)NameLength1;
    (void)PKSchemaName;
    (void)NameLength2;
    (void)PKTableName;
    (void)NameLength3;
    (void)FKCatalogName;
    (void)NameLength4;
    (void)FKSchemaName;
    (void)NameLength5;
    (void)FKTableName;
    (void)NameLength6;
    return AnswerUnknownHandle("SQLForeignKeysW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetCursorName(SQLHSTMT StatementHandle, SQLCHAR* CursorName, SQLSMALLINT BufferLength, SQLSMALLINT* NameLengthPtr)
{
    (void)StatementHandle;
    (void)CursorName;
    (void)BufferLength;
    return AnswerUnknownHandle("SQLGetCursorName", "Invalid statement handle.", [&]() { if (nullptr != NameLengthPtr) { *NameLengthPtr = 0; } });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetCursorNameW(SQLHSTMT StatementHandle, SQLWCHAR* CursorName, SQLSMALLINT BufferLength, SQLSMALLINT* NameLengthPtr)
{
    (void)StatementHandle;
    (void)CursorName;
    (void)BufferLength;
    return AnswerUnknownHandle("SQLGetCursorNameW", "Invalid statement handle.", [&]() { if (nullptr != NameLengthPtr) { *NameLengthPtr = 0; } });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetData(SQLHSTMT StatementHandle, SQLUSMALLINT Col_or_Param_Num, SQLSMALLINT TargetType, SQLPOINTER TargetValuePtr, SQLLEN BufferLength, SQLLEN* StrLen_or_IndPtr)
{
    (void)StatementHandle;
    (void)Col_or_Param_Num;
    (void)TargetType;
    (void)TargetValuePtr;
    (void)BufferLength;
    (void)StrLen_or_IndPtr;
    return AnswerUnknownHandle("SQLGetData", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescField(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier, SQLPOINTER ValuePtr, SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
{
    (void)DescriptorHandle;
    (void)RecNumber;
    (void)FieldIdentifier;
    (void)ValuePtr;
    (void)BufferLength;
    (void)StringLengthPtr;
    return AnswerUnknownHandle("SQLGetDescField", "Invalid descriptor handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescFieldW(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier, SQLPOINTER ValuePtr, SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
{
    (void)DescriptorHandle;
    (void)RecNumber;
    (void)FieldIdentifier;
    (void)ValuePtr;
    (void)BufferLength;
    (void)StringLengthPtr;
    return AnswerUnknownHandle("SQLGetDescFieldW", "Invalid descriptor handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescRec(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLCHAR* Name, SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr, SQLSMALLINT* TypePtr, SQLSMALLINT* SubTypePtr, SQLLEN* LengthPtr, SQLSMALLINT* PrecisionPtr, SQLSMALLINT* ScalePtr, SQLSMALLINT* NullablePtr)
{
    (void)DescriptorHandle;
    (void)RecNumber;
    (void)Name;
    (void)BufferLength;
    (void)StringLengthPtr;
    (void)TypePtr;
    (void)SubTypePtr;
    (void)LengthPtr;
    (void)PrecisionPtr;
    (void)ScalePtr;
    (void)NullablePtr;
    return AnswerUnknownHandle("SQLGetDescRec", "Invalid descriptor handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescRecW(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLWCHAR* Name, SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr, SQLSMALLINT* TypePtr, SQLSMALLINT* SubTypePtr, SQLLEN* LengthPtr, SQLSMALLINT* PrecisionPtr, SQLSMALLINT* ScalePtr, SQLSMALLINT* NullablePtr)
{
    (void)DescriptorHandle;
    (void)RecNumber;
    (void)Name;
    (void)BufferLength;
    return AnswerUnknownHandle("SQLGetDescRecW", "Invalid descriptor handle.", [&]() { ZeroDescRecOutputs(StringLengthPtr, TypePtr, SubTypePtr, LengthPtr, PrecisionPtr, ScalePtr, NullablePtr); });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr, SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
{
    (void)StatementHandle;
    (void)Attribute;
    (void)ValuePtr;
    (void)BufferLength;
    (void)StringLengthPtr;
    return AnswerUnknownHandle("SQLGetStmtAttr", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr, SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
{
    (void)StatementHandle;
    (void)Attribute;
    (void)ValuePtr;
    (void)BufferLength;
    (void)StringLengthPtr;
    return AnswerUnknownHandle("SQLGetStmtAttrW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
{
    (void)StatementHandle;
    (void)DataType;
    return AnswerUnknownHandle("SQLGetTypeInfo", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
{
    (void)StatementHandle;
    (void)DataType;
    return AnswerUnknownHandle("SQLGetTypeInfoW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLMoreResults(SQLHSTMT StatementHandle)
{
    (void)StatementHandle;
    return AnswerUnknownHandle("SQLMoreResults", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLNumParams(SQLHSTMT StatementHandle, SQLSMALLINT* ParameterCountPtr)
{
    (void)StatementHandle;
    (void)ParameterCountPtr;
    return AnswerUnknownHandle("SQLNumParams", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT StatementHandle, SQLSMALLINT* ColumnCountPtr)
{
    (void)StatementHandle;
    (void)ColumnCountPtr;
    return AnswerUnknownHandle("SQLNumResultCols", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLParamData(SQLHSTMT StatementHandle, SQLPOINTER* ValuePtrPtr)
{
    (void)StatementHandle;
    (void)ValuePtrPtr;
    return AnswerUnknownHandle("SQLParamData", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLPrepare(SQLHSTMT StatementHandle, SQLCHAR* StatementText, SQLINTEGER TextLength)
{
    (void)StatementHandle;
    (void)StatementText;
    (void)TextLength;
    return AnswerUnknownHandle("SQLPrepare", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLPrepareW(SQLHSTMT StatementHandle, SQLWCHAR* StatementText, SQLINTEGER TextLength)
{
    (void)StatementHandle;
    (void)StatementText;
    (void)TextLength;
    return AnswerUnknownHandle("SQLPrepareW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    return AnswerUnknownHandle("SQLPrimaryKeys", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLPrimaryKeysW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    return AnswerUnknownHandle("SQLPrimaryKeysW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* ProcName, SQLSMALLINT NameLength3, SQLCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)ProcName;
    (void)NameLength3;
    (void)ColumnName;
    (void)NameLength4;
    return AnswerUnknownHandle("SQLProcedureColumns", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProcedureColumnsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* ProcName, SQLSMALLINT NameLength3, SQLWCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)ProcName;
    (void)NameLength3;
    (void)ColumnName;
    (void)NameLength4;
    return AnswerUnknownHandle("SQLProcedureColumnsW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProcedures(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* ProcName, SQLSMALLINT NameLength3)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)ProcName;
    (void)NameLength3;
    return AnswerUnknownHandle("SQLProcedures", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLProceduresW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* ProcName, SQLSMALLINT NameLength3)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)ProcName;
    (void)NameLength3;
    return AnswerUnknownHandle("SQLProceduresW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLPutData(SQLHSTMT StatementHandle, SQLPOINTER DataPtr, SQLLEN StrLen_or_Ind)
{
    (void)StatementHandle;
    (void)DataPtr;
    (void)StrLen_or_Ind;
    return AnswerUnknownHandle("SQLPutData", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLRowCount(SQLHSTMT StatementHandle, SQLLEN* RowCountPtr)
{
    (void)StatementHandle;
    return AnswerUnknownHandle("SQLRowCount", "Invalid statement handle.", [&]() { if (nullptr != RowCountPtr) { *RowCountPtr = -1; } });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetCursorName(SQLHSTMT StatementHandle, SQLCHAR* CursorName, SQLSMALLINT NameLength)
{
    (void)StatementHandle;
    (void)CursorName;
    (void)NameLength;
    return AnswerUnknownHandle("SQLSetCursorName", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetCursorNameW(SQLHSTMT StatementHandle, SQLWCHAR* CursorName, SQLSMALLINT NameLength)
{
    (void)StatementHandle;
    (void)CursorName;
    (void)NameLength;
    return AnswerUnknownHandle("SQLSetCursorNameW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetDescField(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier, SQLPOINTER ValuePtr, SQLINTEGER BufferLength)
{
    (void)DescriptorHandle;
    (void)RecNumber;
    (void)FieldIdentifier;
    (void)ValuePtr;
    (void)BufferLength;
    return AnswerUnknownHandle("SQLSetDescField", "Invalid descriptor handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetDescFieldW(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier, SQLPOINTER ValuePtr, SQLINTEGER BufferLength)
{
    (void)DescriptorHandle;
    (void)RecNumber;
    (void)FieldIdentifier;
    (void)ValuePtr;
    (void)BufferLength;
    return AnswerUnknownHandle("SQLSetDescFieldW", "Invalid descriptor handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetDescRec(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT Type, SQLSMALLINT SubType, SQLLEN Length, SQLSMALLINT Precision, SQLSMALLINT Scale, SQLPOINTER DataPtr, SQLLEN* StringLengthPtr, SQLLEN* IndicatorPtr)
{
    (void)DescriptorHandle;
    (void)RecNumber;
    (void)Type;
    (void)SubType;
    (void)Length;
    (void)Precision;
    (void)Scale;
    (void)DataPtr;
    (void)StringLengthPtr;
    (void)IndicatorPtr;
    return AnswerUnknownHandle("SQLSetDescRec", "Invalid descriptor handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetPos(SQLHSTMT StatementHandle, SQLSETPOSIROW RowNumber, SQLUSMALLINT Operation, SQLUSMALLINT LockType)
{
    (void)StatementHandle;
    (void)RowNumber;
    (void)Operation;
    (void)LockType;
    return AnswerUnknownHandle("SQLSetPos", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr, SQLINTEGER StringLength)
{
    (void)StatementHandle;
    (void)Attribute;
    (void)ValuePtr;
    (void)StringLength;
    return AnswerUnknownHandle("SQLSetStmtAttr", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr, SQLINTEGER StringLength)
{
    (void)StatementHandle;
    (void)Attribute;
    (void)ValuePtr;
    (void)StringLength;
    return AnswerUnknownHandle("SQLSetStmtAttrW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3, SQLUSMALLINT Scope, SQLUSMALLINT Nullable)
{
    (void)StatementHandle;
    (void)IdentifierType;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)Scope;
    (void)Nullable;
    return AnswerUnknownHandle("SQLSpecialColumns", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSpecialColumnsW(SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3, SQLUSMALLINT Scope, SQLUSMALLINT Nullable)
{
    (void)StatementHandle;
    (void)IdentifierType;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)Scope;
    (void)Nullable;
    return AnswerUnknownHandle("SQLSpecialColumnsW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLStatistics(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3, SQLUSMALLINT Unique, SQLUSMALLINT Reserved)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)Unique;
    (void)Reserved;
    return AnswerUnknownHandle("SQLStatistics", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLStatisticsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3, SQLUSMALLINT Unique, SQLUSMALLINT Reserved)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)Unique;
    (void)Reserved;
    return AnswerUnknownHandle("SQLStatisticsW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    return AnswerUnknownHandle("SQLTablePrivileges", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTablePrivilegesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    return AnswerUnknownHandle("SQLTablePrivilegesW", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTables(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3, SQLCHAR* TableType, SQLSMALLINT NameLength4)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)TableType;
    (void)NameLength4;
    return AnswerUnknownHandle("SQLTables", "Invalid statement handle.", []() {  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLTablesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3, SQLWCHAR* TableType, SQLSMALLINT NameLength4)
{
    (void)StatementHandle;
    (void)CatalogName;
    (void)NameLength1;
    (void)SchemaName;
    (void)NameLength2;
    (void)TableName;
    (void)NameLength3;
    (void)TableType;
    (void)NameLength4;
    return AnswerUnknownHandle("SQLTablesW", "Invalid statement handle.", []() {  });
}
