// The work of the statement functions with text that go through the dispatcher, for both text forms.
#include "ODBC/CInterface/StatementTasks.h"

#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Attributes/StatementAttributesInfo.h"
#include "ODBC/CInterface/AnsiStrings.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/StepUtilities.h"

#include <algorithm>
#include <limits>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Passes column descriptions, column attributes and attribute checks on to a statement for wide
// and narrow callers. The wide forms hand the caller's arguments to the statement unchanged. The
// narrow forms call the same wide statement methods, but through a helper that lends them a wide
// scratch buffer and is given the connection's application encoding, looked up here. Two further
// functions serve attribute calls: one throws while a task is pending, the other finds an
// attribute's type.
Support::EncodingType ApplicationEncoding(Statement& in_statement)
{
    return in_statement.GetParentConnection()->GetAppCharEncoding();
}

}  // namespace

template <>
SQLRETURN SQLDescribeColTask<true>::DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
{
    return io_statement.SQLDescribeColW(in_parameters.ColumnNumber, in_parameters.ColumnName,
                                        in_parameters.BufferLength, in_parameters.NameLengthPtr,
                                        in_parameters.DataTypePtr, in_parameters.ColumnSizePtr,
                                        in_parameters.DecimalDigitsPtr, in_parameters.NullablePtr);
}

template <>
SQLRETURN SQLDescribeColTask<false>::DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
{
    // The length matters only when there is a buffer to fill: a null ColumnName with a length of
    // -1 passes this test, while a real buffer with -1 is refused before the statement is touched.
    if ((nullptr != in_parameters.ColumnName) && (0 > in_parameters.BufferLength))
    {
        return RefuseBufferLength(io_statement.GetDiagManager());
    }
    // Only the name needs converting, so the number pointers go straight to the statement.
    // NameLengthPtr goes to both the helper and the statement, so the two work on the same length
    // variable.
    return CallWithNarrowCharacters(io_statement.GetDiagManager(), ApplicationEncoding(io_statement),
                                    in_parameters.ColumnName, in_parameters.BufferLength, in_parameters.NameLengthPtr,
                                    [&](SQLWCHAR* io_scratch, SQLINTEGER in_scratchLength) {
                                        return io_statement.SQLDescribeColW(
                                            in_parameters.ColumnNumber, io_scratch, ToSmallLength(in_scratchLength),
                                            in_parameters.NameLengthPtr, in_parameters.DataTypePtr,
                                            in_parameters.ColumnSizePtr, in_parameters.DecimalDigitsPtr,
                                            in_parameters.NullablePtr);
                                    });
}

template <>
SQLRETURN SQLColAttributeTask<true>::DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
{
    return io_statement.SQLColAttributeW(in_parameters.ColumnNumber, in_parameters.FieldIdentifier,
                                         in_parameters.CharacterAttributePtr, in_parameters.BufferLength,
                                         in_parameters.StringLengthPtr, in_parameters.NumericAttributePtr);
}

template <>
SQLRETURN SQLColAttributeTask<false>::DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
{
    // Only string fields carry text to convert. The ODBC field identifier arrives unsigned but is
    // tested as a signed 16-bit value, so 65535 is looked up as -1.
    if (!DescriptorHelper::IsStringField(static_cast<std::int16_t>(in_parameters.FieldIdentifier)))
    {
        // The record is rebuilt member by member because the wide and narrow parameter records are
        // separate types, even though their members match.
        return SQLColAttributeTask<true>::DoSynchronously(
            io_statement, {in_parameters.ColumnNumber, in_parameters.FieldIdentifier,
                           in_parameters.CharacterAttributePtr, in_parameters.BufferLength,
                           in_parameters.StringLengthPtr, in_parameters.NumericAttributePtr});
    }
    // SQLColAttribute measures its buffer in bytes, whereas SQLDescribeCol counts characters,
    // hence a different helper from the one used there.
    return CallWithNarrowBytes(io_statement.GetDiagManager(), ApplicationEncoding(io_statement),
                               in_parameters.CharacterAttributePtr, in_parameters.BufferLength,
                               in_parameters.StringLengthPtr, [&](SQLWCHAR* io_scratch, SQLINTEGER in_scratchLength) {
                                   return io_statement.SQLColAttributeW(
                                       in_parameters.ColumnNumber, in_parameters.FieldIdentifier, io_scratch,
                                       ToSmallLength(in_scratchLength), in_parameters.StringLengthPtr,
                                       in_parameters.NumericAttributePtr);
                               });
}

void RefuseWhileTaskPending(Statement& io_statement, SQLINTEGER in_attribute)
{
    Support::DiagState state = Support::DIAG_FUNC_SQNCE_ERR;
    const char* key = MSG_KEY("FuncSeqErr");
    bool isPending = false;
    {
        // The task pointer and the prepared flag are read under one lock so that they describe the
        // same moment. The lock ends with this block, before the step message or the throw.
        Support::CriticalSectionLock lock(io_statement.GetTaskCondition());
        isPending = io_statement.IsAsyncEnabledLocked() && (nullptr != io_statement.GetTask());
        // The cursor answer needs all three conditions; a pending task alone keeps the sequence
        // error set above.
        if (isPending && Statement::IsSpecialAttrToSetOnStmt(in_attribute) && io_statement.GetPreparedBySQLPrepare())
        {
            state = Support::DIAG_ATTR_CANNOT_BE_SET_NOW;
            key = MSG_KEY("AttrCantBeSetNow");
        }
    }
    if (!isPending)
    {
        Support::StepUtilities::SendStepMessage("LookedForTask_SQLSetStmtAttr");
        return;
    }
    ORLEK_THROW(Support::ErrorException(state, Support::ODBC_ERROR, Support::orlek_wstring(key)));
}

Support::AttributeType GetStatementAttributeType(Statement& in_statement, SQLINTEGER in_attribute)
{
    const StatementAttributesInfo& standard = StatementAttributesInfo::GetInstance();
    // The standard table is asked first, so an id known to both sides gets its standard type.
    if (standard.IsStatementAttribute(in_attribute))
    {
        return standard.GetAttributeType(in_attribute);
    }
    StatementAttributes* attributes = in_statement.GetAttributes();
    if (attributes->IsCustomAttribute(in_attribute))
    {
        return attributes->GetCustomAttributeType(in_attribute);
    }
    // This call must not return, since no value is returned after it.
    ThrowUnknownAttribute(in_attribute);
}

}  // namespace ODBC
}  // namespace Orlek
