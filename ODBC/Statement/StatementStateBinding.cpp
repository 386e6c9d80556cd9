// The root state's descriptor work: binding columns and parameters, describing columns and their attributes.
#include "ODBC/Statement/StatementState.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Attributes/InfoValue.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/AppDescriptorLock.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"
#include "Support/TypeConversionInfo.h"

#include <sqlext.h>

#include <limits>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Translates the ODBC binding and column description calls into reads and writes of the
// statement's descriptors. SQLBindCol works on the ARD, SQLBindParameter fills the APD and IPD as
// a pair, and the describing methods read the IRD under its lock. Both bind methods clean up in a
// catch block and rethrow, so a failed call does not leave a record it has just created. Numeric
// fields pass through untyped pointers, which is why the small templates fix the width of each
// value.
const char* const CLASS_NAME = "StatementState";

// Being marked as not returning lets callers use it as the last statement of a switch case or
// branch without a break or return.
[[noreturn]] void Throw(Support::DiagState in_state, const char* in_key)
{
    ORLEK_THROW(Support::ErrorException(in_state, Support::ODBC_ERROR, Support::orlek_wstring(in_key)));
}

bool IsDescribeSizeFromPrecision(Connection& io_connection)
{
    DSI::IDriver* driver = io_connection.GetDSIConnection().GetParentEnvironment()->GetParentDriver();
    // The property belongs to the driver, so the answer is the same for all its connections. Only
    // the value 1 turns the behaviour on.
    return 1 == InfoValue::AsUInt64(driver->GetProperty(DSI::DSI_DRIVER_DESCRIBE_SIZE_FROM_PRECISION));
}

// Picks out the types whose decimal digits mean fractions of a second. Of the intervals only those
// ending in seconds count: SQL_INTERVAL_DAY_TO_SECOND qualifies, SQL_INTERVAL_DAY_TO_MINUTE does
// not.
bool IsFractionalSecondsType(std::int16_t in_sqlType, Support::SqlDataTypeUtilities& in_utilities)
{
    return in_utilities.IsTimeType(in_sqlType) || (SQL_INTERVAL_SECOND == in_sqlType) ||
           (SQL_INTERVAL_DAY_TO_SECOND == in_sqlType) || (SQL_INTERVAL_HOUR_TO_SECOND == in_sqlType) ||
           (SQL_INTERVAL_MINUTE_TO_SECOND == in_sqlType);
}

// A numeric IRD field read at its width and widened by its own signedness.
template <typename T>
std::int64_t ReadWidened(ImplRowDescriptor& io_ird, DiagManager* in_warnings, std::uint16_t in_column,
                         std::int16_t in_fieldId)
{
    // T has to match the stored width and sign of the field, because GetField sees only an untyped
    // address. The 16 bits 0xFFFF widen to -1 as std::int16_t but to 65535 as std::uint16_t.
    T value = 0;
    io_ird.GetField(in_warnings, in_column, in_fieldId, &value, 0, nullptr, false);
    return static_cast<std::int64_t>(value);
}

// SetField takes numbers by address, so this gives the value one. Callers spell out T to fix the
// width, since a deduced type could be wider or narrower than the field. Pointer fields are not
// passed this way: they go to SetField directly, as the pointer itself.
template <typename T>
void SetRecordField(Descriptor& io_descriptor, std::uint16_t in_record, std::int16_t in_fieldId, T in_value)
{
    io_descriptor.SetField(in_record, in_fieldId, &in_value, 0);
}

// A descriptor counts its records in SQL_DESC_COUNT, an SQLSMALLINT: a record beyond it would wrap the count
// negative and leave the descriptor unusable, so such a number is refused before anything changes.
void RefuseUncountableRecord(std::uint16_t in_record)
{
    // Record 32767 is the last one accepted. 32768 would become -32768 in a signed 16-bit count.
    if (in_record > static_cast<std::uint16_t>(std::numeric_limits<SQLSMALLINT>::max()))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidDescIndex")));
    }
}

}  // namespace

void StatementState::SQLBindCol(std::uint16_t in_column, std::int16_t in_cType, void* in_target,
                                std::int64_t in_bufferLength, std::int64_t* in_lengthOrIndicator)
{
    Enter(CLASS_NAME, "SQLBindCol");
    // This check and the two after it stand outside the try block, so a call they refuse leaves an
    // existing binding alone.
    RefuseUncountableRecord(in_column);
    // Column 0 is the bookmark column in ODBC.
    if (0 == in_column)
    {
        Throw(Support::DIAG_OPTL_FEAT_NOT_IMPLD, MSG_KEY("BookmarkColumnNotSupported"));
    }
    Connection& connection = *m_statement.GetParentConnection();
    // A null target asks for unbinding, where the C type has no meaning, so the type is checked
    // only when there is a buffer to fill.
    if ((nullptr != in_target) &&
        !connection.GetDSIConnection().GetTypeConversionInfo()->IsSupportedCType(in_cType))
    {
        Throw(Support::DIAG_OPTL_FEAT_NOT_IMPLD, MSG_KEY("SqlCTypeNotSupported"));
    }
    AppDescriptor* ard = m_statement.GetARD();
    ORLEK_ASSERT(nullptr != ard);
    try
    {
        // A limit of 0 means that no maximum is stated, which switches the check off. With a limit
        // of 100, column 100 passes and column 101 is refused. The check lies inside the try
        // block, so a refusal here also goes through the handler that drops the record.
        const std::uint64_t maxColumns = InfoValue::AsUInt64(connection.GetInfo(SQL_MAX_COLUMNS_IN_SELECT));
        if ((0 != static_cast<std::uint16_t>(maxColumns)) &&
            (in_column > static_cast<std::uint16_t>(maxColumns)))
        {
            Throw(Support::DIAG_INVALID_DSCPTR_INDEX, MSG_KEY("InvalidDescIndex"));
        }
        if (nullptr == in_target)
        {
            // Unbinding removes the whole record rather than clearing its fields.
            ard->DropRecord(in_column);
            return;
        }
        // The caller's single pointer is passed twice because the descriptor keeps the length and
        // the indicator as separate fields, while SQLBindCol offers one address for both.
        ard->SqlBindCol(in_column, in_cType, in_bufferLength, in_target, in_lengthOrIndicator,
                        in_lengthOrIndicator);
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(m_statement.GetLog(), ODBC_LOG_NAMESPACE, CLASS_NAME,
                                                     "SQLBindCol");
        // A failed bind leaves the column unbound.
        ard->DropRecord(in_column);
        throw;
    }
}

// Binds in a fixed order: the pre-hook, the checks, the two locks, the descriptor fields and the
// post-hook. The checks come before the locks, so a refused call changes no descriptor field
// itself. Once writing has begun, the catch block decides what has to be taken back.
void StatementState::SQLBindParameter(std::uint16_t in_parameter, std::int16_t in_inputOutputType,
                                      std::int16_t in_cType, std::int16_t in_sqlType,
                                      std::uint64_t in_columnSize, std::int16_t in_decimalDigits,
                                      void* in_value, std::int64_t in_bufferLength,
                                      std::int64_t* in_lengthOrIndicator)
{
    Enter(CLASS_NAME, "SQLBindParameter");
    DSI::ODBCSemantics* semantics = Driver::GetDriver()->GetSemantics();
    DSI::IStatement* dsiStatement = &m_statement.GetDSIStatement();
    // Semantics are optional, and without them both hooks are skipped. The pre-hook runs ahead of
    // the checks so that they judge the arguments as it leaves them.
    if (nullptr != semantics)
    {
        semantics->SqlBindParameterPreHook(dsiStatement, in_parameter, in_inputOutputType, in_cType,
                                           in_sqlType, in_columnSize, in_decimalDigits, in_value,
                                           in_bufferLength, in_lengthOrIndicator);
    }
    // The number as the hook leaves it is the one bound.
    RefuseUncountableRecord(in_parameter);
    DSI::IConnection& dsiConnection = m_statement.GetParentConnection()->GetDSIConnection();
    const Support::TypeConversionInfo& conversions = *dsiConnection.GetTypeConversionInfo();
    // Each type is checked alone before the pair, so the caller learns whether the C type, the SQL
    // type or only their combination is the problem.
    if (!conversions.IsSupportedCType(in_cType))
    {
        Throw(Support::DIAG_INVALID_APP_BUFFER_TYPE, MSG_KEY("SqlCTypeNotSupported"));
    }
    if (!conversions.IsSupportedSQLType(in_sqlType))
    {
        Throw(Support::DIAG_INVALID_SQL_DATA_TYPE, MSG_KEY("SqlTypeNotSupported"));
    }
    if (!conversions.CanConvertCToSql(in_cType, in_sqlType))
    {
        Throw(Support::DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, MSG_KEY("DataConvNotSupported"));
    }
    // Only a pure output parameter is refused here, as its null buffer is said to have room for
    // data. A null value for an input parameter passes, since NULL can be sent through the
    // indicator, and so does a null buffer of length 0.
    if ((SQL_PARAM_OUTPUT == in_inputOutputType) && (nullptr == in_value) &&
        ((SQL_C_CHAR == in_cType) || (SQL_C_BINARY == in_cType)) && (in_bufferLength > 0))
    {
        Throw(Support::DIAG_INVALID_NULL_PTR, MSG_KEY("InvalidArgumentValue"));
    }
    AppDescriptor& apd = *m_statement.GetAPD();
    ImplParamDescriptor& ipd = *m_statement.GetIPD();
    // A shared APD may be held by another statement's run: the wait gives way to a teardown of this one.
    const AppDescriptorLock apdLock(apd);
    // Taken after the APD lock and held with it to the end, so nobody who takes these locks sees
    // half a binding. Code that needs both must keep this order, or two threads could each wait
    // for the other.
    Support::CriticalSectionLock ipdLock(ipd.GetCriticalSection());
    // The counts are noted under the locks and before the first write, so that the handler can
    // tell whether this call added a record. If the count was 2 and binding parameter 3 made it 3,
    // the difference shows that record 3 is new.
    const std::int16_t apdCount = apd.GetHeader().GetCount();
    const std::int16_t ipdCount = ipd.GetHeader().GetCount();
    try
    {
        // Length and indicator share the caller's one pointer, as in SQLBindCol.
        apd.SetField(in_parameter, SQL_DESC_OCTET_LENGTH_PTR, in_lengthOrIndicator, 0);
        apd.SetField(in_parameter, SQL_DESC_INDICATOR_PTR, in_lengthOrIndicator, 0);
        // The type is set before length, precision and scale, because in ODBC setting a type gives
        // those fields its defaults and would overwrite values written earlier.
        SetRecordField<std::int16_t>(apd, in_parameter, SQL_DESC_CONCISE_TYPE, in_cType);
        SetRecordField<std::int64_t>(apd, in_parameter, SQL_DESC_OCTET_LENGTH, in_bufferLength);
        SetRecordField<std::int16_t>(ipd, in_parameter, SQL_DESC_CONCISE_TYPE, in_sqlType);
        SetRecordField<std::int16_t>(ipd, in_parameter, SQL_DESC_PARAMETER_TYPE, in_inputOutputType);
        Support::SqlDataTypeUtilities& sqlTypes = *dsiConnection.GetSqlDataTypeUtilities();
        // The SQL type decides what column size and decimal digits mean. A size of 50 for
        // SQL_VARCHAR becomes the length 50, while 10 and 2 for SQL_DECIMAL become precision 10
        // and scale 2. A type that matches no branch gets none of these fields from this call.
        if (sqlTypes.IsCharacterOrBinaryType(in_sqlType))
        {
            SetRecordField<std::uint64_t>(ipd, in_parameter, SQL_DESC_LENGTH, in_columnSize);
        }
        else if (sqlTypes.IsExactNumericType(in_sqlType))
        {
            SetRecordField<std::int16_t>(ipd, in_parameter, SQL_DESC_PRECISION,
                                         static_cast<std::int16_t>(in_columnSize));
            SetRecordField<std::int16_t>(ipd, in_parameter, SQL_DESC_SCALE, in_decimalDigits);
        }
        else if (sqlTypes.IsIntegerType(in_sqlType))
        {
            // Size and digits are not used for integers; what may need adjusting is the sign. The
            // SQL type code does not say whether an integer is unsigned, so for an input parameter
            // the C type's metadata is consulted as well. The FindRecord results are used without
            // a null test because the SetField calls above have already addressed both records.
            bool isUnsigned = false;
            if ((SQL_PARAM_INPUT == in_inputOutputType) &&
                dsiConnection.GetSqlCDataTypeUtilities()->ChangeSignedness(
                    *apd.FindRecord(in_parameter)->GetData()->GetMetadata(),
                    *ipd.FindRecord(in_parameter)->GetMetadata(), isUnsigned))
            {
                SetRecordField<std::int16_t>(ipd, in_parameter, SQL_DESC_UNSIGNED,
                                             isUnsigned ? SQL_TRUE : SQL_FALSE);
            }
        }
        else if (sqlTypes.IsApproximateNumericType(in_sqlType))
        {
            // Decimal digits have no meaning for a floating-point type, so only the precision is
            // stored.
            SetRecordField<std::int16_t>(ipd, in_parameter, SQL_DESC_PRECISION,
                                         static_cast<std::int16_t>(in_columnSize));
        }
        else if (IsFractionalSecondsType(in_sqlType, sqlTypes))
        {
            // Here the precision comes from the decimal digits and not from the column size:
            // SQL_INTERVAL_SECOND with 3 digits is stored with precision 3.
            SetRecordField<std::int16_t>(ipd, in_parameter, SQL_DESC_PRECISION, in_decimalDigits);
        }
        // The data pointer goes in last. In ODBC it is the field that makes a record bound, and
        // changing other fields afterwards can unbind it again.
        apd.SetField(in_parameter, SQL_DESC_DATA_PTR, in_value, 0);
        // The post-hook runs with both locks held and inside the try block, so an exception from
        // it undoes new records like any other failure. It gets the parameter type as the IPD now
        // holds it, and learns only whether the value pointer is null.
        if (nullptr != semantics)
        {
            semantics->SqlBindParameterPostHook(
                dsiStatement, in_parameter,
                static_cast<DSI::DSIParameterType>(ipd.FindRecord(in_parameter)->GetParameterType()),
                in_cType, in_sqlType, in_columnSize, in_decimalDigits, nullptr == in_value, in_bufferLength,
                *ipd.FindRecord(in_parameter)->GetMetadata(),
                *apd.FindRecord(in_parameter)->GetData()->GetMetadata());
        }
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(m_statement.GetLog(), ODBC_LOG_NAMESPACE, CLASS_NAME,
                                                     "SQLBindParameter");
        // Records this call created go again; records that existed before stay as left.
        if (apd.GetHeader().GetCount() != apdCount)
        {
            apd.DropRecord(in_parameter);
        }
        // Each descriptor is judged by its own count, because the failure may have come after the
        // APD was written but before the IPD was touched.
        if (ipd.GetHeader().GetCount() != ipdCount)
        {
            ipd.DropRecord(in_parameter);
        }
        throw;
    }
}

void StatementState::SQLDescribeColW(std::uint16_t in_column, SQLWCHAR* out_name,
                                     std::int16_t in_bufferLength, std::int16_t* out_nameLength,
                                     std::int16_t* out_dataType, std::uint64_t* out_columnSize,
                                     std::int16_t* out_decimalDigits, std::int16_t* out_nullable)
{
    Enter(CLASS_NAME, "SQLDescribeColW");
    ImplRowDescriptor& ird = *m_statement.GetIRD();
    // Held for the whole call, so that name, type, size and the rest all describe the same column
    // even if another thread wants to repopulate the IRD.
    Support::CriticalSectionLock lock(ird.GetCriticalSection());
    // Tested first, so an unknown column fails before any output is written.
    if (!ird.HasRecord(in_column))
    {
        Throw(Support::DIAG_INVALID_DSCPTR_INDEX, MSG_KEY("InvalidDescIndex"));
    }
    // Passing the statement's diagnostics to the reads lets their warnings reach the caller
    // through this statement.
    DiagManager* warnings = &m_statement.GetDiagManager();
    // Each output is optional. The name is read even if only its length is wanted, in which case
    // GetField gets a null buffer.
    if ((nullptr != out_name) || (nullptr != out_nameLength))
    {
        std::int32_t length = 0;
        ird.GetField(warnings, in_column, SQL_DESC_NAME, out_name, in_bufferLength, &length, true);
        if (nullptr != out_nameLength)
        {
            *out_nameLength = static_cast<std::int16_t>(length);
        }
    }
    // Read even if the caller does not ask for the type, since the choice of field for size and
    // decimal digits depends on it.
    std::int16_t conciseType = 0;
    ird.GetField(warnings, in_column, SQL_DESC_CONCISE_TYPE, &conciseType, 0, nullptr, false);
    if (nullptr != out_dataType)
    {
        *out_dataType = conciseType;
    }
    if (nullptr != out_columnSize)
    {
        Support::SqlDataTypeUtilities& sqlTypes =
            *m_statement.GetParentConnection()->GetDSIConnection().GetSqlDataTypeUtilities();
        // The driver property matters only for approximate numeric types, so it is looked up only
        // after the type test has passed.
        if (sqlTypes.IsApproximateNumericType(conciseType) &&
            IsDescribeSizeFromPrecision(*m_statement.GetParentConnection()))
        {
            // The precision field is 16 bits wide, so it needs a local of that width; reading it
            // straight into the caller's 64-bit output would fill only part of it.
            std::int16_t precision = 0;
            ird.GetField(warnings, in_column, SQL_DESC_PRECISION, &precision, 0, nullptr, false);
            *out_columnSize = static_cast<std::uint64_t>(static_cast<std::int64_t>(precision));
        }
        else
        {
            ird.GetField(warnings, in_column, SQL_DESC_LENGTH, out_columnSize, 0, nullptr, false);
        }
    }
    if (nullptr != out_decimalDigits)
    {
        // Both the ODBC 2 and ODBC 3 type codes are listed. For these types decimal digits are the
        // fractional seconds, kept as precision: a timestamp with precision 6 reports 6, whereas a
        // DECIMAL(10,2) column reports its scale 2.
        const bool isTime = (SQL_TIME == conciseType) || (SQL_TIMESTAMP == conciseType) ||
                            (SQL_TYPE_TIME == conciseType) || (SQL_TYPE_TIMESTAMP == conciseType);
        ird.GetField(warnings, in_column, isTime ? SQL_DESC_PRECISION : SQL_DESC_SCALE, out_decimalDigits, 0,
                     nullptr, false);
    }
    if (nullptr != out_nullable)
    {
        ird.GetField(warnings, in_column, SQL_DESC_NULLABLE, out_nullable, 0, nullptr, false);
    }
}

// Reads one attribute by first settling which field to use, then asking for its storage kind, and
// finally reading it as text or as a number of that width. Text goes to out_text, numbers to
// out_number, and out_length serves both.
StateResult StatementState::DoColAttributeAllFields(std::uint16_t in_column, std::uint16_t in_field,
                                                    void* out_text, std::int16_t in_bufferLength,
                                                    std::int16_t* out_length, std::int64_t* out_number)
{
    ImplRowDescriptor& ird = *m_statement.GetIRD();
    Support::CriticalSectionLock lock(ird.GetCriticalSection());
    switch (in_field)
    {
        // These are descriptor fields but not column attributes, so they are refused before the
        // column is looked at, whether or not it exists.
        case SQL_DESC_ARRAY_STATUS_PTR:
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
        case SQL_DESC_ROWS_PROCESSED_PTR:
        case SQL_DESC_DATETIME_INTERVAL_CODE:
        case SQL_DESC_ALLOC_TYPE:
            Throw(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, MSG_KEY("InvalidColAttrFieldIdent"));
        default:
            break;
    }
    DSI::IConnection& dsiConnection = m_statement.GetParentConnection()->GetDSIConnection();
    DiagManager* warnings = &m_statement.GetDiagManager();
    try
    {
        std::int16_t conciseType = 0;
        // An internal probe that the caller did not ask for, so it is given no place to leave
        // warnings.
        ird.GetField(nullptr, in_column, SQL_DESC_CONCISE_TYPE, &conciseType, 0, nullptr, false);
        std::int16_t field = static_cast<std::int16_t>(in_field);
        Support::SqlDataTypeUtilities& sqlTypes = *dsiConnection.GetSqlDataTypeUtilities();
        // Only a caller who takes a number gets a substitute field. The length of an approximate
        // numeric is answered with its precision, and the octet length of an exact numeric with
        // its display size.
        if (nullptr != out_number)
        {
            if ((SQL_DESC_LENGTH == field) && sqlTypes.IsApproximateNumericType(conciseType))
            {
                field = SQL_DESC_PRECISION;
            }
            else if ((SQL_DESC_OCTET_LENGTH == field) && sqlTypes.IsExactNumericType(conciseType))
            {
                field = SQL_DESC_DISPLAY_SIZE;
            }
        }
        // Looked up after the substitution, so that the width used for reading belongs to the
        // field actually read.
        const DescFieldType kind = DescriptorHelper::GetFieldType(field, sqlTypes);
        if (DESC_FIELD_STRING == kind)
        {
            std::int32_t length = 0;
            ird.GetField(warnings, in_column, field, out_text, in_bufferLength, &length, false);
            if (nullptr != out_length)
            {
                *out_length = static_cast<std::int16_t>(length);
            }
            // A text attribute ends here and leaves out_number untouched.
            return StateResult{NextState(), SQL_SUCCESS};
        }
        std::int64_t number = 0;
        // The read takes place even if out_number is null, so a bad column or field is still
        // reported.
        switch (kind)
        {
            case DESC_FIELD_INT16:
                number = ReadWidened<std::int16_t>(ird, warnings, in_column, field);
                break;
            case DESC_FIELD_UINT16:
                number = ReadWidened<std::uint16_t>(ird, warnings, in_column, field);
                break;
            case DESC_FIELD_INT32:
                number = ReadWidened<std::int32_t>(ird, warnings, in_column, field);
                break;
            case DESC_FIELD_UINT32:
                number = ReadWidened<std::uint32_t>(ird, warnings, in_column, field);
                break;
            // Both native kinds are read as 64 bits, the width of the result, so no widening takes
            // place.
            case DESC_FIELD_INT_NATIVE:
            case DESC_FIELD_UINT_NATIVE:
                number = ReadWidened<std::int64_t>(ird, warnings, in_column, field);
                break;
            // Kinds that are neither text nor one of the integers above, so there is no output
            // they could be returned in.
            default:
                Throw(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, MSG_KEY("InvalidDescFieldIdent"));
        }
        if (nullptr != out_number)
        {
            *out_number = number;
        }
        // A number has a fixed size, so the length is the 8 bytes of the 64-bit result.
        if (nullptr != out_length)
        {
            *out_length = 8;
        }
    }
    catch (const NoDataException&)
    {
        // GetField reports a missing record as NoDataException; here it becomes the index error
        // that SQLDescribeColW gives for the same mistake.
        Throw(Support::DIAG_INVALID_DSCPTR_INDEX, MSG_KEY("InvalidDescIndex"));
    }
    return StateResult{NextState(), SQL_SUCCESS};
}

// Answers the column count and refuses other fields, even when both output pointers are null. No
// column number is taken, since the count is a header field and belongs to no column.
StateResult StatementState::DoColAttributeOnlyCount(std::uint16_t in_field, std::int16_t* out_length,
                                                    std::int64_t* out_number)
{
    Enter(CLASS_NAME, "SQLColAttribute");
    if (SQL_DESC_COUNT != in_field)
    {
        Throw(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, MSG_KEY("InvalidDescFieldIdent"));
    }
    if (nullptr != out_number)
    {
        ImplRowDescriptor& ird = *m_statement.GetIRD();
        Support::CriticalSectionLock lock(ird.GetCriticalSection());
        // SQL_DESC_COUNT is a 16-bit field, so it is read into a local of that width and widened
        // when stored.
        std::int16_t count = 0;
        try
        {
            ird.GetHeaderField(SQL_DESC_COUNT, &count, nullptr);
        }
        catch (const NoDataException&)
        {
            // A descriptor with nothing to report counts as having no columns, which is an answer
            // and not an error.
            count = 0;
        }
        *out_number = count;
    }
    if (nullptr != out_length)
    {
        *out_length = 8;
    }
    return StateResult{NextState(), SQL_SUCCESS};
}

}  // namespace ODBC
}  // namespace Orlek
