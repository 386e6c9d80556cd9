/*
 * Drives the log file handler with real files in a temporary directory and checks what is left on
 * disk. A line that brings the live file to the size limit triggers a rotation: the live file
 * becomes number 1, older files move up by one and a new live file starts. The constructor takes
 * the limit, then the count, which includes the live file, so a count of 3 keeps numbers 1 and 2.
 * The static converters turn setting texts into these two values.
 */
#include "TempDirectory.h"

#include "Support/ErrorException.h"
#include "Support/FileHandler.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Orlek::Support;

namespace
{
orlek_wstring W(const std::string& in_text)
{
    return orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), ENC_UTF8);
}

// WriteFormattedLine takes a va_list, which a variadic function has to supply. The result is
// stored first because va_end must run before the return.
bool WriteLine(FileHandler& io_handler, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    const bool written = io_handler.WriteFormattedLine(in_format, args, false);
    va_end(args);
    return written;
}
}  // namespace

TEST(FileHandlerTest, FourRotationsWithCountThreeLeaveThreeFiles)
{
    TempDirectory temp;
    FileHandler handler(W(temp / "driver.log"), 10, 3);
    ASSERT_TRUE(handler.CanWrite());
    // Each of the first four lines reaches the limit and ends its file; the
    // fifth stays below it.
    for (int portion = 1; portion <= 4; ++portion)
    {
        // "portion 1 ." is 11 characters plus the newline, so 12 bytes pass the limit of 10 and
        // the file rotates right after the write.
        EXPECT_TRUE(WriteLine(handler, "portion %d .", portion));
    }
    EXPECT_TRUE(WriteLine(handler, "p5"));
    EXPECT_EQ((std::set<std::string>{"driver.log", "driver.1.log", "driver.2.log"}), temp.Entries());
    EXPECT_EQ("portion 3 .\n", TempDirectory::Read(temp / "driver.2.log"));
    EXPECT_EQ("portion 4 .\n", TempDirectory::Read(temp / "driver.1.log"));
    EXPECT_EQ("p5\n", TempDirectory::Read(temp / "driver.log"));
}

TEST(FileHandlerTest, CountOneEmptiesTheLiveFile)
{
    TempDirectory temp;
    FileHandler handler(W(temp / "driver.log"), 10, 1);
    EXPECT_TRUE(WriteLine(handler, "abc"));
    // The 4 bytes of "abc" stay below 10; these 11 more bring the file to 15. A count of one has
    // no room for a numbered file, so the rotation discards both lines.
    EXPECT_TRUE(WriteLine(handler, "0123456789"));
    EXPECT_EQ((std::set<std::string>{"driver.log"}), temp.Entries());
    EXPECT_EQ("", TempDirectory::Read(temp / "driver.log"));
}

TEST(FileHandlerTest, LeavesHigherNumberedFilesAlone)
{
    TempDirectory temp;
    TempDirectory::Write(temp / "driver.9.log", "old");
    TempDirectory::Write(temp / "driver.log", "");
    FileHandler handler(W(temp / "driver.log"), 5, 3);
    // 6 bytes pass the limit of 5, and so do the 7 of the next line, so "first" is shifted twice
    // and ends at number 2. Number 9 lies outside the range 1 to 2 and is neither moved nor
    // deleted.
    EXPECT_TRUE(WriteLine(handler, "first"));
    EXPECT_TRUE(WriteLine(handler, "second"));
    EXPECT_EQ((std::set<std::string>{"driver.log", "driver.1.log", "driver.2.log", "driver.9.log"}),
              temp.Entries());
    EXPECT_EQ("old", TempDirectory::Read(temp / "driver.9.log"));
    EXPECT_EQ("first\n", TempDirectory::Read(temp / "driver.2.log"));
}

TEST(FileHandlerTest, NoLimitMeansNoRotation)
{
    TempDirectory temp;
    FileHandler handler(W(temp / "driver.log"), 0, 3);
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_TRUE(WriteLine(handler, "line %d", i));
    }
    EXPECT_EQ((std::set<std::string>{"driver.log"}), temp.Entries());
}

TEST(FileHandlerTest, FirstOpenAppendsAndCreatesTheDirectory)
{
    TempDirectory temp;
    TempDirectory::Write(temp / "keep.log", "before\n");
    {
        FileHandler handler(W(temp / "keep.log"), 0, 2);
        EXPECT_TRUE(WriteLine(handler, "after"));
    }
    EXPECT_EQ("before\nafter\n", TempDirectory::Read(temp / "keep.log"));

    FileHandler nested(W(temp / "logs/driver.log"), 0, 2);
    EXPECT_TRUE(nested.CanWrite());
    // One missing directory level is created, but here both a and b are missing. The handler then
    // refuses lines with false instead of an exception.
    FileHandler deeper(W(temp / "a/b/driver.log"), 0, 2);
    EXPECT_FALSE(deeper.CanWrite());
    EXPECT_FALSE(deeper.CanWrite());
    EXPECT_FALSE(WriteLine(deeper, "lost"));
}

TEST(FileHandlerTest, UnreadableDirectoryAtTheFirstRotationEndsTheHandler)
{
    // A bare file name has an empty directory part, which cannot be scanned.
    TempDirectory temp;
    // Declared after temp and therefore destroyed before it, so the process has left the temporary
    // directory when temp's own destructor runs.
    struct WorkingDirectory
    {
        explicit WorkingDirectory(const std::string& in_path) : m_previous(getcwd(nullptr, 0))
        {
            EXPECT_EQ(0, chdir(in_path.c_str()));
        }
        ~WorkingDirectory()
        {
            EXPECT_EQ(0, chdir(m_previous));
            free(m_previous);
        }
        char* m_previous;
    } inTemp(temp.Path());

    FileHandler handler(W("driver.log"), 1, 3);
    try
    {
        // With a limit of 1 this line already calls for a rotation. It is written before the
        // directory scan fails, which is why it is still in the file at the end.
        WriteLine(handler, "first");
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("GetFileErr", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
        ASSERT_EQ(2u, e.GetMessageParams().size());
        EXPECT_EQ("driver.log", e.GetMessageParams()[0].GetAsAnsiString(ENC_UTF8));
    }
    EXPECT_FALSE(handler.CanWrite());
    EXPECT_FALSE(WriteLine(handler, "second"));
    EXPECT_EQ("first\n", TempDirectory::Read(temp / "driver.log"));
}

TEST(FileHandlerTest, CountZeroIsRejected)
{
    try
    {
        FileHandler handler(W("/tmp/x.log"), 0, 0);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("InvalidArgument", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
    }
}

TEST(FileHandlerTest, SizeTexts)
{
    const std::uint64_t def = 20971520;
    struct Case
    {
        const char* text;
        std::uint64_t expected;
    };
    // Units are powers of 1024 and take fractions: 1.5k is 1.5 * 1024 = 1536. Negative, empty and
    // non-numeric texts give the default. A plain 0 stays 0, which the handler takes as no limit,
    // and a value beyond 64 bits is clamped.
    const Case cases[] = {
        {"20M", 20971520},
        {"20 MB", 20971520},
        {"20971520", 20971520},
        {"1.5k", 1536},
        {"1G", 1073741824},
        {"12 kB", 12288},
        {"0", 0},
        {"-1", def},
        {"", def},
        {" b", def},
        {"x", def},
        {"nan", def},
        {"1e30G", UINT64_MAX},
        {"7 \t", 7},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, FileHandler::ConvertStringToMaxFileSize(c.text, def)) << c.text;
    }
}

TEST(FileHandlerTest, CountTexts)
{
    struct Case
    {
        const char* text;
        std::uint32_t expected;
    };
    // Unlike a size, a count that is too large falls back to the default instead of being clamped.
    // So does 0, which the constructor would reject.
    const Case cases[] = {{"0", 50},  {"-3", 50}, {"x", 50},           {"", 50},  {"+7", 7},
                          {"12", 12}, {"+", 50},  {"99999999999", 50}, {" 3", 50}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, FileHandler::ConvertStringToMaxFileCount(c.text, 50)) << c.text;
    }
}

TEST(FileHandlerTest, OnlyNumberedFilesOfTheLogCount)
{
    TempDirectory temp;
    // None of these names may take part in the shift. A 7 wrongly taken from one of them would
    // show up as driver.8.log.
    for (const char* name : {"driver.x.log", "other.7.log", "driver.7.txt", "driver..log"})
    {
        TempDirectory::Write(temp / name, "other");
    }
    FileHandler handler(W(temp / "driver.log"), 5, 10);
    EXPECT_TRUE(WriteLine(handler, "first"));
    EXPECT_TRUE(WriteLine(handler, "second"));
    EXPECT_EQ("first\n", TempDirectory::Read(temp / "driver.2.log"));
    EXPECT_EQ("second\n", TempDirectory::Read(temp / "driver.1.log"));
    EXPECT_FALSE(TempDirectory::Exists(temp / "driver.8.log"));
}

TEST(FileHandlerTest, LinesFromManyThreadsStayWhole)
{
    TempDirectory temp;
    // A line is 22 bytes with its newline, so a file rotates after 187 lines (4114 bytes) and 800
    // lines need five files. That is far below 50, so none is dropped and the total can be exact.
    FileHandler handler(W(temp / "driver.log"), 4096, 50);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&handler, t]()
            {
                for (int i = 0; i < 200; ++i)
                {
                    WriteLine(handler, "thread %d line %03d end", t, i);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    std::size_t lines = 0;
    for (const std::string& name : temp.Entries())
    {
        std::istringstream content(TempDirectory::Read(temp / name));
        std::string line;
        while (std::getline(content, line))
        {
            ++lines;
            // Both searches return the first match, so two lines run together would have an " end"
            // too early and fail.
            EXPECT_EQ(0u, line.find("thread ")) << line;
            EXPECT_EQ(line.size() - 4, line.find(" end")) << line;
        }
    }
    EXPECT_EQ(800u, lines);
}
