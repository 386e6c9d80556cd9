// Delivers binary sources, and any source into a binary target, chunk by chunk through an SQL-to-C converter.
#include "ODBC/DataProcessing/OutputDataAnsiBinaryStrategy.h"

#include "DSI/IConnection.h"
#include "ODBC/DataProcessing/OutputDataMultipartConverter.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/ConversionResult.h"
#include "Support/ConversionUtilities.h"
#include "Support/EncodingInfo.h"
#include "Support/ISqlConverter.h"
#include "Support/MessageKey.h"
#include "Support/SqlCData.h"
#include "Support/SqlConverterFactory.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"
#include "Support/orlek_wstring.h"

#include <sqlext.h>

#include <algorithm>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Delivers one value over as many calls as it takes, filling the target buffer anew on each call.
// Convert runs the loop: RequestSize turns the free room into a number of source bytes, TakePiece
// cuts at most that many from the source's current cell, and ConvertChunk writes them behind what
// the call has already written. m_sourceOffset and m_leftoverBytes carry the position from call to
// call, so the source's current cell must stay in place while leftover bytes remain.
bool IsStringTruncation(const Support::ConversionResult& in_result)
{
    return (Support::CONV_STRING_TRUNCATION == in_result.GetConversionState()) ||
           (Support::CONV_STRING_TRUNCATION_ERR == in_result.GetConversionState());
}

// Bytes that belong to another value, shown to a converter as a value of their own.
class BorrowedBytes : public Support::SqlData
{
public:
    explicit BorrowedBytes(Support::SqlTypeMetadata* in_metadata) : SqlData(in_metadata), m_bytes(nullptr) {}

    void* GetBuffer() override { return m_bytes; }
    void AttachBuffer(std::uint8_t* in_buffer, std::uint32_t in_length) override
    {
        m_bytes = in_buffer;
        StoreLength(in_length);
    }

private:
    // Not owned: it points into the source's current cell, so TakePiece attaches it afresh for
    // each piece.
    std::uint8_t* m_bytes;
};

}  // namespace

// The chunk target has metadata of its own, so ConvertChunk can set its octet length to the room
// left without altering the application's target. The piece borrows the source's metadata, so a
// converter sees the source's SQL type.
OutputDataAnsiBinaryStrategy::OutputDataAnsiBinaryStrategy(OutputDataMultipartConverter* in_converter,
                                                           OutputDataSourceAdaptor* in_source, std::int16_t in_cType,
                                                           bool in_calculateTotalLength)
    : OutputDataMultipartStrategy(in_converter, in_source, in_cType, in_calculateTotalLength),
      m_diagMgr(in_converter->GetDiagManager()),
      m_converterTargetLength(-1),
      m_chunkCData(new Support::SqlCData(in_converter->GetConnection().GetSqlCTypeMetadataFactory(), in_cType)),
      m_piece(new BorrowedBytes(in_source->GetMetadata())),
      m_leftoverBytes(0)
{
}

// Defined here because the header only forward-declares the types its AutoPtr members hold.
OutputDataAnsiBinaryStrategy::~OutputDataAnsiBinaryStrategy() {}

void OutputDataAnsiBinaryStrategy::RequestSize(std::int64_t in_room, std::int64_t& out_request,
                                               std::int64_t& out_divisor) const
{
    const std::int16_t cType = m_target->GetMetadata()->GetCType();
    out_divisor = 1;
    if (SQL_C_WCHAR == cType)
    {
        const std::int64_t unit =
            Support::EncodingInfo::GetNumBytesInCodeUnit(Support::orlek_wstring::s_driverManagerEncoding);
        // Each source byte becomes two characters, and one code unit is kept for the terminator.
        // With 2-byte units and 20 bytes of room, (20 - 2) / 4 gives 4 source bytes.
        out_divisor = 2 * unit;
        out_request = std::max<std::int64_t>(in_room - unit, 0) / out_divisor;
    }
    else if (SQL_C_CHAR == cType)
    {
        out_divisor = 2;
        // One byte is kept for the terminator: room for 10 gives 9 / 2 = 4 source bytes, or 8
        // characters. Zero room skips the subtraction and stays 0.
        out_request = ((in_room > 0) ? in_room - 1 : in_room) / out_divisor;
    }
    else
    {
        out_request = in_room;
    }
}

bool OutputDataAnsiBinaryStrategy::ConvertWithoutTarget(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr)
{
    // Asking the source again would replace the cell whose end is still to come.
    return AnswerWithoutTarget((m_leftoverBytes > 0) ? nullptr : m_source->GetData(m_sourceOffset, 0), io_lengthPtr,
                               io_indicatorPtr);
}

Support::SqlData* OutputDataAnsiBinaryStrategy::TakePiece(std::int64_t in_request)
{
    if (0 == m_leftoverBytes)
    {
        Support::SqlData* chunk = m_source->GetData(m_sourceOffset, in_request);
        if (chunk->IsNull())
        {
            return nullptr;
        }
        // The offset moves past the whole chunk at once; it counts bytes read from the source, and
        // m_leftoverBytes says how many of them are still undelivered.
        m_sourceOffset += chunk->GetLength();
        m_leftoverBytes = chunk->GetLength();
    }
    // A source may hand over more than was asked for (a character cell comes
    // whole): what does not fit waits in the cell for the next part.
    Support::SqlData& cell = *m_source->GetCurrentData();
    const std::int64_t count = std::min(m_leftoverBytes, std::max<std::int64_t>(in_request, 0));
    // The unread bytes sit at the end of the cell. For a 10-byte cell and requests of 4, the first
    // piece starts at 10 - 10 = 0 and the second at 10 - 6 = 4.
    std::uint8_t* unread = static_cast<std::uint8_t*>(cell.GetBuffer()) + cell.GetLength() - m_leftoverBytes;
    m_piece->AttachBuffer(unread, static_cast<std::uint32_t>(count));
    m_leftoverBytes -= count;
    return m_piece.Get();
}

std::int64_t OutputDataAnsiBinaryStrategy::LengthWhileMore(std::int64_t in_written,
                                                           std::int64_t in_targetBytesPerSourceByte) const
{
    // The bytes still to come can be counted only when the source has nothing beyond its current
    // cell.
    if (!m_calculateTotalLength || m_source->HasMoreData())
    {
        return SQL_NO_TOTAL;
    }
    // With 8 characters written from 4 bytes and 6 bytes left over, this gives 8 + 6 * 2 = 20, the
    // length that remained before this part.
    return in_written + m_leftoverBytes * in_targetBytesPerSourceByte;
}

std::int64_t OutputDataAnsiBinaryStrategy::ConvertChunk(Support::SqlData& in_chunk, std::int64_t in_written,
                                                        std::int64_t in_room)
{
    Support::SqlCTypeMetadata& chunkMetadata = *m_chunkCData->GetMetadata();
    const std::int64_t length = chunkMetadata.IsFixedLength() ? chunkMetadata.GetFixedSize() : in_room;
    if (!chunkMetadata.IsFixedLength())
    {
        chunkMetadata.SetOctetLength(in_room);
    }
    // A converter is kept only while the target length it was built for stays the same. For a
    // variable-length type that length is the room left, so the octet length has to be set before
    // this point.
    if (m_sqlToCConverter.IsNull() || (length != m_converterTargetLength))
    {
        m_sqlToCConverter = m_converter->GetConnection().GetSqlConverterFactory()->CreateNewSqlToCConverter(
            in_chunk, *m_chunkCData, m_diagMgr);
        m_converterTargetLength = length;
    }
    // The chunk target is pointed straight at the free part of the application's buffer, so its
    // own offset goes back to 0.
    m_chunkCData->SetBuffer(m_target->GetBuffer() + m_target->GetOffset() + in_written);
    m_chunkCData->SetOffset(0);
    m_chunkCData->SetConvertedLength(0);
    Support::AutoPtr<Support::ConversionResult> result = m_sqlToCConverter->Convert(in_chunk, *m_chunkCData);
    if (!result.IsNull() && IsStringTruncation(*result))
    {
        Support::ConversionUtilities::CheckConversionResultUnsafe(m_diagMgr, result.Get(), 0, 0);
    }
    return m_chunkCData->GetConvertedLength();
}

bool OutputDataAnsiBinaryStrategy::Convert(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr)
{
    const std::int64_t capacity = m_target->GetMetadata()->GetBufferLength();
    if (nullptr == m_target->GetBuffer())
    {
        return ConvertWithoutTarget(io_lengthPtr, io_indicatorPtr);
    }
    if (m_target->GetMetadata()->GetCType() != m_chunkCData->GetMetadata()->GetCType())
    {
        m_chunkCData->SetSqlCType(m_target->GetMetadata()->GetCType());
        // ConvertChunk compares lengths only, so a converter for the former C type has to be
        // dropped here.
        m_sqlToCConverter.Attach(nullptr);
    }
    const bool textFromBinary = (m_target->GetMetadata()->IsCharacterType() ||
                                 m_target->GetMetadata()->IsWideCharacterType()) &&
                                m_source->GetMetadata()->IsBinaryType();
    std::int64_t written = 0;
    std::int64_t delivered = 0;
    std::int64_t request = 0;
    std::int64_t divisor = 1;
    RequestSize(capacity, request, divisor);
    // The first request caps the whole call. With 9 bytes of room for characters it is 4; if the
    // source hands over 3 bytes, the next request is (3 - 1) / 2 = 1, and the loop ends at 4
    // delivered.
    const std::int64_t firstRequest = request;
    do
    {
        Support::SqlData* piece = TakePiece(request);
        if (nullptr == piece)
        {
            return TakeNullChunk(io_indicatorPtr);
        }
        // A piece never holds more than fits, so the converter takes all of it.
        const std::int64_t converted = ConvertChunk(*piece, written, capacity - written);
        delivered += piece->GetLength();
        m_hasMore = m_source->HasMoreData() || (m_leftoverBytes > 0);
        // A text's converted length leaves out its terminator, so a further
        // piece overwrites it and ends with its own.
        written += converted;
        // An empty piece makes no progress, so going on could loop without end while the source
        // still reports more data.
        if (0 == piece->GetLength())
        {
            break;
        }
        RequestSize(capacity - written, request, divisor);
    } while (m_hasMore && (request > 0) && (delivered < firstRequest));
    // The converter only saw m_chunkCData, so the target learns the sum of all pieces here.
    m_target->SetConvertedLength(written);
    // The indicator goes first: when one buffer serves as both, the length must be the value that
    // stays.
    StoreIfGiven(io_indicatorPtr, 0);
    StoreIfGiven(io_lengthPtr, m_hasMore ? LengthWhileMore(written, textFromBinary ? divisor : 1) : written);
    return m_hasMore;
}

}  // namespace ODBC
}  // namespace Orlek
