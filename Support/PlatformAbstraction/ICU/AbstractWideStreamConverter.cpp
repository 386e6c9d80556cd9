/*
 * Holds the state of an encoding conversion that runs chunk by chunk, while DoConvert and
 * DoConvertWithNul do the converting itself. A caller sets a target and a source, then calls
 * Convert, which returns the bytes written, or -1 when the source is used up and the target can
 * take another chunk. Source and target are replaced independently, so a full target can be
 * changed in the middle of a source.
 */
#include "Support/AbstractWideStreamConverter.h"

#include "Support/EncodingInfo.h"
#include "Support/OrlekAbort.h"
#include "Support/orlek_wstring.h"

#include <cstring>

namespace Orlek
{
namespace Support
{
AbstractWideStreamConverter::AbstractWideStreamConverter(EncodingType in_sourceEncoding,
                                                         EncodingType in_targetEncoding,
                                                         bool in_isNulTerminated)
    : m_sourceEncoding(in_sourceEncoding),
      m_targetEncoding(in_targetEncoding),
      m_isNulTerminated(in_isNulTerminated),
      m_finishedSource(true),
      m_targetFull(false),
      m_outputPending(false),
      m_sourceStart(nullptr),
      m_sourcePos(nullptr),
      m_sourceLength(0),
      m_targetStart(nullptr),
      m_targetPos(nullptr),
      m_targetLength(0),
      m_bytesWritten(0),
      m_targetCodeUnitSize(EncodingInfo::GetNumBytesInCodeUnit(in_targetEncoding)),
      m_maxBytesInTargetCodePoint(
          static_cast<std::uint8_t>(EncodingInfo::GetNumBytesInCodeUnit(in_targetEncoding) *
                                    EncodingInfo::GetMaxCodeUnitsInCodePoint(in_targetEncoding)))
{
}

// Keeps only a pointer, so the buffer must outlive its conversion. m_outputPending is left alone:
// output still owed from the previous chunk stays due.
void AbstractWideStreamConverter::SetSource(const void* in_buffer, std::int64_t in_length)
{
    std::int64_t length = in_length;
    if (ORLEK_NTS == in_length)
    {
        ORLEK_ASSERT(nullptr != in_buffer);
        length = EncodingInfo::GetNullTerminatedStringLength(in_buffer, m_sourceEncoding);
    }
    ORLEK_ASSERT(0 <= length);
    ORLEK_ASSERT((nullptr != in_buffer) || (0 == length));
    m_sourceStart = static_cast<const unsigned char*>(in_buffer);
    m_sourcePos = m_sourceStart;
    m_sourceLength = length;
    m_finishedSource = false;
}

// Clearing m_targetFull matters as much as the new pointer: while it is set, Convert returns the
// old count without converting. With ORLEK_NTS the size is that of the terminated text already in
// the buffer.
void AbstractWideStreamConverter::SetTarget(void* io_buffer, std::int64_t in_length)
{
    ORLEK_ASSERT(nullptr != io_buffer);
    std::int64_t length = in_length;
    if (ORLEK_NTS == in_length)
    {
        length = EncodingInfo::GetNullTerminatedStringLength(io_buffer, m_targetEncoding);
    }
    ORLEK_ASSERT(0 <= length);
    m_targetStart = static_cast<unsigned char*>(io_buffer);
    m_targetPos = m_targetStart;
    m_targetLength = length;
    m_bytesWritten = 0;
    m_targetFull = false;
}

bool AbstractWideStreamConverter::CanConvert(EncodingType in_source, EncodingType in_target) const
{
    return (in_source == m_sourceEncoding) && (in_target == m_targetEncoding);
}

std::int64_t AbstractWideStreamConverter::Convert(bool in_isLastChunk)
{
    if (m_targetFull)
    {
        return m_bytesWritten;
    }
    // Pending output alone is reason enough to convert, even when the source is finished.
    if (!m_finishedSource || m_outputPending)
    {
        if (m_isNulTerminated)
        {
            DoConvertWithNul();
        }
        else
        {
            DoConvert();
        }
    }
    if (m_targetFull || in_isLastChunk)
    {
        return m_bytesWritten;
    }
    ORLEK_ASSERT(m_finishedSource);
    return -1;
}

bool AbstractWideStreamConverter::HasTargetDataLeft() const
{
    return !m_finishedSource || m_outputPending;
}

// Gives up the rest of the source and the pending output but leaves the target fields, so a fresh
// count needs SetTarget.
void AbstractWideStreamConverter::ReInitialize()
{
    m_outputPending = false;
    m_finishedSource = true;
}

void AbstractWideStreamConverter::WriteTerminator()
{
    std::memset(m_targetPos, 0, m_targetCodeUnitSize);
}
}  // namespace Support
}  // namespace Orlek
