// The copy strategies for one-, two- and four-byte code units.
#include "ODBC/DataProcessing/OutputDataCopyStrategy.h"

#include "ODBC/DataProcessing/OutputDataMultipartConverter.h"
#include "ODBC/DataProcessing/OutputTargetEncoding.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/EncodingInfo.h"
#include "Support/MessageKey.h"
#include "Support/SqlCData.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"
#include "Support/orlek_wstring.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Copy requests are never smaller, so tiny buffers do not ask the source byte by byte.
constexpr std::int64_t MIN_REQUEST_SIZE = 16;

}  // namespace

// A value is read from the source in chunks and copied out over as many Convert calls as it takes.
// m_sourceOffset counts the bytes read from the source, not those delivered; the difference is
// m_leftoverBytes, the undelivered tail of the source's current cell. m_sourceHasMore is the
// strategy's own copy of the source's flag, because the look-ahead in TotalLength changes the
// source's. StartNewValue resets all three.
template <int N>
OutputDataCopyStrategy<N>::OutputDataCopyStrategy(OutputDataMultipartConverter* in_converter,
                                                  OutputDataSourceAdaptor* in_source, std::int16_t in_targetType,
                                                  bool in_calculateTotalLength)
    : OutputDataMultipartStrategy(in_converter, in_source, in_targetType, in_calculateTotalLength),
      m_leftoverBytes(0),
      m_sourceHasMore(true)
{
}

template <int N>
std::int64_t OutputDataCopyStrategy<N>::TotalLength(std::int64_t in_delivered)
{
    // With 9 bytes delivered, 7 left over and 100 more in the source, the total is 116.
    std::int64_t total = in_delivered + m_leftoverBytes;
    if (m_sourceHasMore)
    {
        Support::SqlData* rest = m_source->GetData(m_sourceOffset, -1);
        total += rest->GetLength();
        // Reading the rest has replaced the contents of the current cell, so the leftover bytes
        // must be fetched again. An offset of 16 with 7 bytes left over goes back to 9, and
        // m_sourceHasMore stays true so that the next part reads from there.
        m_sourceOffset -= m_leftoverBytes;
        m_leftoverBytes = 0;
    }
    return total;
}

template <int N>
bool OutputDataCopyStrategy<N>::ConvertWithoutRoom(std::uint8_t* io_buffer, std::int64_t in_capacity,
                                                   std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr)
{
    // At the start of a value, a request for zero bytes finds out whether it is NULL, empty or
    // longer. Later calls answer from the state already kept.
    if (0 == m_sourceOffset)
    {
        Support::SqlData* chunk = m_source->GetData(0, 0);
        m_sourceHasMore = m_source->HasMoreData();
        if (chunk->IsNull())
        {
            m_sourceHasMore = false;
            return TakeNullChunk(io_indicatorPtr);
        }
        // A source may return data despite the zero size, as an output parameter does with its
        // whole value. Those bytes become leftovers for the next call that has room.
        if (chunk->GetLength() > 0)
        {
            m_leftoverBytes = chunk->GetLength();
            m_sourceOffset = chunk->GetLength();
        }
    }
    m_hasMore = (m_leftoverBytes > 0) || m_sourceHasMore;
    // A buffer of exactly one code unit takes the terminator alone; a smaller one is left
    // untouched.
    if ((N == in_capacity) && (nullptr != io_buffer))
    {
        std::memset(io_buffer, 0, N);
    }
    StoreIfGiven(io_indicatorPtr, 0);
    if (nullptr != io_lengthPtr)
    {
        if (!m_hasMore)
        {
            *io_lengthPtr = 0;
        }
        else
        {
            *io_lengthPtr = m_calculateTotalLength ? TotalLength(0) : SQL_NO_TOTAL;
        }
    }
    return m_hasMore;
}

template <int N>
bool OutputDataCopyStrategy<N>::Convert(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr)
{
    std::uint8_t* buffer =
        (nullptr == m_target->GetBuffer()) ? nullptr : m_target->GetBuffer() + m_target->GetOffset();
    // The capacity is rounded down to whole code units, so 7 bytes with N = 2 count as 6. A
    // negative octet length counts as 0.
    const std::int64_t capacity =
        (nullptr == buffer) ? 0 : (std::max<std::int64_t>(m_target->GetMetadata()->GetOctetLength(), 0) / N) * N;
    if (capacity <= N)
    {
        return ConvertWithoutRoom(buffer, capacity, io_lengthPtr, io_indicatorPtr);
    }

    // One code unit is set aside for the terminator. From here on copied + room equals capacity -
    // N, which keeps the final memset inside the buffer.
    std::int64_t room = capacity - N;
    std::int64_t copied = 0;
    if (m_leftoverBytes > 0)
    {
        // The tail of the last chunk goes out before anything new is read, since GetData may
        // overwrite the cell. With 16 bytes in the cell and 7 left over, copying starts at byte 9.
        const Support::SqlData& current = *m_source->GetCurrentData();
        const std::int64_t n = std::min<std::int64_t>(m_leftoverBytes, room);
        const std::uint8_t* unread =
            static_cast<const std::uint8_t*>(current.GetBuffer()) + current.GetLength() - m_leftoverBytes;
        std::memcpy(buffer, unread, static_cast<std::size_t>(n));
        m_leftoverBytes -= static_cast<std::uint32_t>(n);
        room -= n;
        copied = n;
    }
    // Set here as well as in the loop, because leftovers that fill the buffer keep the loop from
    // running.
    m_hasMore = (m_leftoverBytes > 0) || m_sourceHasMore;
    while ((room > 0) && m_sourceHasMore)
    {
        // With room for 9 bytes the source is asked for 16: 9 are copied and 7 stay in the cell
        // for the next part.
        const std::int64_t request = std::max(room, MIN_REQUEST_SIZE);
        Support::SqlData* chunk = m_source->GetData(m_sourceOffset, request);
        if (chunk->IsNull())
        {
            m_sourceHasMore = false;
            return TakeNullChunk(io_indicatorPtr);
        }
        const std::int64_t length = chunk->GetLength();
        m_sourceOffset += length;
        m_sourceHasMore = m_source->HasMoreData();
        // An empty chunk is valid only at the end of the value; otherwise the offset would not
        // advance and the loop would repeat the same request.
        if ((0 == length) && m_sourceHasMore)
        {
            ORLEK_TRACE(1, "DSII returned no data, and claimed there was more. MaxSize=%lld",
                        static_cast<long long>(request));
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidSrcData")));
        }
        std::int64_t n = length;
        // Leftovers arise only when the chunk fills the remaining room, so the loop ends before
        // another GetData can replace them.
        if (length > room)
        {
            m_leftoverBytes = static_cast<std::uint32_t>(length - room);
            n = room;
        }
        m_hasMore = m_sourceHasMore || (m_leftoverBytes > 0);
        std::memcpy(buffer + copied, chunk->GetBuffer(), static_cast<std::size_t>(n));
        copied += n;
        room -= n;
    }
    std::memset(buffer + copied, 0, N);
    StoreIfGiven(io_indicatorPtr, 0);
    if (nullptr != io_lengthPtr)
    {
        if (!m_hasMore)
        {
            *io_lengthPtr = copied;
        }
        else
        {
            *io_lengthPtr = m_calculateTotalLength ? TotalLength(copied) : SQL_NO_TOTAL;
        }
    }
    return m_hasMore;
}

// The member bodies are in this file and the header declares these instantiations extern, so
// another unit size needs an entry in both places and a case in the factory below.
template class OutputDataCopyStrategy<1>;
template class OutputDataCopyStrategy<2>;
template class OutputDataCopyStrategy<4>;

bool CanCopy(OutputDataSourceAdaptor* in_source, std::int16_t in_cType, DSI::IConnection& in_connection)
{
    const Support::SqlTypeMetadata& source = *in_source->GetMetadata();
    if (!source.IsCharacterType() && !source.IsWideCharacterType())
    {
        return false;
    }
    const Support::EncodingType target = TargetEncodingOf(in_cType, in_connection);
    if (source.GetEncoding() == target)
    {
        return true;
    }
    // US-ASCII bytes are unchanged in an ASCII-compatible encoding, so they too can be copied
    // without conversion.
    return (Support::ENC_US_ASCII == source.GetEncoding()) && Support::EncodingInfo::IsAsciiCompatible(target);
}

Support::AutoPtr<OutputDataMultipartStrategy> CreateNewOutputDataCopyStrategy(
    OutputDataMultipartConverter* in_converter, OutputDataSourceAdaptor* in_source, std::int16_t in_cType,
    bool in_calculateTotalLength)
{
    // Only SQL_C_WCHAR depends on the driver manager's encoding; the other C types are copied in
    // single bytes.
    const int unit = (SQL_C_WCHAR == in_cType)
                         ? Support::EncodingInfo::GetNumBytesInCodeUnit(Support::orlek_wstring::s_driverManagerEncoding)
                         : 1;
    switch (unit)
    {
        case 2:
            return Support::AutoPtr<OutputDataMultipartStrategy>(
                new OutputDataCopyStrategy<2>(in_converter, in_source, in_cType, in_calculateTotalLength));
        case 4:
            return Support::AutoPtr<OutputDataMultipartStrategy>(
                new OutputDataCopyStrategy<4>(in_converter, in_source, in_cType, in_calculateTotalLength));
        default:
            return Support::AutoPtr<OutputDataMultipartStrategy>(
                new OutputDataCopyStrategy<1>(in_converter, in_source, in_cType, in_calculateTotalLength));
    }
}

}  // namespace ODBC
}  // namespace Orlek
