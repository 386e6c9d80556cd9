/*
 * Appends formatted lines to a log file and, once a size limit is reached, shifts older files to
 * numbered names and starts a new one. The file is opened lazily by CanWrite or
 * WriteFormattedLine, which both hold m_lock; OpenFile, RotateLogFiles and FindOldestExistingFile
 * take no lock themselves and rely on the caller for it. Number 0 stands for the unnumbered
 * current file, and higher numbers are older. Two converters turn size and count settings into
 * limits and fall back to a default for unusable input.
 */
#include "Support/FileHandler.h"

#include "Support/ErrorException.h"
#include "Support/FileSystemUtils.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/PlatformAbstraction/NarrowName.h"
#include "Support/SupportExceptions.h"
#include "Support/TextFile.h"
#include "Support/Trace.h"

#include <dirent.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <vector>

namespace Orlek
{
namespace Support
{
namespace
{
const char* const TRAILING_BLANKS = " \t\n\v\f\r";

void TrimTrailingBlanks(std::string& io_text)
{
    // If the text is nothing but blanks, the search gives npos and the erase starts at 0, leaving
    // an empty string.
    const std::size_t last = io_text.find_last_not_of(TRAILING_BLANKS);
    io_text.erase((std::string::npos == last) ? 0 : last + 1);
}

// Must run inside a catch block, while the exception is still current. The mode test saves
// building the text when tracing is off.
void TraceCurrentException()
{
    if (0 != orlek_trace_mode)
    {
        ORLEK_TRACE(1, "Exception: %s",
                    ErrorException::GetCurrentExceptionMessage().GetAsAnsiString(ENC_UTF8).c_str());
    }
}

// The number of a directory entry named base.<n><extension>, or 0.
std::uint32_t GetFileIndex(const orlek_wstring& in_entry, const orlek_wstring& in_baseName,
                           const orlek_wstring& in_extension)
{
    if ((-1 != in_entry.Find(orlek_wstring("/"))) || (-1 != in_entry.Find(orlek_wstring("\\"))))
    {
        return 0;
    }
    orlek_wstring stem;
    orlek_wstring extension;
    FileSystemUtils::SplitFilenameExt(in_entry, stem, extension);
    // For app.3.log with base app and extension .log, the stem is app.3 and its last period
    // separates base from number. Returning 0 for other names works because 0 cannot raise the
    // highest number in FindOldestExistingFile.
    const std::int32_t period = stem.FindLast(orlek_wstring("."));
    if (period < 0)
    {
        return 0;
    }
    if ((stem.Substr(0, period) != in_baseName) || (extension != in_extension))
    {
        return 0;
    }
    const std::string digits = (stem.Substr(period + 1) + extension).GetAsAnsiString(ENC_UTF8);
    // Demanding a leading digit keeps signs and blanks away from the conversion, so app.-3.log
    // counts as unnumbered.
    if (digits.empty() || (digits[0] < '0') || (digits[0] > '9'))
    {
        return 0;
    }
    try
    {
        return NumberConverter::ConvertStringToUInt32(digits.c_str(), digits.size(), false);
    }
    catch (...)
    {
        return 0;
    }
}
}  // namespace

FileHandler::FileHandler(const orlek_wstring& in_filePath, std::uint64_t in_maxFileSize,
                         std::uint32_t in_maxFileCount)
    : m_openCalled(false),
      m_maxFileSize(in_maxFileSize),
      m_maxFileCount(in_maxFileCount),
      m_highestFileNumber(-1),
      m_filePath(in_filePath)
{
    // The count includes the current file, so count less one is the highest number in use; a count
    // of zero would make that -1.
    if (0 == in_maxFileCount)
    {
        ORLEK_THROW(InvalidArgumentException(
            SupportError(SI_ERR_INVALID_ARG),
            {orlek_wstring(__FILE__), NumberConverter::ConvertInt32ToWString(__LINE__)}));
    }
    orlek_wstring fileName;
    FileSystemUtils::SplitPath(m_filePath, m_directory, fileName);
    // A name containing a backslash is not split. All of it becomes the base name, so NumberedName
    // puts the number at the very end.
    if ((-1 == fileName.Find(orlek_wstring("\\"))))
    {
        FileSystemUtils::SplitFilenameExt(fileName, m_baseName, m_extension);
    }
    else
    {
        m_baseName = fileName;
        m_extension = orlek_wstring("");
    }
}

FileHandler::~FileHandler()
{
    m_textFile.Attach(nullptr);
}

// With base app and extension .log, 0 gives app.log and 2 gives app.2.log, both prefixed with
// m_directory.
orlek_wstring FileHandler::NumberedName(std::int64_t in_number) const
{
    if (0 == in_number)
    {
        return m_directory + m_baseName + m_extension;
    }
    return m_directory + m_baseName + orlek_wstring(".") + NumberConverter::ConvertInt64ToWString(in_number) +
           m_extension;
}

bool FileHandler::OpenFile(FileOpenMode in_mode, bool in_throwOnError)
{
    if (OPENMODE_READONLY == in_mode)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "OPENMODE_READONLY != in_mode");
    }
    m_textFile.Attach(nullptr);
    // The new file stays with a local owner until it is known to be open. A failed open therefore
    // leaves m_textFile null and m_openCalled unchanged.
    AutoPtr<TextFile> file(new TextFile(m_filePath, in_mode, nullptr, in_throwOnError));
    if (!file->IsOpen())
    {
        return false;
    }
    m_textFile.Attach(file.Detach());
    m_openCalled = true;
    return true;
}

// More than a query: it opens the file for appending if no open has succeeded yet. A failure is
// traced and gives false, and the next call tries again.
bool FileHandler::CanWrite()
{
    CriticalSectionLock lock(m_lock);
    if (!m_openCalled)
    {
        try
        {
            OpenFile(OPENMODE_APPEND, false);
        }
        catch (...)
        {
            TraceCurrentException();
        }
        if (!m_openCalled)
        {
            return false;
        }
    }
    return !m_textFile.IsNull() && m_textFile->IsOpen();
}

bool FileHandler::WriteFormattedLine(const char* in_format, va_list in_args, bool in_throwOnError)
{
    CriticalSectionLock lock(m_lock);
    if (!m_openCalled)
    {
        bool opened = false;
        try
        {
            opened = OpenFile(OPENMODE_APPEND, in_throwOnError);
        }
        catch (...)
        {
            // The directory step throws whatever the flag says; without the
            // flag the caller only learns that nothing was written.
            if (in_throwOnError)
            {
                throw;
            }
            TraceCurrentException();
        }
        if (!opened)
        {
            return false;
        }
    }
    // m_openCalled stays true after the first successful open, so this test is what catches a
    // reopen that failed during rotation.
    if (m_textFile.IsNull() || !m_textFile->IsOpen())
    {
        return false;
    }
    m_textFile->WriteFormattedString(in_format, in_args);
    m_textFile->WriteLine();
    m_textFile->Flush();
    // Checked after the whole line is written, so a line is not split between files and a file may
    // pass the limit by part of its last line. A limit of 0 turns rotation off.
    if ((0 != m_maxFileSize) && (m_textFile->GetSize() >= m_maxFileSize))
    {
        RotateLogFiles();
    }
    return true;
}

void FileHandler::RotateLogFiles()
{
    if (m_textFile.IsNull())
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "!m_textFile.IsNull()");
    }
    // The old file is let go before the renames, so that later lines do not follow it to its new
    // name.
    m_textFile.Attach(nullptr);

    if (1 != m_maxFileCount)
    {
        const std::int64_t lastNumber = static_cast<std::int64_t>(m_maxFileCount) - 1;
        // The directory is scanned at the first rotation, and afterwards the number is tracked in
        // memory. Numbers left from a larger count are capped: with a count of 3, a found 5
        // becomes 2.
        if (-1 == m_highestFileNumber)
        {
            const std::int64_t found = FindOldestExistingFile(m_directory);
            m_highestFileNumber = (found < lastNumber) ? found : lastNumber;
        }
        // With a count of 3 and just app.log present, the first rotation raises the number to 1
        // and the second to 2. From the third on, app.2.log is removed to make room.
        if (m_highestFileNumber == lastNumber)
        {
            FileSystemUtils::RemoveFile(NumberedName(m_highestFileNumber));
        }
        else
        {
            ++m_highestFileNumber;
        }
        // Runs from the oldest downwards so that each target name is already vacated: app.1.log
        // becomes app.2.log before app.log becomes app.1.log.
        for (std::int64_t k = m_highestFileNumber; k >= 1; --k)
        {
            FileSystemUtils::RenameFile(NumberedName(k - 1), NumberedName(k));
        }
    }

    // A failed reopen is traced rather than thrown, because the line that triggered the rotation
    // has already been written.
    try
    {
        OpenFile(OPENMODE_WRITE_NEW, false);
    }
    catch (...)
    {
        TraceCurrentException();
    }
}

std::uint32_t FileHandler::FindOldestExistingFile(const orlek_wstring& in_directory)
{
    if (m_filePath.IsEmpty())
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "!m_filePath.IsEmpty()");
    }
    const std::string directoryName = ToAppNarrowName(in_directory);
    DIR* directory = opendir(directoryName.c_str());
    if (nullptr == directory)
    {
        ORLEK_THROW(
            ProductException(MSG_KEY("GetFileErr"), {m_filePath, orlek_wstring(orlek_strerror(errno))}));
    }
    std::uint32_t highest = 0;
    for (;;)
    {
        // readdir returns null both at the end and on failure; a cleared errno is the way to tell
        // them apart after the loop.
        errno = 0;
        const struct dirent* entry = readdir(directory);
        if (nullptr == entry)
        {
            break;
        }
        orlek_wstring name;
        try
        {
            name = orlek_wstring(entry->d_name);
        }
        catch (...)
        {
            continue;
        }
        const std::uint32_t number = GetFileIndex(name, m_baseName, m_extension);
        if (number > highest)
        {
            highest = number;
        }
    }
    // Saved before closedir, which may change errno. Closing comes before the throw so that the
    // handle is not leaked.
    const int error = errno;
    closedir(directory);
    if (0 != error)
    {
        ORLEK_THROW(
            ProductException(MSG_KEY("GetFileErr"), {m_filePath, orlek_wstring(orlek_strerror(error))}));
    }
    return highest;
}

// Accepts a number with an optional K, M or G in either case and an optional trailing B. "10 MB"
// loses the B, then the M, then the blank, and gives 10 * 1048576 = 10485760; "1.5K" gives 1536.
// Empty, negative or unparsable text gives the default.
std::uint64_t FileHandler::ConvertStringToMaxFileSize(const std::string& in_text, std::uint64_t in_default)
{
    if (in_text.empty())
    {
        return in_default;
    }
    std::string text = in_text;
    TrimTrailingBlanks(text);
    if (!text.empty() && (('B' == text.back()) || ('b' == text.back())))
    {
        text.pop_back();
    }
    double factor = 1.0;
    if (!text.empty())
    {
        switch (text.back())
        {
            case 'K':
            case 'k':
                factor = 1024.0;
                break;
            case 'M':
            case 'm':
                factor = 1048576.0;
                break;
            case 'G':
            case 'g':
                factor = 1073741824.0;
                break;
            default:
                break;
        }
        // A factor still at 1.0 means no unit letter was found, so the last character belongs to
        // the number and must stay.
        if (1.0 != factor)
        {
            text.pop_back();
        }
    }
    TrimTrailingBlanks(text);
    if (text.empty())
    {
        return in_default;
    }
    double value = 0.0;
    try
    {
        value = ConvertStringToFloatingPoint<double>(text.c_str(), text.size(), true);
    }
    catch (...)
    {
        return in_default;
    }
    // NaN needs its own test: it compares false with any bound and would otherwise reach the final
    // cast.
    if (std::isnan(value) || (value < 0.0))
    {
        return in_default;
    }
    // As a double, the maximum rounds up to 2^64. Comparing before multiplying keeps the cast in
    // range, since converting a larger double is undefined. With G the bound is 17179869184, and
    // from there on the result is the maximum.
    const double largest = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
    if (value >= largest / factor)
    {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(value * factor);
}

// Takes digits with an optional leading plus: "+5" gives 5, while "+", "-1" and "5 " give the
// default, as does a number whose conversion throws.
std::uint32_t FileHandler::ConvertStringToMaxFileCount(const std::string& in_text, std::uint32_t in_default)
{
    if (in_text.empty())
    {
        return in_default;
    }
    std::size_t digitsStart = ('+' == in_text[0]) ? 1 : 0;
    if (digitsStart >= in_text.size())
    {
        return in_default;
    }
    for (std::size_t i = digitsStart; i < in_text.size(); ++i)
    {
        if ((in_text[i] < '0') || (in_text[i] > '9'))
        {
            return in_default;
        }
    }
    std::uint32_t count = 0;
    try
    {
        count = NumberConverter::ConvertStringToUInt32(in_text.c_str() + digitsStart,
                                                       in_text.size() - digitsStart, true);
    }
    catch (...)
    {
        return in_default;
    }
    // Zero is replaced because the constructor rejects a file count of 0.
    return (0 == count) ? in_default : count;
}
}  // namespace Support
}  // namespace Orlek
