// The query executor's data at execution: finding the values, handing out their pointers, pushing their
// pieces.
#include "ODBC/QueryManager/QueryExecutor.h"

#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/DataParamSource.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/QueryManager/ParamValueConverter.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/ISqlConverter.h"
#include "Support/IWStreamConverterFactory.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/SqlCData.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"
#include "Support/TypeConversionInfo.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Orlek
{
namespace ODBC
{

namespace
{

// The parameter a need-data sequence is sending: another thread may have changed the statement's
// descriptors meanwhile (a copy into them, their count lowered), and the record is gone.
template <typename RecordT>
RecordT& NeedDataRecord(RecordT* in_record)
{
    if (nullptr == in_record)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR, MSG_KEY("FuncSeqErr")));
    }
    return *in_record;
}

// A null data pointer counts as null whatever the length says, so a call with a null pointer and
// length 0 sends NULL, not an empty string.
bool IsNullOrDefault(void* in_data, std::int64_t in_lengthOrIndicator)
{
    return (SQL_NULL_DATA == in_lengthOrIndicator) || (SQL_DEFAULT_PARAM == in_lengthOrIndicator) ||
           (nullptr == in_data);
}

// A C value cell of the process-wide pool over the application's piece, given back without the buffer.
class PooledCData
{
public:
    explicit PooledCData(std::int16_t in_cType) : m_cell(Support::SqlCDataPool::s_poolInstance->Get(in_cType))
    {
    }
    ~PooledCData()
    {
        // The buffer is the application's memory, so it must come off the cell before another user
        // of the pool can be given that cell.
        m_cell->DetachBuffer();
        Support::SqlCDataPool::s_poolInstance->Release(m_cell);
    }

    // One object stands for one borrowed cell; a copy would run the destructor again and release
    // the cell twice.
    PooledCData(const PooledCData&) = delete;
    PooledCData& operator=(const PooledCData&) = delete;

    Support::SqlCData* Get() const { return m_cell.Get(); }
    Support::SqlCData* operator->() const { return m_cell.Get(); }

private:
    Support::AutoPtr<Support::SqlCData> m_cell;
};

// A column length of 0 sets no limit; a larger one than the counter holds sets none either.
std::int64_t ByteBudget(std::uint64_t in_length, std::uint8_t in_bytesPerCharacter)
{
    // The limit is checked by division because the product itself could overflow. With 4 bytes a
    // character, a length of 10 gives a budget of 40 bytes, while a length above a quarter of the
    // largest counter value gives no limit. The bytes per character must not be 0.
    const std::int64_t unlimited = std::numeric_limits<std::int64_t>::max();
    if ((0 == in_length) || (in_length > static_cast<std::uint64_t>(unlimited / in_bytesPerCharacter)))
    {
        return unlimited;
    }
    return static_cast<std::int64_t>(in_length) * in_bytesPerCharacter;
}

[[noreturn]] void ThrowRightTruncation(std::uint64_t in_row, std::uint16_t in_parameter)
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_STR_RIGHT_TRUNC, Support::SUPPORT_ERROR,
                                        MSG_KEY("StrRightTruncErr"), static_cast<std::int64_t>(in_row),
                                        in_parameter));
}

}  // namespace

// Closes the current value and moves to the next one. A value ends only when the application asks
// for the next, so this is where text still waiting in the push buffer is sent. The search itself
// is left to the subclass: the classic kind walks on from the position passed in, the streaming
// kind asks the data source. On false no value is current.
bool QueryExecutor::FindNextNeedDataParam()
{
    if (0 == GetNumParams())
    {
        return false;
    }
    std::uint16_t parameter = 0;
    std::uint64_t row = 0;
    std::uint64_t dsiRow = 0;
    if (m_hasNeedDataValue)
    {
        parameter = m_needDataParam;
        row = m_needDataParamSet;
        dsiRow = m_needDataNonIgnoredParamSet;
        // A null or default value went out whole through PutWholeValue; flushing the unused
        // converter after it would push a further chunk for the same value.
        if (!m_wStreamConverter.IsNull() && !m_isNullOrDefaultPushed)
        {
            FlushWStreamData();
        }
        // Converter and flag are cleared before the search, so that when it finds nothing or
        // throws, no value still counts as current.
        m_wStreamConverter.Attach(nullptr);
        m_hasNeedDataValue = false;
    }
    if (!LocateNextNeedDataParam(parameter, row, dsiRow))
    {
        return false;
    }
    SetNeedDataValueInfo(row, dsiRow, parameter);
    return true;
}

// Walks the application's descriptor from the given position and passes over values the data
// source must not be sent: those of parameters beyond the statement's count and those of
// output-only parameters.
bool ClassicQueryExecutor::LocateNextNeedDataParam(std::uint16_t& io_parameter, std::uint64_t& io_row,
                                                   std::uint64_t& io_dsiRow)
{
    const std::uint16_t numParams = GetNumParams();
    // Parameter numbers start at 1, so 0 means that no value has been located yet and the walk
    // starts at the beginning.
    bool isFirst = 0 == io_parameter;
    AppDescriptor& apd = *m_statement.GetAPD();
    while (apd.FindNextNeedDataAtExecParamValue(isFirst, io_parameter, io_row, io_dsiRow))
    {
        isFirst = false;
        if (io_parameter > numParams)
        {
            continue;
        }
        ImplParamDescriptorRecord* record = m_statement.GetIPD()->FindRecord(io_parameter);
        // Two cases leave the loop here, and the return value tells them apart: a missing record
        // ends the search with false, a parameter that takes input is the value to send.
        if ((nullptr == record) || (SQL_PARAM_OUTPUT != record->GetParameterType()))
        {
            return nullptr != record;
        }
    }
    return false;
}

// Sets up everything that lasts for one value: its position, the flags about its pieces, the
// converter for text and the bytes the column may still take. PutData and the flush rely on this
// state, so it must be complete before the application gets the value's pointer.
void QueryExecutor::SetNeedDataValueInfo(std::uint64_t in_row, std::uint64_t in_dsiRow,
                                         std::uint16_t in_parameter)
{
    // The row counts the application's parameter sets, the DSI row only those not ignored. With
    // set 2 of 3 ignored, application row 3 is DSI row 2, so the DSI row can't be the larger one.
    ORLEK_ASSERT(in_dsiRow <= in_row);
    m_needDataParamSet = in_row;
    m_needDataNonIgnoredParamSet = in_dsiRow;
    m_needDataParam = in_parameter;
    m_hasNeedDataValue = true;
    m_isNullOrDefaultPushed = false;
    m_hasPutData = false;
    ImplParamDescriptorRecord* ipdRecord = m_statement.GetIPD()->FindRecord(in_parameter);
    AppDescriptorRecord* apdRecord = m_statement.GetAPD()->FindRecord(in_parameter);
    ORLEK_ASSERT((nullptr != ipdRecord) && (nullptr != apdRecord));
    const Support::SqlTypeMetadata& metadata = *ipdRecord->GetMetadata();
    const bool isCharacter = metadata.IsCharacterType();
    const bool isWide = metadata.IsWideCharacterType();
    const bool isText = isCharacter || isWide;
    const bool isBinary = metadata.IsBinaryType();
    const std::int16_t cType = apdRecord->GetData()->GetMetadata()->GetCType();
    // ODBC lets a value arrive in several pieces only for character and binary data;
    // CheckPutDataErrors uses this flag to refuse a second piece of anything else.
    m_canConcatenate = (isText || isBinary) && ((SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType) ||
                                                (SQL_C_BINARY == cType) || (SQL_C_DEFAULT == cType));
    const bool isTextC = (SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType) || (SQL_C_DEFAULT == cType);
    // SQL_C_DEFAULT follows the column: for a character column the data is in the application's
    // narrow encoding, for a wide one in the driver manager's encoding.
    const Support::EncodingType source = ((SQL_C_CHAR == cType) || ((SQL_C_DEFAULT == cType) && isCharacter))
                                             ? m_statement.GetParentConnection()->GetAppCharEncoding()
                                             : Support::orlek_wstring::s_driverManagerEncoding;
    // The budget of the previous value must not limit this one; it is made anew below only for
    // text into a wide column with a length.
    m_needDataCharacters.reset();
    // Whether a converter exists decides the path of every later piece: with one, PutData goes
    // through PutText and the push buffer; without one, each piece is converted and pushed on its
    // own.
    if (isTextC && isText)
    {
        m_wStreamConverter.Attach(
            Support::Platform::s_platform->GetWStreamConverterFactory()->MakeNewWStreamConverter(
                source, metadata.GetEncoding(), false));
        m_needDataTargetCodeUnitSize = Support::EncodingInfo::GetNumBytesInCodeUnit(metadata.GetEncoding());
    }
    else if (isText || isBinary)
    {
        // Unconverted pieces are counted in single bytes, which lets any length pass the code unit
        // check in AdjustBytesLeft.
        m_needDataTargetCodeUnitSize = 1;
    }
    if (isText || isBinary)
    {
        std::uint64_t length = 0;
        ipdRecord->GetField(nullptr, SQL_DESC_LENGTH, &length, 0, nullptr, false);
        std::uint8_t bytesPerCharacter = m_needDataTargetCodeUnitSize;
        if (isWide && (0 != length))
        {
            // Text is held to the column's characters, so that any of them may take the most bytes; other
            // pieces, like their converters, to one code unit a character.
            if (m_wStreamConverter.IsNull())
            {
                bytesPerCharacter = Support::EncodingInfo::GetNumBytesInCodeUnit(metadata.GetEncoding());
            }
            else
            {
                bytesPerCharacter = Support::EncodingInfo::GetMaxBytesInCodePoint(metadata.GetEncoding());
                m_needDataCharacters.reset(new NeedDataCharacterBudget(source, length));
            }
        }
        // For a wide column of 10 characters in UTF-16, text gets 10 times 4, or 40 bytes, with
        // the character budget holding it to 10 characters; a binary piece gets 10 times 2, or 20
        // bytes. A narrow column of 10 with one-byte code units gets 10 bytes.
        m_needDataBytesLeft = ByteBudget(length, bytesPerCharacter);
        if (!m_wStreamConverter.IsNull())
        {
            SetPushTarget();
        }
    }
    // The application may watch this counter while it sends data, so it shows the set now being
    // worked on, in the application's own numbering. The pointer is null when the application did
    // not ask for it.
    SQLULEN* processed = static_cast<SQLULEN*>(m_statement.GetIPD()->GetHeader().GetRowsProcessedPtr());
    if (nullptr != processed)
    {
        *processed = static_cast<SQLULEN>(in_row);
    }
}

// Gives the converter an empty buffer for the next chunk. The buffer is allocated on first use and
// kept for later values.
void QueryExecutor::SetPushTarget()
{
    if (m_pushBuffer.empty())
    {
        m_pushBuffer.resize(static_cast<std::size_t>(std::max<std::int32_t>(m_maxPushChunkSize, 1)));
    }
    m_isPushBufferSent = false;
    // The target ends where the column ends, so one conversion can't produce more than the column
    // takes. With a chunk size of 1000 and 2500 bytes left, the targets are 1000, 1000 and 500
    // bytes.
    const std::int64_t target = std::min<std::int64_t>(m_needDataBytesLeft, m_maxPushChunkSize);
    m_wStreamConverter->SetTarget(m_pushBuffer.data(), target);
}

void* QueryExecutor::GetNextNeedDataPtr(bool& out_hasValue)
{
    out_hasValue = false;
    // Execute has already located the first value, so the first call must hand that one out
    // without moving on, or it would be skipped. Once a pointer has been returned, each further
    // call first closes that value and looks for the next.
    if (m_needDataPtrReturned && !FindNextNeedDataParam())
    {
        return nullptr;
    }
    ORLEK_ASSERT(m_hasNeedDataValue);
    void* data = nullptr;
    m_statement.GetAPD()->GetNonStringField(m_needDataParam, SQL_DESC_DATA_PTR, &data);
    // The flag is needed beside the pointer because the application chooses the pointer as a token
    // of its own and may have set it to null.
    out_hasValue = true;
    m_needDataPtrReturned = true;
    return data;
}

// Runs before any of the piece is converted or pushed. The checks on pieces come first and apply
// from the second piece on; the conversion check applies to each piece.
void QueryExecutor::CheckPutDataErrors(void* in_data, std::int64_t in_lengthOrIndicator)
{
    const std::int64_t row = static_cast<std::int64_t>(m_needDataParamSet);
    const std::int32_t column = m_needDataParam;
    if (m_hasPutData)
    {
        if (!m_canConcatenate)
        {
            ORLEK_THROW(Support::ErrorException(Support::DIAG_NON_CHAR_BINARY_DATA_IN_PIECES,
                                                Support::ODBC_ERROR, MSG_KEY("SendNonCharBinaryConcatData"),
                                                row, column));
        }
        // NULL can't be joined with other data in either order: a null or default piece after text
        // is refused, and so is text after a null or default piece.
        if (m_isNullOrDefaultPushed || IsNullOrDefault(in_data, in_lengthOrIndicator))
        {
            ORLEK_THROW(Support::ErrorException(Support::DIAG_ATTEMPT_TO_CONCAT_NULL, Support::ODBC_ERROR,
                                                MSG_KEY("SendConcatDataForDefaultOrNullParam"), row, column));
        }
    }
    // Both records are looked up again for each piece, because the descriptors are not locked
    // between two SQLPutData calls.
    const std::int16_t cType =
        NeedDataRecord(m_statement.GetAPD()->FindRecord(m_needDataParam)).GetData()->GetMetadata()->GetCType();
    const std::int16_t sqlType =
        NeedDataRecord(m_statement.GetIPD()->FindRecord(m_needDataParam)).GetMetadata()->GetSqlType();
    if (!m_statement.GetParentConnection()->GetDSIConnection().GetTypeConversionInfo()->CanConvertCToSql(
            cType, sqlType))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION,
                                            Support::ODBC_ERROR, MSG_KEY("DataConvNotSupported"), row,
                                            column));
    }
}

void QueryExecutor::AdjustBytesLeft(std::int16_t in_sqlType, std::uint32_t in_length)
{
    // Other types have no byte budget set for the current value, so the counter must not be read
    // or changed for them.
    if (!m_statement.GetParentConnection()
             ->GetDSIConnection()
             .GetSqlDataTypeUtilities()
             ->IsCharacterOrBinaryType(in_sqlType))
    {
        return;
    }
    ORLEK_ASSERT(0 == (in_length % m_needDataTargetCodeUnitSize));
    // With 5 bytes left, a piece of 6 brings the counter to -1 and is refused, while a piece of 5
    // brings it to 0 and still fits. Both callers do this before they push, so the piece that is
    // too long doesn't reach the data source, although earlier ones have.
    m_needDataBytesLeft -= in_length;
    if (m_needDataBytesLeft < 0)
    {
        ThrowRightTruncation(m_needDataParamSet, m_needDataParam);
    }
}

// Sends the first bytes of the push buffer as one piece of the current value. A length of 0 is
// pushed as an empty piece that is not null.
void QueryExecutor::PushChunk(std::uint32_t in_length)
{
    ImplParamDescriptorRecord& record = NeedDataRecord(m_statement.GetIPD()->FindRecord(m_needDataParam));
    AdjustBytesLeft(record.GetMetadata()->GetSqlType(), in_length);
    std::unique_ptr<PushParamSource> source(m_statement.GetIPD()->MakeNewPushParamSource(m_needDataParam));
    Support::SqlData& value = *source->GetSqlData();
    // The length is set before the copy, since the value's buffer has to hold that many bytes.
    value.SetLength(in_length);
    std::memcpy(value.GetBuffer(), m_pushBuffer.data(), in_length);
    value.SetNull(false);
    PushToDataSource(*source);
    // Set only after the push succeeded. It tells PutText to ask for a fresh target and the flush
    // that nothing is waiting.
    m_isPushBufferSent = true;
}

// Converts one piece of text and pushes a chunk each time the target is full. What does not fill a
// chunk stays in the buffer, where the next piece continues it or FlushWStreamData sends it.
void QueryExecutor::PutText(void* in_data, std::int64_t in_lengthOrIndicator)
{
    // The null and default indicators are negative too, but PutData sends those to PutWholeValue,
    // so SQL_NTS is the one negative length left that is valid here.
    if ((in_lengthOrIndicator < 0) && (SQL_NTS != in_lengthOrIndicator))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidStrOrBuffLen"),
                                            static_cast<std::int64_t>(m_needDataParamSet), m_needDataParam));
    }
    // A piece beyond a wide column's characters is refused before any of it is pushed.
    if (m_needDataCharacters && !m_needDataCharacters->Take(in_data, in_lengthOrIndicator))
    {
        ThrowRightTruncation(m_needDataParamSet, m_needDataParam);
    }
    m_wStreamConverter->SetSource(in_data, in_lengthOrIndicator);
    // A buffer not yet sent still holds the end of the previous piece; a new target would
    // overwrite it.
    if (m_isPushBufferSent)
    {
        SetPushTarget();
    }
    for (;;)
    {
        const std::int64_t converted = m_wStreamConverter->Convert(false);
        // The source is used up before the target is full, so there is nothing to push yet.
        if (-1 == converted)
        {
            return;
        }
        if (converted < 0)
        {
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidConvResult")));
        }
        PushChunk(static_cast<std::uint32_t>(converted));
        if (!m_wStreamConverter->HasTargetDataLeft())
        {
            return;
        }
        // Text remains but the column is full. With a chunk size of 4 and a budget of 10 bytes,
        // text of 12 one-byte characters is pushed as 4, 4 and 2 bytes, and the last 2 end here.
        if (0 == m_needDataBytesLeft)
        {
            ThrowRightTruncation(m_needDataParamSet, m_needDataParam);
        }
        SetPushTarget();
    }
}

// Null and default pieces need no conversion; any other piece is one whole
// value converted from the parameter's C type.
void QueryExecutor::PutWholeValue(void* in_data, std::int64_t in_lengthOrIndicator)
{
    std::unique_ptr<PushParamSource> source(m_statement.GetIPD()->MakeNewPushParamSource(m_needDataParam));
    const bool isNullOrDefault = IsNullOrDefault(in_data, in_lengthOrIndicator);
    if (isNullOrDefault)
    {
        // The default indicator wins over a null pointer: the value is then marked as default and
        // not as null. Every other case in this branch sends NULL.
        const bool isDefault = (SQL_DEFAULT_PARAM == in_lengthOrIndicator);
        source->SetInputDefaultValue(isDefault);
        source->GetSqlData()->SetNull(!isDefault);
    }
    else
    {
        ConvertPushedValue(in_data, in_lengthOrIndicator, *source);
        // Each piece fits the column on its own; together they must too.
        const Support::SqlData& value = *source->GetSqlData();
        AdjustBytesLeft(value.GetMetadata()->GetSqlType(), value.GetLength());
    }
    PushToDataSource(*source);
    // Remembered after the push, so that CheckPutDataErrors refuses a further piece and
    // FindNextNeedDataParam skips the flush.
    m_isNullOrDefaultPushed = isNullOrDefault;
}

// Converts through a borrowed cell that takes over the bound record's C type and attributes but
// points at this piece, so the record's own buffer stays as the application bound it.
void QueryExecutor::ConvertPushedValue(void* in_data, std::int64_t in_lengthOrIndicator,
                                       PushParamSource& io_source)
{
    const Support::SqlCTypeMetadata& bound =
        *NeedDataRecord(m_statement.GetAPD()->FindRecord(m_needDataParam)).GetData()->GetMetadata();
    PooledCData cell(bound.GetCType());
    Support::SqlCTypeMetadata& metadata = *cell->GetMetadata();
    metadata.SetOctetLength(bound.GetOctetLength());
    metadata.SetLengthOrIntervalPrecision(bound.GetLengthOrIntervalPrecision());
    metadata.SetPrecision(bound.GetPrecision());
    metadata.SetScale(bound.GetScale());
    metadata.SetEncoding(bound.GetEncoding());
    // Setting a length or precision does not by itself carry over whether the application chose
    // it, so that mark is copied separately.
    if (!bound.IsLengthOrIntervalPrecisionDefault())
    {
        metadata.SetLengthOrIntervalPrecisionOverridden();
    }
    if (!bound.IsPrecisionDefault())
    {
        metadata.SetPrecisionOverridden();
    }
    cell->SetBuffer(static_cast<std::uint8_t*>(in_data));
    // The piece starts right at the pointer passed to SQLPutData, so no offset applies.
    cell->SetOffset(0);
    // The call's StrLen_or_Ind serves as both the octet length and the indicator.
    const std::int64_t lengthOrIndicator = in_lengthOrIndicator;
    Support::AutoPtr<Support::ICToSqlConverter> converter;
    DSI::IConnection& connection = m_statement.GetParentConnection()->GetDSIConnection();
    ParamValueConverter::ConvertInputParamValue(
        &lengthOrIndicator, &lengthOrIndicator, cell.Get(), static_cast<std::int64_t>(m_needDataParamSet),
        m_needDataParam, &io_source, &m_statement.GetDiagManager(), *connection.GetSqlConverterFactory(),
        converter, *connection.GetTypeConversionInfo(),
        m_statement.GetParentConnection()->GetAppCharEncoding());
}

void QueryExecutor::PutData(void* in_data, std::int64_t in_lengthOrIndicator)
{
    // Both descriptors stay locked for the whole piece, so the records found along the way can't
    // vanish in the middle of a conversion. Code that takes both locks must take the APD's first
    // as well, or two threads can deadlock.
    Support::CriticalSectionLock apdLock(m_statement.GetAPD()->GetCriticalSection());
    Support::CriticalSectionLock ipdLock(m_statement.GetIPD()->GetCriticalSection());
    ORLEK_ASSERT(m_hasNeedDataValue);
    CheckPutDataErrors(in_data, in_lengthOrIndicator);
    // Null and default skip the converter even for a text column, since there is no text to
    // convert.
    if (!IsNullOrDefault(in_data, in_lengthOrIndicator) && !m_wStreamConverter.IsNull())
    {
        PutText(in_data, in_lengthOrIndicator);
    }
    else
    {
        PutWholeValue(in_data, in_lengthOrIndicator);
    }
    // The value is noted under its DSI row, the numbering the data source uses. Further pieces of
    // the same value leave the set unchanged.
    m_pushedParamValues.insert(std::make_pair(m_needDataNonIgnoredParamSet, m_needDataParam));
    // Set last, so the first piece is checked as a first piece and a failed one does not count.
    m_hasPutData = true;
}

// Ends a text value by pushing what is still in the buffer, then drops the converter.
void QueryExecutor::FlushWStreamData()
{
    // The last chunk filled its target and left no output behind, so nothing is waiting.
    if (m_isPushBufferSent)
    {
        m_wStreamConverter.Attach(nullptr);
        return;
    }
    // Passing true tells the converter that no more input follows, so it must finish with what it
    // holds.
    const std::int64_t converted = m_wStreamConverter->Convert(true);
    if (converted < 0)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("FlushFailed")));
    }
    PushChunk(static_cast<std::uint32_t>(converted));
    // The end of a value has to fit the one target already set; output left over here would be
    // lost with the converter.
    if (m_wStreamConverter->HasTargetDataLeft())
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("FlushFailed")));
    }
    m_wStreamConverter.Attach(nullptr);
}

}  // namespace ODBC
}  // namespace Orlek
