/*
 * Checks path splitting, the driver's own directory and the classes BinaryFile and TextFile,
 * mostly on files in a temporary directory. The last constructor argument selects how a failed
 * open is reported: true throws an ErrorException, false leaves an object whose IsOpen is false,
 * although some failures throw in both cases. Exceptions are compared by message key and
 * parameters, after conversion to UTF-8.
 */
#include "TempDirectory.h"

#include "Support/BinaryFile.h"
#include "Support/ErrorException.h"
#include "Support/FileSystemUtils.h"
#include "Support/TextFile.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Orlek::Support;

namespace
{
orlek_wstring W(const std::string& in_text)
{
    return orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), ENC_UTF8);
}

std::string N(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(ENC_UTF8);
}

std::string KeyOf(const ErrorException& in_exception)
{
    return N(in_exception.GetMessageKeyOrText());
}
}  // namespace

TEST(FileSystemUtilsTest, SplitsPaths)
{
    struct Case
    {
        const char* path;
        const char* directory;
        const char* name;
    };
    // The directory part keeps its slash, so directory plus name gives back the path. Either part
    // may be empty.
    const Case cases[] = {
        {"/tmp/logs/driver.log", "/tmp/logs/", "driver.log"},
        {"driver.log", "", "driver.log"},
        {"/x", "/", "x"},
        {"dir/", "dir/", ""},
    };
    for (const Case& c : cases)
    {
        orlek_wstring directory;
        orlek_wstring name;
        FileSystemUtils::SplitPath(W(c.path), directory, name);
        EXPECT_EQ(c.directory, N(directory)) << c.path;
        EXPECT_EQ(c.name, N(name)) << c.path;
    }
}

TEST(FileSystemUtilsTest, SplitsFileNamesAtTheLastPeriod)
{
    struct Case
    {
        const char* name;
        const char* stem;
        const char* extension;
    };
    // The extension keeps its period, and a split needs at least two characters before it: in
    // ab.log the period is at index 2 and splits, in a.log it is at index 1 and the whole name
    // stays the stem.
    const Case cases[] = {
        {"driver.3.log", "driver.3", ".log"},
        {"a.log", "a.log", ""},
        {".log", ".log", ""},
        {"ab.log", "ab", ".log"},
        {"driver", "driver", ""},
    };
    for (const Case& c : cases)
    {
        orlek_wstring stem;
        orlek_wstring extension;
        FileSystemUtils::SplitFilenameExt(W(c.name), stem, extension);
        EXPECT_EQ(c.stem, N(stem)) << c.name;
        EXPECT_EQ(c.extension, N(extension)) << c.name;
    }
}

TEST(FileSystemUtilsTest, DriverDirectoryIsStableAndEndsInSlash)
{
    const orlek_wstring& first = DirectoryUtil::GetDirectoryPath();
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ("/", N(first.Substr(first.GetLength() - 1)));
    // Equal addresses show that the path lives in one lasting object and is not built again for
    // the second call.
    EXPECT_EQ(&first, &DirectoryUtil::GetDirectoryPath());
    EXPECT_EQ(first + DirectoryUtil::GetDriverLibFileName(), DirectoryUtil::GetDriverBinaryPath());
}

TEST(TextFileTest, ReadLineKeepsCarriageReturns)
{
    TempDirectory temp;
    // Only the newline ends a line, so the carriage return stays. The last line is returned
    // without a newline too; the call after it gives false and empties the string.
    TempDirectory::Write(temp / "lines.txt", "a\r\nb");
    TextFile file(W(temp / "lines.txt"), OPENMODE_READONLY, nullptr, true);
    std::string line;
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ("a\r", line);
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ("b", line);
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_EQ("", line);
}

TEST(TextFileTest, ReadLineKeepsZeroBytesInsideTheirLine)
{
    TempDirectory temp;
    // The length is passed explicitly because a string built from the bare literal would stop at
    // the zero byte.
    TempDirectory::Write(temp / "zero.txt", std::string("a\0b\nc\n", 6));
    TextFile file(W(temp / "zero.txt"), OPENMODE_READONLY, nullptr, true);
    std::string line;
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ(std::string("a\0b", 3), line);
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ("c", line);
    EXPECT_FALSE(file.ReadLine(line));
}

TEST(TextFileTest, ReadLineReturnsLongAndEmptyLinesWhole)
{
    TempDirectory temp;
    const std::string longLine(5000, 'x');
    // The empty second line gives true with an empty string, so only the return value tells it
    // from the end of the file. The newline after z does not produce one more line.
    TempDirectory::Write(temp / "long.txt", longLine + "\n\nz\n");
    TextFile file(W(temp / "long.txt"), OPENMODE_READONLY, nullptr, true);
    std::string line;
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ(longLine, line);
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ("", line);
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ("z", line);
    EXPECT_FALSE(file.ReadLine(line));
}

TEST(TextFileTest, WritesFormattedLines)
{
    TempDirectory temp;
    {
        TextFile file(W(temp / "out.txt"), OPENMODE_WRITE_NEW, nullptr, true);
        // The lambda has an ellipsis because WriteFormattedString needs a va_list. The scope
        // around it ends the file object before the content is compared.
        auto write = [&file](const char* in_format, ...)
        {
            va_list args;
            va_start(args, in_format);
            file.WriteFormattedString(in_format, args);
            va_end(args);
        };
        write("%s=%d", "n", 42);
        file.WriteLine();
        EXPECT_EQ(-1, file.Extend(100));
    }
    EXPECT_EQ("n=42\n", TempDirectory::Read(temp / "out.txt"));
}

TEST(BinaryFileTest, OpeningCreatesOneDirectoryLevel)
{
    TempDirectory temp;
    {
        BinaryFile file(W(temp / "logs/x.bin"), OPENMODE_WRITE_NEW, nullptr, true);
        EXPECT_TRUE(file.IsOpen());
    }
    EXPECT_TRUE(TempDirectory::Exists(temp / "logs/x.bin"));
    // With a and b both missing, opening for writing throws whatever the flag says. For a missing
    // file opened read-only, false just leaves the object closed.
    for (bool throwOnError : {true, false})
    {
        try
        {
            BinaryFile file(W(temp / "a/b/x.bin"), OPENMODE_WRITE_NEW, nullptr, throwOnError);
            FAIL() << "no exception";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("CannotOpenFile", KeyOf(e));
            ASSERT_EQ(2u, e.GetMessageParams().size());
            EXPECT_EQ(temp / "a/b/x.bin", N(e.GetMessageParams()[0]));
        }
    }
}

TEST(BinaryFileTest, MissingFileAndEmptyName)
{
    TempDirectory temp;
    BinaryFile missing(W(temp / "missing.bin"), OPENMODE_READONLY, nullptr, false);
    EXPECT_FALSE(missing.IsOpen());
    char buffer[4];
    EXPECT_EQ(-1, missing.Read(buffer, 4));
    try
    {
        BinaryFile thrown(W(temp / "missing.bin"), OPENMODE_READONLY, nullptr, true);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("CannotOpenFile", KeyOf(e));
    }
    try
    {
        // An empty name is treated as a bad argument, not as a failed open, so it throws although
        // the flag is false.
        BinaryFile empty(W(""), OPENMODE_READONLY, nullptr, false);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("InvalidFileName", KeyOf(e));
    }
}

// A directory is no file: an ini search that lands on one must find nothing
// rather than fail on the first read.
TEST(BinaryFileTest, DirectoryDoesNotOpen)
{
    TempDirectory temp;
    // Linux lets a directory be opened for reading and reports the error only at the first read,
    // so a successful system call alone does not show that the path is a file.
    BinaryFile directory(W(temp.Path()), OPENMODE_READONLY, nullptr, false);
    EXPECT_FALSE(directory.IsOpen());
    TextFile text(W(temp.Path() + "/"), OPENMODE_READONLY, nullptr, false);
    EXPECT_FALSE(text.IsOpen());
    try
    {
        BinaryFile thrown(W(temp.Path()), OPENMODE_READONLY, nullptr, true);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("CannotOpenFile", KeyOf(e));
    }
}

TEST(BinaryFileTest, ReadsSeeksAndExtends)
{
    TempDirectory temp;
    TempDirectory::Write(temp / "data.bin", std::string(100, 'd'));
    BinaryFile file(W(temp / "data.bin"), OPENMODE_READWRITE, nullptr, true);
    char buffer[16];
    EXPECT_EQ(96, file.Seek(96, IFile::SEEKDIR_BEGIN));
    // From offset 96 only 4 of the 100 bytes are left, so a request for 10 returns 4 and the next
    // one 0. The end of the file is 0, while a negative length or a null buffer gives -1.
    EXPECT_EQ(4, file.Read(buffer, 10));
    EXPECT_EQ(0, file.Read(buffer, 10));
    EXPECT_EQ(0, file.Read(buffer, 0));
    EXPECT_EQ(-1, file.Read(buffer, -5));
    EXPECT_EQ(-1, file.Read(nullptr, 5));
    EXPECT_EQ(10, file.Seek(10, IFile::SEEKDIR_BEGIN));
    EXPECT_EQ(7, file.Seek(3, IFile::SEEKDIR_BACKWARD));
    EXPECT_EQ(100, file.Seek(0, IFile::SEEKDIR_END));
    // Extend takes the new total size, not an amount to add: 50 is below the current 100 and is
    // refused, 200 is accepted. A successful call also leaves the position at the start.
    EXPECT_EQ(-1, file.Extend(50));
    EXPECT_EQ(200, file.Extend(200));
    EXPECT_EQ(0, file.GetPosition());
    EXPECT_EQ(200u, file.GetSize());
    file.Clear();
    EXPECT_EQ(0u, file.GetSize());
    // The size of 3 shows that writing begins at offset 0 after Clear; a position further on would
    // have left a gap before the text.
    EXPECT_EQ(3, file.Write("abc", 3));
    file.Flush();
    EXPECT_EQ(3u, file.GetSize());
}

TEST(BinaryFileTest, ReopenSwapAndDelete)
{
    TempDirectory temp;
    {
        BinaryFile swap(W(temp / "swap.bin"), OPENMODE_SWAP, nullptr, true);
        EXPECT_TRUE(swap.IsOpen());
        // A swap file is open but has no directory entry, as POSIX allows for an unlinked file.
        // With no name to find it by, it cannot be reopened.
        EXPECT_FALSE(TempDirectory::Exists(temp / "swap.bin"));
        EXPECT_FALSE(swap.ReOpen(OPENMODE_READONLY));
    }
    BinaryFile file(W(temp / "f.bin"), OPENMODE_WRITE_NEW, nullptr, true);
    EXPECT_EQ(2, file.Write("xy", 2));
    // Reopening keeps the file's content and starts at offset 0, so the two bytes just written can
    // be read.
    EXPECT_TRUE(file.ReOpen(OPENMODE_READONLY));
    char buffer[2];
    EXPECT_EQ(2, file.Read(buffer, 2));
    file.Delete();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(TempDirectory::Exists(temp / "f.bin"));
}

TEST(FileUtilsTest, ModeStrings)
{
    // Holds the three characters of a mode such as r+b and the terminating zero.
    char mode[4];
    FileUtils::GetModeString(OPENMODE_READWRITE, mode);
    EXPECT_STREQ("r+b", mode);
    FileUtils::GetModeString(OPENMODE_SWAP, mode);
    EXPECT_STREQ("w+b", mode);
    try
    {
        FileUtils::GetModeString(static_cast<FileOpenMode>(8), mode);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("UnrecognizedOpenMode", KeyOf(e));
    }
}
