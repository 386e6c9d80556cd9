// The work of the statement functions with text that go through the dispatcher, for both text forms.
#include "ODBC/CInterface/StatementTasks.h"

#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Attributes/StatementAttributesInfo.h"
#include "ODBC/CInterface/AnsiStrings.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"

#include <algorithm>
#include <limits>

namespace Orlek
{
namespace ODBC
{

namespace
{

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
    if ((nullptr != in_parameters.ColumnName) && (0 > in_parameters.BufferLength))
    {
        return RefuseBufferLength(io_statement.GetDiagManager());
    }
    NarrowOutput name(in_parameters.ColumnName, in_parameters.BufferLength, LengthUnit::CHARACTERS);
    const SQLRETURN result = io_statement.SQLDescribeColW(
        in_parameters.ColumnNumber, name.GetScratch(), ToSmallLength(name.GetScratchLength()),
        in_parameters.NameLengthPtr, in_parameters.DataTypePtr, in_parameters.ColumnSizePtr,
        in_parameters.DecimalDigitsPtr, in_parameters.NullablePtr);
    return name.Finish(result, in_parameters.NameLengthPtr, &io_statement.GetDiagManager(),
                       ApplicationEncoding(io_statement));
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
    if (!DescriptorHelper::IsStringField(static_cast<std::int16_t>(in_parameters.FieldIdentifier)))
    {
        return SQLColAttributeTask<true>::DoSynchronously(
            io_statement, {in_parameters.ColumnNumber, in_parameters.FieldIdentifier,
                           in_parameters.CharacterAttributePtr, in_parameters.BufferLength,
                           in_parameters.StringLengthPtr, in_parameters.NumericAttributePtr});
    }
    if (0 > in_parameters.BufferLength)
    {
        return RefuseBufferLength(io_statement.GetDiagManager());
    }
    NarrowOutput text(in_parameters.CharacterAttributePtr, in_parameters.BufferLength, LengthUnit::BYTES);
    const SQLRETURN result = io_statement.SQLColAttributeW(
        in_parameters.ColumnNumber, in_parameters.FieldIdentifier, text.GetScratch(),
        ToSmallLength(text.GetScratchLength()), in_parameters.StringLengthPtr, in_parameters.NumericAttributePtr);
    BytesToCharacters(in_parameters.StringLengthPtr);
    return text.Finish(result, in_parameters.StringLengthPtr, &io_statement.GetDiagManager(),
                       ApplicationEncoding(io_statement));
}

void RefuseWhileTaskPending(Statement& io_statement, SQLINTEGER in_attribute)
{
    Support::DiagState state = Support::DIAG_FUNC_SQNCE_ERR;
    const char* key = MSG_KEY("FuncSeqErr");
    {
        Support::CriticalSectionLock lock(io_statement.GetTaskCondition());
        if (!io_statement.IsAsyncEnabledLocked() || (nullptr == io_statement.GetTask()))
        {
            return;
        }
        if (Statement::IsSpecialAttrToSetOnStmt(in_attribute) && io_statement.GetPreparedBySQLPrepare())
        {
            state = Support::DIAG_ATTR_CANNOT_BE_SET_NOW;
            key = MSG_KEY("AttrCantBeSetNow");
        }
    }
    ORLEK_THROW(Support::ErrorException(state, Support::ODBC_ERROR, Support::orlek_wstring(key)));
}

Support::AttributeType GetStatementAttributeType(Statement& in_statement, SQLINTEGER in_attribute)
{
    const StatementAttributesInfo& standard = StatementAttributesInfo::GetInstance();
    if (standard.IsStatementAttribute(in_attribute))
    {
        return standard.GetAttributeType(in_attribute);
    }
    StatementAttributes* attributes = in_statement.GetAttributes();
    if (attributes->IsCustomAttribute(in_attribute))
    {
        return attributes->GetCustomAttributeType(in_attribute);
    }
    ThrowUnknownAttribute(in_attribute);
}

}  // namespace ODBC
}  // namespace Orlek
