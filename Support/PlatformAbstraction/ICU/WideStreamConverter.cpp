/*
 * Converts between two encodings by way of UTF-16 with a pair of ICU converters.
 * ConvertSourceToIntermediate fills m_intermediate from the source, and the range from
 * m_intermediatePos to m_intermediateEnd is what the target side still has to read. ICU itself
 * remembers a character cut at the end of a source chunk and bytes that overflowed a target, so
 * both converters are state shared by successive calls. The terminated form goes further: when the
 * last character does not fit, it takes bytes back into m_targetPartialBuffer and puts them out
 * first on the next call.
 */
#include "Support/WideStreamConverter.h"

#include "ConverterSupport.h"

#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <unicode/ucnv.h>

#include <cstring>
#include <vector>

namespace Orlek
{
namespace Support
{
namespace
{
[[noreturn]] void ThrowUnrecognized()
{
    ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("ICUConvErrNotRecog"), -1, -1));
}
}  // namespace

WideStreamConverter::WideStreamConverter(EncodingType in_sourceEncoding, EncodingType in_targetEncoding,
                                         bool in_isNulTerminated)
    : AbstractWideStreamConverter(in_sourceEncoding, in_targetEncoding, in_isNulTerminated),
      m_sourceConverter(nullptr),
      m_targetConverter(nullptr),
      m_intermediatePos(0),
      m_intermediateEnd(0),
      m_targetPartialCount(0)
{
    ORLEK_ASSERT(m_maxBytesInTargetCodePoint <= PARTIAL_BYTES);
    m_sourceConverter = OpenICUConverter(in_sourceEncoding);
    try
    {
        m_targetConverter = OpenICUConverter(in_targetEncoding);
    }
    catch (...)
    {
        // The destructor does not run when a constructor throws, so the first converter has to be
        // closed here.
        ucnv_close(m_sourceConverter);
        throw;
    }
}

WideStreamConverter::~WideStreamConverter()
{
    ucnv_close(m_sourceConverter);
    ucnv_close(m_targetConverter);
}

void WideStreamConverter::ReInitialize()
{
    const bool sourceWasFinished = m_finishedSource;
    const bool outputWasPending = m_outputPending;
    AbstractWideStreamConverter::ReInitialize();
    m_targetPartialCount = 0;
    m_intermediatePos = m_intermediateEnd = 0;
    if (!sourceWasFinished)
    {
        ucnv_resetToUnicode(m_sourceConverter);
    }
    if (outputWasPending)
    {
        // This also drops bytes ICU kept from an overflow, which would otherwise begin the next
        // output.
        ucnv_resetFromUnicode(m_targetConverter);
    }
}

void WideStreamConverter::ConvertSourceToIntermediate()
{
    UChar* target = reinterpret_cast<UChar*>(m_intermediate);
    const char* source = reinterpret_cast<const char*>(m_sourcePos);
    UErrorCode status = U_ZERO_ERROR;
    // The old units are overwritten, so all of them must have been read. The false flush argument
    // makes ICU keep an unfinished character at the end of the chunk and complete it from the next
    // one.
    ucnv_toUnicode(m_sourceConverter, &target, target + INTERMEDIATE_UNITS, &source,
                   reinterpret_cast<const char*>(SourceEnd()), nullptr, false, &status);
    m_sourcePos = reinterpret_cast<const unsigned char*>(source);
    m_intermediatePos = 0;
    m_intermediateEnd = static_cast<std::int32_t>(target - reinterpret_cast<UChar*>(m_intermediate));
    m_outputPending = true;
    // The source does not count as finished even if its last byte was read: ICU may hold units
    // that did not fit and puts them out on the next call.
    if (U_BUFFER_OVERFLOW_ERROR == status)
    {
        return;
    }
    if (U_FAILURE(status))
    {
        ThrowUnrecognized();
    }
    m_finishedSource = true;
}

// Returns true when output stopped at in_limit, false when the source is used up. The first pass
// runs even with no unread units, because it puts out bytes ICU kept from an earlier overflow.
bool WideStreamConverter::DoRegularConvert(unsigned char* in_limit)
{
    for (;;)
    {
        char* target = reinterpret_cast<char*>(m_targetPos);
        const UChar* source = reinterpret_cast<const UChar*>(m_intermediate) + m_intermediatePos;
        const UChar* const sourceLimit = reinterpret_cast<const UChar*>(m_intermediate) + m_intermediateEnd;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(m_targetConverter, &target, reinterpret_cast<char*>(in_limit), &source, sourceLimit,
                         nullptr, false, &status);
        m_bytesWritten += static_cast<std::int32_t>(reinterpret_cast<unsigned char*>(target) - m_targetPos);
        m_targetPos = reinterpret_cast<unsigned char*>(target);
        m_intermediatePos =
            static_cast<std::int32_t>(source - reinterpret_cast<const UChar*>(m_intermediate));
        // U_FAILURE is true for an overflow as well, so the overflow has to be sorted out first.
        if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            return true;
        }
        if (U_FAILURE(status))
        {
            ThrowUnrecognized();
        }
        if (m_intermediatePos < m_intermediateEnd)
        {
            return true;
        }
        if (m_finishedSource)
        {
            return false;
        }
        ConvertSourceToIntermediate();
    }
}

void WideStreamConverter::DoConvert()
{
    if (DoRegularConvert(TargetEnd()))
    {
        m_targetFull = true;
        m_outputPending = true;
    }
    else
    {
        m_outputPending = false;
        m_targetFull = (m_targetPos >= TargetEnd());
    }
}

// Takes back the bytes written since in_from, zeroes them in the target and lowers the count. If
// the UTF-8 bytes E2 82 were written and AC did not fit, E2 82 move to m_targetPartialBuffer while
// AC stays inside ICU.
void WideStreamConverter::HoldBack(unsigned char* in_from)
{
    if (CutsBetweenUnits())
    {
        // The first half of a pair that does not fit whole stays; ICU keeps
        // the second for the next target.
        in_from += (m_targetPos - in_from) / m_targetCodeUnitSize * m_targetCodeUnitSize;
    }
    const std::int64_t count = m_targetPos - in_from;
    if (count > m_maxBytesInTargetCodePoint)
    {
        ORLEK_THROW(
            ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("InvalidNumCodePtInBuffer"), -1, -1));
    }
    std::memcpy(m_targetPartialBuffer, in_from, static_cast<std::size_t>(count));
    m_targetPartialCount = static_cast<std::uint8_t>(count);
    std::memset(in_from, 0, static_cast<std::size_t>(count));
    m_bytesWritten -= static_cast<std::int32_t>(count);
    m_targetPos = in_from;
    m_targetFull = true;
    m_outputPending = true;
}

bool WideStreamConverter::ConvertWholeCodePointWithPartials(unsigned char* in_limit)
{
    if (0 == m_targetPartialCount)
    {
        return true;
    }
    if (in_limit - m_targetPos < m_targetPartialCount)
    {
        m_targetFull = true;
        m_outputPending = true;
        return false;
    }
    unsigned char* const from = m_targetPos;
    std::memcpy(m_targetPos, m_targetPartialBuffer, m_targetPartialCount);
    m_targetPos += m_targetPartialCount;
    m_bytesWritten += m_targetPartialCount;
    m_targetPartialCount = 0;

    char* target = reinterpret_cast<char*>(m_targetPos);
    const UChar* source = reinterpret_cast<const UChar*>(m_intermediate) + m_intermediatePos;
    UErrorCode status = U_ZERO_ERROR;
    // The empty source range makes ICU put out only the bytes it still holds, such as the AC after
    // a held-back E2 82.
    ucnv_fromUnicode(m_targetConverter, &target, reinterpret_cast<char*>(in_limit), &source, source, nullptr,
                     false, &status);
    m_bytesWritten += static_cast<std::int32_t>(reinterpret_cast<unsigned char*>(target) - m_targetPos);
    m_targetPos = reinterpret_cast<unsigned char*>(target);
    if (U_BUFFER_OVERFLOW_ERROR == status)
    {
        // from lies before the restored bytes, so they are held back again together with any new
        // ones.
        HoldBack(from);
        return false;
    }
    if (U_FAILURE(status))
    {
        ThrowUnrecognized();
    }
    return true;
}

// Goes on one UTF-16 unit at a time, so that on overflow the bytes just written belong to a single
// character. The first half of a surrogate pair writes nothing by itself; the whole character
// comes with the second.
void WideStreamConverter::FinishConvertForNulTerminated(unsigned char* in_limit)
{
    bool first = true;
    for (;;)
    {
        if (!first && (m_intermediatePos >= m_intermediateEnd))
        {
            if (m_finishedSource)
            {
                m_targetFull = (m_targetPos >= in_limit);
                m_outputPending = false;
                return;
            }
            // A refill may bring no units, when the chunk ends inside a character, so the check at
            // the top has to run again before a unit is read.
            ConvertSourceToIntermediate();
            continue;
        }
        unsigned char* const before = m_targetPos;
        char* target = reinterpret_cast<char*>(m_targetPos);
        const UChar* source = reinterpret_cast<const UChar*>(m_intermediate) + m_intermediatePos;
        const UChar* const sourceLimit = first ? source : source + 1;
        first = false;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(m_targetConverter, &target, reinterpret_cast<char*>(in_limit), &source, sourceLimit,
                         nullptr, false, &status);
        m_bytesWritten += static_cast<std::int32_t>(reinterpret_cast<unsigned char*>(target) - m_targetPos);
        m_targetPos = reinterpret_cast<unsigned char*>(target);
        m_intermediatePos =
            static_cast<std::int32_t>(source - reinterpret_cast<const UChar*>(m_intermediate));
        if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            // These bytes start a character that does not fit whole.
            HoldBack(before);
            return;
        }
        if (U_FAILURE(status))
        {
            ThrowUnrecognized();
        }
    }
}

void WideStreamConverter::DoConvertWithNul()
{
    if (m_targetLength < m_targetCodeUnitSize)
    {
        m_targetFull = true;
        m_outputPending = true;
        return;
    }
    unsigned char* const terminatorPlace = TargetEnd() - m_targetCodeUnitSize;
    if (ConvertWholeCodePointWithPartials(terminatorPlace))
    {
        // Bulk conversion stops one longest character short of the terminator. With 16 one-byte
        // units and a longest character of 4 bytes, terminatorPlace is at 15 and limit at 11, so a
        // character that ICU cuts at 11 can still be completed before 15.
        unsigned char* const limit = terminatorPlace - m_maxBytesInTargetCodePoint;
        if ((limit <= m_targetPos) || DoRegularConvert(limit))
        {
            FinishConvertForNulTerminated(terminatorPlace);
        }
        else
        {
            m_targetFull = false;
            m_outputPending = false;
        }
    }
    WriteTerminator();
}
}  // namespace Support
}  // namespace Orlek
