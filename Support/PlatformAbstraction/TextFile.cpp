/*
 * Reads and writes text through the C stream of m_file, which also does the opening, closing and
 * error reporting. ReadLine joins fgets pieces into one line, WriteFormattedString prints without
 * adding a newline, and WriteLine writes just the newline. Failed reads and writes are reported
 * through m_file first and then leave as the IOError exception.
 */
#include "Support/TextFile.h"

#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

#include <cerrno>
#include <cstring>

namespace Orlek
{
namespace Support
{
namespace
{
const char* const CLASS_NAME = "TextFile";
const int LINE_PIECE_SIZE = 4096;

[[noreturn]] void ThrowIOError()
{
    ORLEK_THROW(ProductException(MSG_KEY("IOError")));
}
}  // namespace

TextFile::TextFile(const orlek_wstring& in_fileName, FileOpenMode in_mode, ILogger* in_logger,
                   bool in_throwOnOpenError)
    : m_file(in_fileName, in_mode, in_logger, in_throwOnOpenError)
{
}

TextFile::~TextFile()
{
    m_file.Close();
}

std::int64_t TextFile::Extend(std::int64_t /* in_size */)
{
    // Reports and returns -1 without throwing, unlike a failed read or write.
    m_file.ReportError(CLASS_NAME, "Extend", "Extend is not supported on text file \"%s\"",
                       m_file.GetNameForMessages());
    return -1;
}

bool TextFile::ReadLine(std::string& out_line)
{
    out_line.clear();
    std::FILE* stream = m_file.GetStream();
    if (nullptr == stream)
    {
        m_file.ReportError(CLASS_NAME, "ReadLine", "File \"%s\" is not open!", m_file.GetNameForMessages());
        ThrowIOError();
    }
    char piece[LINE_PIECE_SIZE];
    // A piece holds at most 4095 bytes, so a line of 5000 bytes and its newline arrives as 4095
    // and then 906 bytes, and the loop ends on the newline. For "ab" and a newline the last zero
    // byte is at index 3, which is the length.
    for (;;)
    {
        // The filler survives behind the terminator, so the last zero byte is
        // the terminator even when the line itself holds zero bytes.
        std::memset(piece, '\n', LINE_PIECE_SIZE);
        std::size_t length = 0;
        if (nullptr == std::fgets(piece, LINE_PIECE_SIZE, stream))
        {
            if (std::ferror(stream))
            {
                // Saved first, since the calls that follow may change errno.
                const int error = errno;
                std::clearerr(stream);
                m_file.ReportError(CLASS_NAME, "ReadLine", "fgets() failed on \"%s\": %s",
                                   m_file.GetNameForMessages(), orlek_strerror(error).c_str());
                ThrowIOError();
            }
            m_file.ReportDebug(3, CLASS_NAME, "ReadLine", "Nothing was read on \"%s\", but no error.",
                               m_file.GetNameForMessages());
        }
        else
        {
            const void* terminator = memrchr(piece, '\0', LINE_PIECE_SIZE);
            length = static_cast<std::size_t>(static_cast<const char*>(terminator) - piece);
        }
        m_file.ReportDebug(3, CLASS_NAME, "ReadLine", "Read %u bytes on \"%s\", but no error.",
                           static_cast<unsigned>(length), m_file.GetNameForMessages());
        out_line.append(piece, length);
        // The end of the file is met only by a last line without a newline, which is returned as
        // it stands, or by no bytes at all, which gives false. An empty line gives true with an
        // empty string.
        if (std::feof(stream))
        {
            return !out_line.empty();
        }
        if (!out_line.empty() && ('\n' == out_line.back()))
        {
            out_line.pop_back();
            return true;
        }
    }
}

void TextFile::WriteFormattedString(const char* in_format, va_list in_args)
{
    ORLEK_ASSERT(in_format);
    std::FILE* stream = m_file.GetStream();
    if (nullptr == stream)
    {
        m_file.ReportError(CLASS_NAME, "WriteFormattedString", "File \"%s\" is not open!",
                           m_file.GetNameForMessages());
        ThrowIOError();
    }
    // This uses up in_args, so the caller must not read further arguments from it without starting
    // it again.
    if (std::vfprintf(stream, in_format, in_args) < 0)
    {
        // A formatting failure without a stream error is treated the same.
        const int error = errno;
        std::clearerr(stream);
        m_file.ReportError(CLASS_NAME, "WriteFormattedString", "vfprintf(\"%s\") failed on \"%s\": %s",
                           in_format, m_file.GetNameForMessages(), orlek_strerror(error).c_str());
        ThrowIOError();
    }
}

void TextFile::WriteLine()
{
    if (1 != m_file.Write("\n", 1))
    {
        ThrowIOError();
    }
}
}  // namespace Support
}  // namespace Orlek
