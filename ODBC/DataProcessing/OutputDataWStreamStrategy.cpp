// Delivers a character value into another encoding through a stream converter, part by part.
#include "ODBC/DataProcessing/OutputDataWStreamStrategy.h"

#include "DSI/DSIDriverSingleton.h"
#include "ODBC/DataProcessing/OutputDataMultipartConverter.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/EncodingInfo.h"
#include "Support/IWStreamConverter.h"
#include "Support/IWStreamConverterFactory.h"
#include "Support/MessageKey.h"
#include "Support/Platform.h"
#include "Support/SqlCData.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Converts text between encodings by feeding source chunks to a stream converter and letting it
// write into the application's buffer. Each Convert call first delivers code units held back from
// a character split earlier, then fills the rest of the buffer. The converter keeps its position
// between calls, so a new chunk is fetched only once it has nothing left to convert. When the
// total length is wanted, the rest of the value is converted into a scratch buffer just to count
// its bytes.
constexpr std::int64_t SCRATCH_SIZE = 1024;

}  // namespace

OutputDataWStreamStrategy::OutputDataWStreamStrategy(OutputDataMultipartConverter* in_converter,
                                                     OutputDataSourceAdaptor* in_source, std::int16_t in_cType,
                                                     Support::EncodingType in_target, bool in_calculateTotalLength)
    : OutputDataMultipartStrategy(in_converter, in_source, in_cType, in_calculateTotalLength),
      m_chunkSize(DSI::DSIDriverSingleton::m_maxRetrieveDataChunkSize),
      m_sourceEncoding(in_source->GetMetadata()->GetEncoding()),
      m_targetEncoding(in_target),
      m_heldCount(0)
{
    // Only the two character C types ask the converter for a terminator; text re-encoded for
    // SQL_C_BINARY does not.
    const bool terminate = (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType);
    m_streamConverter.Attach(Support::Platform::s_platform->GetWStreamConverterFactory()->MakeNewWStreamConverter(
        m_sourceEncoding, m_targetEncoding, terminate));
}

OutputDataWStreamStrategy::~OutputDataWStreamStrategy() {}

// Drops whatever the previous value left in the converter and in m_held, so that it cannot appear
// at the start of the next one.
void OutputDataWStreamStrategy::ChildReInitialize()
{
    m_streamConverter->ReInitialize();
    m_heldCount = 0;
}

// False means the value is NULL and the target and indicator have already been set. A NULL after
// the first bytes throws instead.
bool OutputDataWStreamStrategy::FeedNextChunk(std::int64_t* io_indicatorPtr)
{
    Support::SqlData* chunk = m_source->GetData(m_sourceOffset, m_chunkSize);
    if (chunk->IsNull())
    {
        return TakeNullChunk(io_indicatorPtr);
    }
    // The offset moves by the bytes read, whether or not the converter has delivered them yet.
    m_sourceOffset += chunk->GetLength();
    m_streamConverter->SetSource(chunk->GetBuffer(), chunk->GetLength());
    return true;
}

bool OutputDataWStreamStrategy::ConvertWithoutTarget(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr)
{
    // The source is consulted only if nothing has been read so far; otherwise a null chunk keeps
    // the earlier m_hasMore.
    const bool isFirstLook = !m_streamConverter->HasTargetDataLeft() && (0 == m_sourceOffset);
    return AnswerWithoutTarget(isFirstLook ? m_source->GetData(0, m_chunkSize) : nullptr, io_lengthPtr,
                               io_indicatorPtr);
}

bool OutputDataWStreamStrategy::Convert(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr)
{
    const std::int64_t capacity = m_target->GetMetadata()->GetOctetLength();
    const std::int64_t unit = Support::EncodingInfo::GetNumBytesInCodeUnit(m_targetEncoding);
    // Past this test at least one whole code unit fits, which DeliverHeld relies on when it writes
    // its zero unit.
    if ((nullptr == m_target->GetBuffer()) || (capacity < unit))
    {
        return ConvertWithoutTarget(io_lengthPtr, io_indicatorPtr);
    }
    std::uint8_t* buffer = m_target->GetBuffer() + m_target->GetOffset();
    // This must come before Fill, which may meet a NULL value and replace the 0 with
    // SQL_NULL_DATA.
    StoreIfGiven(io_indicatorPtr, 0);
    std::int64_t written = DeliverHeld(buffer, capacity, unit);
    FillEnd end = FillEnd::TARGET_FULL;
    // While units are still held the buffer has no room for more, and converting now would put
    // later characters ahead of them.
    if (0 == m_heldCount)
    {
        std::int64_t filled = 0;
        end = Fill(buffer + written, capacity - written, io_indicatorPtr, filled);
        written += filled;
        // Only SQLGetData reads a value in several parts, and it never asks for
        // the total: a part that moves nothing would be asked for again and again.
        if ((FillEnd::TARGET_FULL == end) && (0 == written) && !m_calculateTotalLength)
        {
            end = SplitNextCharacter(buffer, capacity, unit, io_indicatorPtr, written);
        }
    }
    // TakeNullChunk has already set the target and the indicator; the length is left alone.
    if (FillEnd::NULL_VALUE == end)
    {
        return false;
    }
    if (FillEnd::VALUE_END == end)
    {
        m_hasMore = false;
        StoreIfGiven(io_lengthPtr, written);
        return false;
    }
    StoreIfGiven(io_lengthPtr, m_calculateTotalLength ? CalculateLengthToEnd(static_cast<std::int32_t>(written))
                                                      : SQL_NO_TOTAL);
    return true;
}

// Returns after the first conversion that yields a count. TARGET_FULL therefore means that more of
// the value remains, even if the chunk ran out before the buffer did.
OutputDataWStreamStrategy::FillEnd OutputDataWStreamStrategy::Fill(std::uint8_t* io_target, std::int64_t in_capacity,
                                                                   std::int64_t* io_indicatorPtr,
                                                                   std::int64_t& out_written)
{
    m_streamConverter->SetTarget(io_target, in_capacity);
    for (;;)
    {
        if (m_streamConverter->HasTargetDataLeft())
        {
            const std::int64_t written = m_streamConverter->Convert(false);
            // -1 is not a byte count. The loop goes round and feeds another chunk once the
            // converter reports nothing left.
            if (-1 == written)
            {
                continue;
            }
            out_written = written;
            return (!m_source->HasMoreData() && !m_streamConverter->HasTargetDataLeft()) ? FillEnd::VALUE_END
                                                                                         : FillEnd::TARGET_FULL;
        }
        if (!m_source->HasMoreData())
        {
            break;
        }
        if (!FeedNextChunk(io_indicatorPtr))
        {
            return FillEnd::NULL_VALUE;
        }
    }
    // The source is finished and the converter has nothing pending, so this last call closes the
    // value. An empty value also ends here.
    out_written = m_streamConverter->Convert(true);
    return FillEnd::VALUE_END;
}

std::int64_t OutputDataWStreamStrategy::DeliverHeld(std::uint8_t* io_buffer, std::int64_t in_capacity,
                                                    std::int64_t in_unit)
{
    if (0 == m_heldCount)
    {
        return 0;
    }
    // Rounds down to whole units and keeps one for the zero unit: 5 bytes with 2-byte units leave
    // room for 2. If 4 bytes are held, 2 go out and the other 2 move to the front of m_held.
    const std::int64_t room = in_capacity / in_unit * in_unit - in_unit;
    const std::int64_t count = std::min(m_heldCount, room);
    std::memcpy(io_buffer, m_held, static_cast<std::size_t>(count));
    std::memmove(m_held, m_held + count, static_cast<std::size_t>(m_heldCount - count));
    m_heldCount -= count;
    // If Fill runs next, it starts at this position and may overwrite the zero unit.
    std::memset(io_buffer + count, 0, static_cast<std::size_t>(in_unit));
    return count;
}

// Used when the next character is too long for the buffer: it is converted into scratch and handed
// out in pieces. For a 4-byte UTF-8 character and a 3-byte buffer, room is 2, so 2 bytes go out
// now and 2 are held for the next call.
OutputDataWStreamStrategy::FillEnd OutputDataWStreamStrategy::SplitNextCharacter(std::uint8_t* io_buffer,
                                                                                 std::int64_t in_capacity,
                                                                                 std::int64_t in_unit,
                                                                                 std::int64_t* io_indicatorPtr,
                                                                                 std::int64_t& out_written)
{
    const std::int64_t room = in_capacity / in_unit * in_unit - in_unit;
    if (room <= 0)
    {
        // Only the terminator fits: no code unit can move.
        return FillEnd::TARGET_FULL;
    }
    // Room for the longest character of the target encoding and a terminator.
    std::uint8_t scratch[sizeof(m_held)];
    // Scratch is as large as m_held and size never exceeds it, so whatever does not fit the buffer
    // can be held.
    const std::int64_t size = std::min<std::int64_t>(
        Support::EncodingInfo::GetMaxBytesInCodePoint(m_targetEncoding) + in_unit, sizeof(scratch));
    std::int64_t converted = 0;
    const FillEnd end = Fill(scratch, size, io_indicatorPtr, converted);
    if (FillEnd::NULL_VALUE == end)
    {
        return end;
    }
    const std::int64_t now = std::min(converted, room);
    std::memcpy(io_buffer, scratch, static_cast<std::size_t>(now));
    std::memset(io_buffer + now, 0, static_cast<std::size_t>(in_unit));
    m_heldCount = converted - now;
    std::memcpy(m_held, scratch + now, static_cast<std::size_t>(m_heldCount));
    out_written = now;
    // Even if the source is finished, the value has not ended while units are held; TARGET_FULL
    // makes the caller ask for them.
    return ((FillEnd::VALUE_END == end) && (0 == m_heldCount)) ? end : FillEnd::TARGET_FULL;
}

// Counts the bytes delivered plus those the remaining text would take in the target encoding. This
// uses up the source and the converter, and m_sourceOffset is not advanced to match.
std::int64_t OutputDataWStreamStrategy::CalculateLengthToEnd(std::int32_t in_written)
{
    std::int64_t total = in_written;
    std::int64_t extra = 0;
    std::uint8_t scratch[SCRATCH_SIZE];
    // The limit applies to source bytes and is checked before each chunk, so the last chunk may go
    // past it.
    while (extra < DSI::DSIDriverSingleton::m_maxExtraRetrieveDataChunkSize)
    {
        while (m_streamConverter->HasTargetDataLeft())
        {
            // Scratch is reused from its start each time, since only the byte count matters.
            m_streamConverter->SetTarget(scratch, SCRATCH_SIZE);
            const std::int64_t n = m_streamConverter->Convert(false);
            if (-1 == n)
            {
                return total + m_streamConverter->Convert(true);
            }
            total += n;
        }
        if (!m_source->HasMoreData())
        {
            break;
        }
        Support::SqlData* chunk = m_source->GetData(m_sourceOffset + extra, m_chunkSize);
        // Part of the value has already been read by now, so NULL here contradicts the source's
        // earlier answer.
        if (chunk->IsNull())
        {
            ORLEK_TRACE(1, "DSII returned NULL data _after_ initial retrieval.");
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidSrcData")));
        }
        extra += chunk->GetLength();
        m_streamConverter->SetSource(chunk->GetBuffer(), chunk->GetLength());
    }
    return total;
}

}  // namespace ODBC
}  // namespace Orlek
