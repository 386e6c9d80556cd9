// Wide scratch text around the wide handle methods, for the ANSI exports and the ANSI tasks.
#pragma once

#include "Support/AutoArrayPtr.h"
#include "Support/EncodingType.h"

#include <cstdint>

#include <sql.h>
#include <sqlucode.h>

namespace Orlek
{
namespace ODBC
{

class DiagManager;

// The byte size of one SQLWCHAR code unit of the driver manager's encoding.
SQLINTEGER WideCodeUnitSize();

// Whether an ODBC length counts bytes (attribute, field and information
// values) or characters (names and statement texts).
enum class LengthUnit
{
    BYTES,
    CHARACTERS
};

// An application's narrow input as NUL-terminated SQLWCHAR text in a buffer
// sized so that every narrow byte could become a code point. A null text
// stays null with the application's length. A negative length other than
// SQL_NTS throws HY090 "InvalidStrOrBuffLen"; a text that does not fit
// throws HY000 "InputStringToUnicodeConvErr".
class WideInput
{
public:
    WideInput(const SQLCHAR* in_text, SQLINTEGER in_length, LengthUnit in_unit);

    WideInput(const WideInput&) = delete;
    WideInput& operator=(const WideInput&) = delete;

    SQLWCHAR* Get() const { return reinterpret_cast<SQLWCHAR*>(m_buffer.Get()); }
    // The converted length (code units or bytes), or the application's.
    SQLINTEGER GetLength() const { return m_length; }

private:
    Support::AutoArrayPtr<unsigned char> m_buffer;
    SQLINTEGER m_length;
};

// Whether a function's output lengths have 16 bits, as most do, or 32.
enum class LengthWidth
{
    SMALL,
    INTEGER
};

// Whether a wide method may be called again for the whole of its text:
// reading a name or a value may, a connect may not, so its scratch is made
// large enough for any text a 16-bit length can tell.
enum class WideCallKind
{
    REPEATABLE,
    ONCE
};

// A scratch buffer for a wide method's output text, narrowed afterwards
// into the application's buffer in its ANSI encoding. The caller refuses a
// negative BufferLength first where the function has text to return.
//
// An ANSI length counts the bytes of the narrow text, which only the whole
// text tells: a non-ASCII text has more bytes than characters. So when the
// application asks for a length with a null or short buffer, CallWide calls
// the method again with a scratch that holds the whole text.
class NarrowOutput
{
public:
    NarrowOutput(SQLPOINTER io_applicationBuffer, SQLINTEGER in_bufferLength, LengthUnit in_unit,
                 LengthWidth in_width = LengthWidth::SMALL, WideCallKind in_kind = WideCallKind::REPEATABLE);

    // Calls in_wideCall(scratch, scratch length), which stores the whole
    // text's length in its unit (bytes or code units) into *io_wideLength;
    // a second time with room for the whole text when a length is asked for
    // and the first scratch did not hold it.
    template <typename LengthT, typename WideCall>
    SQLRETURN CallWide(LengthT* io_wideLength, WideCall in_wideCall)
    {
        // Neither a buffer nor a length asked for: the method writes nothing, and so cuts nothing.
        const bool isTextWanted = (nullptr != m_applicationBuffer) || (nullptr != io_wideLength);
        const SQLRETURN first = isTextWanted ? in_wideCall(GetScratch(), GetScratchLength())
                                             : in_wideCall(nullptr, m_bufferLength);
        if ((nullptr == io_wideLength) || !IsTextResult(first))
        {
            return first;
        }
        if (!IsWhole(*io_wideLength) && (WideCallKind::REPEATABLE == m_kind))
        {
            MakeRoomFor(*io_wideLength);
            const SQLRETURN second = in_wideCall(GetScratch(), GetScratchLength());
            if (!IsTextResult(second))
            {
                return second;
            }
            // The first call's records stay on the handle.
            m_isWhole = IsWhole(*io_wideLength);
            return (SQL_SUCCESS_WITH_INFO == first) ? first : second;
        }
        m_isWhole = IsWhole(*io_wideLength);
        return first;
    }

    NarrowOutput(const NarrowOutput&) = delete;
    NarrowOutput& operator=(const NarrowOutput&) = delete;

    // Null when the application's buffer is null.
    SQLWCHAR* GetScratch() const { return reinterpret_cast<SQLWCHAR*>(m_scratch.Get()); }
    // In the wide method's unit; the application's BufferLength for a null buffer.
    SQLINTEGER GetScratchLength() const { return m_scratchLength; }

    // After the wide call: on success (and on SQL_NEED_DATA when asked) the
    // scratch text goes into the application's buffer, at most BufferLength-1
    // bytes and a NUL. When CallWide got the whole text, the length slot gets
    // its narrow byte length, whatever the buffer; otherwise a slot holding
    // less than the narrowed byte length is raised to it. A cut posts 01004 "StrRightTruncWarn" on
    // io_diagnostics (when given) and turns SQL_SUCCESS into
    // SQL_SUCCESS_WITH_INFO. BufferLength 0 narrows nothing and counts as a cut.
    template <typename LengthT>
    SQLRETURN Finish(SQLRETURN in_result, LengthT* io_length, DiagManager* io_diagnostics,
                     Support::EncodingType in_encoding, bool in_isNeedDataNarrowed = false);

    // Whether Finish cut the text.
    bool IsTruncated() const { return m_isTruncated; }

private:
    static bool IsTextResult(SQLRETURN in_result)
    {
        return (SQL_SUCCESS == in_result) || (SQL_SUCCESS_WITH_INFO == in_result) ||
               (SQL_NEED_DATA == in_result);
    }
    // Whether the scratch holds a wide text of that length (in the method's unit) whole.
    bool IsWhole(std::int64_t in_wideLength) const;
    void MakeRoomFor(std::int64_t in_wideLength);

    // The narrow byte length of the scratch text, or -1 when nothing was narrowed.
    SQLINTEGER Narrow(Support::EncodingType in_encoding);
    // The narrow byte length of the whole scratch text, written nowhere.
    SQLINTEGER CountNarrow(Support::EncodingType in_encoding) const;

    SQLCHAR* m_applicationBuffer;
    SQLINTEGER m_bufferLength;
    LengthUnit m_unit;
    LengthWidth m_width;
    Support::AutoArrayPtr<unsigned char> m_scratch;
    SQLINTEGER m_scratchLength;
    WideCallKind m_kind;
    // The scratch holds the method's whole text, so its narrow length is the one to report.
    bool m_isWhole;
    bool m_isTruncated;
};

// HY090 "InvalidStrOrBuffLen" for a negative output length, joining the
// records already on the handle: the wide method is not called.
SQLRETURN RefuseBufferLength(DiagManager& io_diagnostics);

// A wide method's byte length counts SQLWCHAR bytes; an ANSI caller is told
// characters, raised later to the narrow byte length.
template <typename LengthT>
void BytesToCharacters(LengthT* io_length)
{
    if (nullptr != io_length)
    {
        *io_length = static_cast<LengthT>(*io_length / WideCodeUnitSize());
    }
}

// A 32-bit scratch length handed to a method that counts in 16 bits.
SQLSMALLINT ToSmallLength(SQLINTEGER in_length);

// A converted input's length for a method that counts in 16 bits. A text
// longer than that (an application's SQL_NTS text has no limit) is handed
// over NUL-terminated, so that the method reads it whole as the wide export
// does, instead of a cut that would drop whatever follows.
SQLSMALLINT ToSmallTextLength(const WideInput& in_input);

// The output steps of an ANSI export around its wide method: a scratch
// buffer for the application's one, the method called with it as
// in_wideCall(scratch, scratch length), and the text narrowed back. Byte
// values refuse a negative BufferLength (HY090) and turn the method's byte
// count into characters first; character texts leave the refusal to the
// caller, whose condition differs by function.
template <typename LengthT, typename WideCall>
SQLRETURN CallWithNarrowBytes(DiagManager& io_diagnostics, Support::EncodingType in_encoding, SQLPOINTER io_value,
                              SQLINTEGER in_bufferLength, LengthT* io_length, WideCall in_wideCall)
{
    if (0 > in_bufferLength)
    {
        return RefuseBufferLength(io_diagnostics);
    }
    NarrowOutput value(io_value, in_bufferLength, LengthUnit::BYTES);
    const SQLRETURN result = value.CallWide(io_length, in_wideCall);
    BytesToCharacters(io_length);
    return value.Finish(result, io_length, &io_diagnostics, in_encoding);
}

template <typename LengthT, typename WideCall>
SQLRETURN CallWithNarrowCharacters(DiagManager& io_diagnostics, Support::EncodingType in_encoding,
                                   SQLCHAR* io_text, SQLINTEGER in_bufferLength, LengthT* io_length,
                                   WideCall in_wideCall, bool in_isNeedDataNarrowed = false,
                                   WideCallKind in_kind = WideCallKind::REPEATABLE)
{
    NarrowOutput text(io_text, in_bufferLength, LengthUnit::CHARACTERS, LengthWidth::SMALL, in_kind);
    const SQLRETURN result = text.CallWide(io_length, in_wideCall);
    return text.Finish(result, io_length, &io_diagnostics, in_encoding, in_isNeedDataNarrowed);
}

// Posts 01004 "StrRightTruncWarn" and raises SQL_SUCCESS to SQL_SUCCESS_WITH_INFO.
SQLRETURN PostTruncation(SQLRETURN in_result, DiagManager& io_diagnostics);


}  // namespace ODBC
}  // namespace Orlek
