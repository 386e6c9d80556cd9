/*
 * Converts text chunk by chunk through a single transcoder function and carries across calls
 * whatever a chunk border cuts apart. Two own buffers do the carrying: m_unconvertedBuff keeps the
 * bytes of a source character whose end has not arrived yet, and m_convertedBuff keeps output that
 * the target had no room for. DoConvert and DoConvertWithNul first hand out the kept output, then
 * let DoSiconvConvert read on, and report through m_finishedSource, m_targetFull and
 * m_outputPending. ReInitialize must run before an unrelated text, or kept bytes of the old one
 * would lead the new.
 */
#include "Support/SiconvStreamConverter.h"

#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <cstring>
#include <vector>

namespace Orlek
{
namespace Support
{
namespace
{
void InitOwnStorage(BUF* out_buf, unsigned char* in_storage, std::size_t in_capacity)
{
    buf_init_borrowed(out_buf, in_storage, in_capacity);
    out_buf->flags |= BUF_MAPPED;
}

// Moves the unread content of a buffer to its front.
void PackToFront(BUF* io_buf)
{
    const std::size_t length = buf_len(io_buf);
    if ((0 != io_buf->start) && (0 != length))
    {
        // The old and new places may overlap, so memcpy would not do. Start 2 and end 5 moves
        // three bytes and gives start 0 and end 3.
        std::memmove(io_buf->data, io_buf->data + io_buf->start, length);
    }
    io_buf->start = 0;
    io_buf->end = length;
}
}  // namespace

SiconvStreamConverter::SiconvStreamConverter(siconv_proc_t in_siconvConv, EncodingType in_sourceEncoding,
                                             EncodingType in_targetEncoding, bool in_isNulTerminated)
    : AbstractWideStreamConverter(in_sourceEncoding, in_targetEncoding, in_isNulTerminated),
      m_siconvConv(in_siconvConv)
{
    ORLEK_ASSERT(NULL != m_siconvConv);
    InitOwnStorage(&m_unconvertedBuff, m_unconvertedStorage, sizeof(m_unconvertedStorage));
    InitOwnStorage(&m_convertedBuff, m_convertedStorage, sizeof(m_convertedStorage));
}

void SiconvStreamConverter::ReInitialize()
{
    AbstractWideStreamConverter::ReInitialize();
    m_unconvertedBuff.start = m_unconvertedBuff.end = 0;
    m_convertedBuff.start = m_convertedBuff.end = 0;
}

void SiconvStreamConverter::ThrowBadInput(const unsigned char* in_bytes, std::size_t in_count)
{
    const std::size_t shown = (in_count < 2) ? in_count : 2;
    char hex[5] = {0, 0, 0, 0, 0};
    TypeConverter::ConvertToHexString(in_bytes, shown, hex, false);
    ORLEK_THROW(ErrorException(
        DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("ICUBadInputErr"),
        {orlek_wstring(EncodingInfo::GetEncodingName(m_sourceEncoding)), orlek_wstring(hex)}, -1, -1));
}

// Returns true when io_target ran out of room, false when the chunk is used up. A carried-over
// character is completed first, then the rest converts straight from the source. In UTF-8, with E2
// carried over and 82 AC 41 C3 arriving, the first pass consumes E2 82 AC 41, so three source
// bytes count as read, and the second pass finds only C3 and stores it.
bool SiconvStreamConverter::DoSiconvConvert(BUF* io_target)
{
    BUF source;
    buf_init_borrowed(&source, const_cast<unsigned char*>(m_sourcePos),
                      static_cast<std::size_t>(SourceEnd() - m_sourcePos));
    source.end = source.capacity;
    source.flags |= BUF_MAPPED;

    if (0 != buf_len(&m_unconvertedBuff))
    {
        // Complete the character that the previous chunk ended inside.
        PackToFront(&m_unconvertedBuff);
        const std::size_t previous = m_unconvertedBuff.end;
        std::size_t appended = m_unconvertedBuff.capacity - previous;
        if (appended > buf_len(&source))
        {
            appended = buf_len(&source);
        }
        std::memcpy(m_unconvertedBuff.data + previous, source.data, appended);
        m_unconvertedBuff.end += appended;

        const std::int32_t result = m_siconvConv(&m_unconvertedBuff, io_target);
        // Nothing was consumed, so the character is still open and the carry buffer now holds the
        // whole chunk as well. This relies on that buffer being larger than any one character.
        if ((SICONV_INCOMPLETE == result) && (0 == m_unconvertedBuff.start))
        {
            m_sourcePos = SourceEnd();
            m_finishedSource = true;
            return false;
        }
        if (SICONV_INVALID == result)
        {
            ThrowBadInput(reinterpret_cast<unsigned char*>(m_unconvertedBuff.data) + m_unconvertedBuff.start,
                          buf_len(&m_unconvertedBuff));
        }
        // start also counts the bytes carried over, and only what lies past previous came from the
        // source. With previous 1 and start 4, three source bytes were consumed.
        const std::size_t consumedAppended =
            (m_unconvertedBuff.start > previous) ? (m_unconvertedBuff.start - previous) : 0;
        m_sourcePos += consumedAppended;
        source.start += consumedAppended;
        if (SICONV_NO_ROOM == result)
        {
            // The appended bytes that were not consumed are still in the source.
            m_unconvertedBuff.end = (m_unconvertedBuff.start < previous) ? previous : m_unconvertedBuff.start;
            PackToFront(&m_unconvertedBuff);
            if (m_sourcePos >= SourceEnd())
            {
                m_finishedSource = true;
            }
            return true;
        }
        // What is left unread here are appended bytes that the source still holds, so the pass
        // below reads them and dropping them loses nothing.
        m_unconvertedBuff.start = m_unconvertedBuff.end = 0;
    }

    if (0 != buf_len(&source))
    {
        // m_sourcePos has already moved past the bytes used above, so only the advance of this
        // pass may be added to it.
        const std::size_t before = source.start;
        const std::int32_t result = m_siconvConv(&source, io_target);
        if (SICONV_INCOMPLETE == result)
        {
            const std::size_t rest = buf_len(&source);
            ORLEK_ASSERT(rest <= m_unconvertedBuff.capacity);
            std::memcpy(m_unconvertedBuff.data, source.data + source.start, rest);
            m_unconvertedBuff.start = 0;
            m_unconvertedBuff.end = rest;
            source.start = source.end;
        }
        else if (SICONV_INVALID == result)
        {
            ThrowBadInput(reinterpret_cast<unsigned char*>(source.data) + source.start, buf_len(&source));
        }
        m_sourcePos += source.start - before;
        if (SICONV_NO_ROOM == result)
        {
            return true;
        }
    }
    m_finishedSource = true;
    return false;
}

void SiconvStreamConverter::DoConvert()
{
    if (0 != buf_len(&m_convertedBuff))
    {
        const std::size_t room = static_cast<std::size_t>(TargetEnd() - m_targetPos);
        std::size_t count = buf_len(&m_convertedBuff);
        if (count > room)
        {
            count = room;
        }
        std::memcpy(m_targetPos, m_convertedBuff.data + m_convertedBuff.start, count);
        m_convertedBuff.start += count;
        m_targetPos += count;
        m_bytesWritten += static_cast<std::int32_t>(count);
        // A full target ends the call before any source is read; output is pending only while kept
        // bytes remain.
        if (m_targetPos >= TargetEnd())
        {
            m_targetFull = true;
            m_outputPending = (0 != buf_len(&m_convertedBuff));
            return;
        }
    }

    BUF target;
    buf_init_borrowed(&target, m_targetPos, static_cast<std::size_t>(TargetEnd() - m_targetPos));
    target.flags |= BUF_MAPPED;
    const bool stoppedFull = DoSiconvConvert(&target);
    m_targetPos += target.end;
    m_bytesWritten += static_cast<std::int32_t>(target.end);

    if (!stoppedFull)
    {
        m_outputPending = false;
        m_targetFull = (m_targetPos >= TargetEnd());
        return;
    }

    const std::size_t room = static_cast<std::size_t>(TargetEnd() - m_targetPos);
    if (0 < room)
    {
        // The next character does not fit whole: convert on into the own
        // buffer, fill the target's last bytes and keep the rest.
        m_convertedBuff.start = m_convertedBuff.end = 0;
        // The result is not needed: even if this call finishes the source, m_outputPending below
        // still announces the kept bytes. With two bytes of room and a three-byte character next,
        // the target gets two and the third waits.
        DoSiconvConvert(&m_convertedBuff);
        std::size_t count = buf_len(&m_convertedBuff);
        if (count > room)
        {
            count = room;
        }
        std::memcpy(m_targetPos, m_convertedBuff.data, count);
        m_convertedBuff.start = count;
        m_targetPos += count;
        m_bytesWritten += static_cast<std::int32_t>(count);
    }
    m_targetFull = true;
    m_outputPending = true;
}

// Hands out kept output up to in_limit in whole code units and returns true once none is left.
// Five bytes of room and two-byte units allow four bytes. in_limit must not lie before
// m_targetPos, as the difference is turned unsigned.
bool SiconvStreamConverter::DeliverConverted(unsigned char* in_limit)
{
    const std::size_t room =
        static_cast<std::size_t>(in_limit - m_targetPos) / m_targetCodeUnitSize * m_targetCodeUnitSize;
    std::size_t count = buf_len(&m_convertedBuff);
    if (count > room)
    {
        count = room;
    }
    if (0 < count)
    {
        std::memcpy(m_targetPos, m_convertedBuff.data + m_convertedBuff.start, count);
    }
    m_convertedBuff.start += count;
    m_targetPos += count;
    m_bytesWritten += static_cast<std::int32_t>(count);
    return 0 == buf_len(&m_convertedBuff);
}

void SiconvStreamConverter::DoConvertWithNul()
{
    // Not even a terminator fits, so the target is left untouched.
    if (m_targetLength < m_targetCodeUnitSize)
    {
        m_targetFull = true;
        m_outputPending = true;
        return;
    }
    unsigned char* const terminatorPlace = TargetEnd() - m_targetCodeUnitSize;
    // Kept output comes before anything newly converted, so while some remains no source is read.
    if (!DeliverConverted(terminatorPlace))
    {
        m_targetFull = true;
        m_outputPending = true;
        WriteTerminator();
        return;
    }
    const std::int64_t room = terminatorPlace - m_targetPos;
    BUF target;
    buf_init_borrowed(&target, m_targetPos, static_cast<std::size_t>((room > 0) ? room : 0));
    target.flags |= BUF_MAPPED;
    const bool stoppedFull = DoSiconvConvert(&target);
    m_targetPos += target.end;
    m_bytesWritten += static_cast<std::int32_t>(target.end);
    if (stoppedFull)
    {
        // One whole unit must be free before the terminator. With an eight-byte UTF-16 target and
        // four bytes written, the first half of a pair goes into bytes 4 and 5 and the terminator
        // into 6 and 7.
        if (CutsBetweenUnits() && (terminatorPlace - m_targetPos >= m_targetCodeUnitSize))
        {
            // The next character is a pair that does not fit whole: its first
            // unit fills the target, the rest waits in the own buffer.
            m_convertedBuff.start = m_convertedBuff.end = 0;
            DoSiconvConvert(&m_convertedBuff);
            DeliverConverted(terminatorPlace);
        }
        m_targetFull = true;
        m_outputPending = true;
    }
    else
    {
        m_targetFull = (m_targetPos >= TargetEnd() - m_targetCodeUnitSize);
        m_outputPending = false;
    }
    WriteTerminator();
}
}  // namespace Support
}  // namespace Orlek
