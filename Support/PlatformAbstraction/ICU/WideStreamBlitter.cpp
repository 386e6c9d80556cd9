/*
 * Copies source bytes to the target unchanged. The two forms without a room argument work out how
 * much room the text has and leave the copy to DoConvert(in_room), which also moves the positions
 * and sets the progress flags. No text is kept back between calls.
 */
#include "Support/WideStreamBlitter.h"

#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <cstring>

namespace Orlek
{
namespace Support
{
namespace
{
[[noreturn]] void ThrowInvalidPosition()
{
    ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("InvalidBuffPos"), -1, -1));
}
}  // namespace

void WideStreamBlitter::DoConvert(std::int64_t in_room)
{
    const std::int64_t sourceLeft = SourceEnd() - m_sourcePos;
    if (sourceLeft < 0)
    {
        ThrowInvalidPosition();
    }
    std::int64_t count = 0;
    // With 10 source bytes and room for 6, six are copied and output stays pending; with room for
    // exactly 10 the target is full too, yet nothing is pending.
    if (in_room < sourceLeft)
    {
        count = in_room;
        m_finishedSource = false;
        m_targetFull = true;
        m_outputPending = true;
    }
    else
    {
        count = sourceLeft;
        m_finishedSource = true;
        m_targetFull = (in_room == sourceLeft);
        m_outputPending = false;
    }
    if (0 < count)
    {
        std::memcpy(m_targetPos, m_sourcePos, static_cast<std::size_t>(count));
    }
    m_sourcePos += count;
    m_targetPos += count;
    m_bytesWritten += static_cast<std::int32_t>(count);
}

void WideStreamBlitter::DoConvert()
{
    const std::int64_t room = TargetEnd() - m_targetPos;
    if (room < 0)
    {
        ThrowInvalidPosition();
    }
    DoConvert(room);
}

void WideStreamBlitter::DoConvertWithNul()
{
    const std::int64_t room = TargetEnd() - m_targetPos;
    if (room < 0)
    {
        ThrowInvalidPosition();
    }
    // Without room for the terminator nothing is copied and the source stays unread.
    if (room < m_targetCodeUnitSize)
    {
        m_targetFull = true;
        m_outputPending = true;
        return;
    }
    // Whole code units only: a target of an odd number of bytes never gets
    // half a unit.
    DoConvert((room - m_targetCodeUnitSize) / m_targetCodeUnitSize * m_targetCodeUnitSize);
    WriteTerminator();
}
}  // namespace Support
}  // namespace Orlek
