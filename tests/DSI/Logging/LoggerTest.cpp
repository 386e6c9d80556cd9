/*
 * Checks how the file logger reads its settings, filters and lays out its lines, rotates its files
 * and behaves when it cannot write or is used by several threads. The file tests follow one path:
 * a temporary folder, then the driver settings, then the logger, in that order, because the logger
 * takes its path and limits from the settings. Most of them end the logger's scope before they
 * read the file back and count its lines.
 */
#include "CapturedStdErr.h"
#include "DSI/DSIException.h"
#include "DSI/DSIFileLogger.h"
#include "Support/FileHandler.h"
#include "fakes/DSI/ScopedDriverSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Orlek::DSI;
using Orlek::DSI::Fake::ScopedDriverSettings;
using Orlek::Support::LogLevel;

namespace
{

// A newline at the end of the text adds no empty entry, so the size equals the number of lines
// written.
std::vector<std::string> Lines(const std::string& in_text)
{
    std::vector<std::string> lines;
    std::istringstream stream(in_text);
    for (std::string line; std::getline(stream, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST(DSILoggerTest, LevelNamesInSettings)
{
    // The prefix "LOG_" and the case do not matter, and a number does as well as a name, even
    // after the prefix. Numbers beyond the range end at TRACE ("9") or OFF ("-1"). The whole word
    // has to fit, so "WARNINGS" is unknown, and unknown or empty text means OFF.
    const struct
    {
        const char* m_text;
        LogLevel m_level;
    } cases[] = {{"LOG_DEBUG", Orlek::Support::LOG_DEBUG}, {"debug", Orlek::Support::LOG_DEBUG},
                 {"LOG_", Orlek::Support::LOG_OFF},        {"9", Orlek::Support::LOG_TRACE},
                 {"-1", Orlek::Support::LOG_OFF},          {"", Orlek::Support::LOG_OFF},
                 {"Warning", Orlek::Support::LOG_WARNING}, {"3", Orlek::Support::LOG_WARNING},
                 {"abc", Orlek::Support::LOG_OFF},         {"LOG_6", Orlek::Support::LOG_TRACE},
                 {"log_fatal", Orlek::Support::LOG_FATAL}, {"INFO", Orlek::Support::LOG_INFO},
                 {"off", Orlek::Support::LOG_OFF},         {"2", Orlek::Support::LOG_ERROR},
                 {"WARN", Orlek::Support::LOG_WARNING},    {"log_warn", Orlek::Support::LOG_WARNING},
                 {"WARNINGS", Orlek::Support::LOG_OFF}};
    for (const auto& entry : cases)
    {
        EXPECT_EQ(entry.m_level, DSILogger::ConvertStringToLogLevel(entry.m_text)) << entry.m_text;
    }
    // The names are padded to five characters, which keeps the columns of the log aligned.
    EXPECT_STREQ("OFF  ", DSILogger::ConvertLogLevelToCString(Orlek::Support::LOG_OFF));
    EXPECT_STREQ("WARN ", DSILogger::ConvertLogLevelToCString(Orlek::Support::LOG_WARNING));
    EXPECT_STREQ("INFO ", DSILogger::ConvertLogLevelToCString(Orlek::Support::LOG_INFO));
    EXPECT_STREQ("TRACE", DSILogger::ConvertLogLevelToCString(Orlek::Support::LOG_TRACE));
    // A value outside the enumeration still gets a name of the same width.
    EXPECT_STREQ("UNKWN", DSILogger::ConvertLogLevelToCString(static_cast<LogLevel>(9)));
}

TEST(DSIFileLoggerTest, SizeAndCountSettings)
{
    // The units count in steps of 1024: "10M" is 10 * 1024 * 1024 and "1.5K" is 1536. A size of 0
    // is taken as given, while negative, unreadable or empty text gives the default of 20971520.
    const struct
    {
        const char* m_text;
        std::uint64_t m_size;
    } sizes[] = {{"10M", 10485760}, {"1.5K", 1536},   {"20 MB", 20971520}, {"100", 100},
                 {"0", 0},          {"-5", 20971520}, {"abc", 20971520},   {"", 20971520}};
    for (const auto& entry : sizes)
    {
        EXPECT_EQ(entry.m_size, Orlek::Support::FileHandler::ConvertStringToMaxFileSize(
                                    entry.m_text, DSIFileLogger::DEFAULT_MAX_FILE_SIZE))
            << entry.m_text;
    }
    // Unlike a size, a count of 0 is not accepted and gives the default of 50.
    EXPECT_EQ(50u, Orlek::Support::FileHandler::ConvertStringToMaxFileCount(
                       "0", DSIFileLogger::DEFAULT_MAX_FILE_COUNT));
    EXPECT_EQ(50u, Orlek::Support::FileHandler::ConvertStringToMaxFileCount(
                       "x", DSIFileLogger::DEFAULT_MAX_FILE_COUNT));
    EXPECT_EQ(3u, Orlek::Support::FileHandler::ConvertStringToMaxFileCount(
                      "3", DSIFileLogger::DEFAULT_MAX_FILE_COUNT));
}

TEST(DSIFileLoggerTest, LineLayoutAndFilters)
{
    Orlek::DSI::Fake::TemporaryFolder logs;
    ScopedDriverSettings settings(
        {{"LogLevel", "LOG_INFO"}, {"LogPath", logs.GetPath() + "sub"}, {"LogNamespace", "Orlek::DSI"}});
    // Puts a file into "sub" so that the folder exists when the logger opens its own file there.
    logs.WriteFile("sub/.keep", "");
    {
        DSIFileLogger logger("test.log");
        EXPECT_EQ(Orlek::Support::LOG_INFO, logger.GetLogLevel());
        EXPECT_EQ("en-US", logger.GetLocale());
        // Building the logger creates no file yet, and neither do the two dropped lines below.
        // That makes the missing file proof that the filters worked.
        EXPECT_FALSE(logs.Exists("sub/test.log"));

        logger.LogDebug("Orlek::DSI", "Cls", "Fn", "dropped by level %d", 1);
        logger.LogInfo("Divero", "Cls", "Fn", "dropped by namespace");
        EXPECT_FALSE(logs.Exists("sub/test.log"));

        // The namespace setting is a prefix, so a child of "Orlek::DSI" passes.
        logger.LogInfo("Orlek::DSI::Child", "Cls", "Fn", "value %d and %s", 42, "text");
        // The class and function names contain "%s" and "%d" on purpose. They must come out as
        // they are; used as part of a format, they would consume the argument "kept".
        logger.LogWarning("Orlek::DSI", "A%sB", "F%d", "percent %s", "kept");
        // Entrances are logged at TRACE, so this one is dropped at INFO and the same call after
        // SetLogLevel() is kept.
        logger.LogFunctionEntrance("Orlek::DSI", "Cls", "Entered");
        logger.SetLogLevel(Orlek::Support::LOG_TRACE);
        logger.LogFunctionEntrance("Orlek::DSI", "Cls", "Entered");
        logger.LogError("Orlek::DSI", "Cls", "Fn", DSIException(Orlek::Support::orlek_wstring(L"SomeKey")));
    }
    const std::vector<std::string> lines = Lines(logs.ReadFile("sub/test.log"));
    // Four calls pass: the info line, the warning, the second entrance and the error.
    ASSERT_EQ(4u, lines.size());
    // regex_match has to cover the whole line, so anything extra at either end fails. The two
    // blanks after INFO are the padding and the separator.
    const std::regex layout(
        "^(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} "
        "INFO  [0-9]+ Cls::Fn: value 42 and text$");
    EXPECT_TRUE(std::regex_match(lines[0], layout)) << lines[0];
    EXPECT_NE(std::string::npos, lines[1].find(" WARN  ")) << lines[1];
    EXPECT_NE(std::string::npos, lines[1].find(" A%sB::F%d: percent kept")) << lines[1];
    EXPECT_NE(std::string::npos, lines[2].find(" TRACE ")) << lines[2];
    EXPECT_NE(std::string::npos, lines[2].find("Cls::Entered: +++++ enter +++++")) << lines[2];
    EXPECT_NE(std::string::npos, lines[3].find(" ERROR ")) << lines[3];
    EXPECT_NE(std::string::npos, lines[3].find("SomeKey")) << lines[3];
}

TEST(DSIFileLoggerTest, RotationKeepsTheConfiguredNumberOfFiles)
{
    Orlek::DSI::Fake::TemporaryFolder logs;
    // The level "4" lets LogInfo() through, and the file count of 3 includes the file being
    // written.
    ScopedDriverSettings settings(
        {{"LogLevel", "4"}, {"LogPath", logs.GetPath()}, {"LogFileSize", "100"}, {"LogFileCount", "3"}});
    {
        DSIFileLogger logger("driver.log");
        // Each line is longer than the limit, so each one ends its file.
        for (int i = 1; i <= 5; ++i)
        {
            // The 100 letters alone reach the size limit of 100 bytes.
            logger.LogInfo("Orlek::DSI", "Cls", "Fn", "line %d %s", i, std::string(100, 'x').c_str());
        }
    }
    EXPECT_TRUE(logs.Exists("driver.log"));
    EXPECT_TRUE(logs.Exists("driver.1.log"));
    EXPECT_TRUE(logs.Exists("driver.2.log"));
    EXPECT_FALSE(logs.Exists("driver.3.log"));
    EXPECT_EQ("", logs.ReadFile("driver.log"));
    EXPECT_NE(std::string::npos, logs.ReadFile("driver.1.log").find("line 5 "));
    EXPECT_NE(std::string::npos, logs.ReadFile("driver.2.log").find("line 4 "));
}

TEST(DSIFileLoggerTest, UnwritableFileFallsBackToStandardError)
{
    Orlek::DSI::Fake::TemporaryFolder logs;
    // Nobody creates "missing/dir", so the log file cannot be opened.
    ScopedDriverSettings settings({{"LogLevel", "TRACE"}, {"LogPath", logs.GetPath() + "missing/dir"}});
    DSIFileLogger logger("x.log");
    // Capturing has to start before the call that writes, and it ends with the read below.
    CaptureDriverStderr();
    logger.LogError("Orlek::DSI", "Cls", "Fn", "to stderr %d", 7);
    const std::string captured = GetCapturedDriverStderr();
    EXPECT_NE(std::string::npos, captured.find("to stderr 7\n")) << captured;
}

TEST(DSIFileLoggerTest, InfoUnlessOffIgnoresTheLevelButNotOffOrTheNamespace)
{
    Orlek::DSI::Fake::TemporaryFolder logs;
    ScopedDriverSettings settings(
        {{"LogLevel", "ERROR"}, {"LogPath", logs.GetPath()}, {"LogNamespace", "Orlek"}});
    {
        DSIFileLogger logger("test.log");
        logger.LogInfo("Orlek::DSI", "Cls", "Fn", "%s", "dropped by level");
        // Passes although the level is ERROR, where the plain LogInfo() above is dropped.
        logger.LogInfoUnlessOff("Orlek::DSI", "Cls", "Fn", "kept %d", 1);
        logger.LogInfoUnlessOff("Divero", "Cls", "Fn", "%s", "dropped by namespace");
        EXPECT_EQ(Orlek::Support::LOG_ERROR, logger.GetLogLevel());
        // OFF is the one level that stops LogInfoUnlessOff() too.
        logger.SetLogLevel(Orlek::Support::LOG_OFF);
        logger.LogInfoUnlessOff("Orlek::DSI", "Cls", "Fn", "%s", "dropped while off");
    }
    const std::vector<std::string> lines = Lines(logs.ReadFile("test.log"));
    ASSERT_EQ(1u, lines.size());
    // The line is marked INFO, the kind of the message, and not ERROR, the level in force.
    EXPECT_NE(std::string::npos, lines[0].find(" INFO  ")) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find("Cls::Fn: kept 1")) << lines[0];
}

// Under ThreadSanitizer this also shows that changing the level races with no
// reader of it.
TEST(DSIFileLoggerTest, TheLevelMayChangeWhileOtherThreadsLog)
{
    Orlek::DSI::Fake::TemporaryFolder logs;
    ScopedDriverSettings settings({{"LogLevel", "ERROR"}, {"LogPath", logs.GetPath()}});
    const int LINES_PER_THREAD = 200;
    {
        DSIFileLogger logger("test.log");
        // Atomic because this thread sets it while the changer reads it.
        std::atomic<bool> done(false);
        std::thread changer(
            [&]()
            {
                for (int i = 0; !done; ++i)
                {
                    // Both levels let ERROR through and hold DEBUG back, so the number of lines is
                    // fixed however the threads interleave.
                    logger.SetLogLevel((0 == i % 2) ? Orlek::Support::LOG_INFO : Orlek::Support::LOG_ERROR);
                }
            });
        std::vector<std::thread> writers;
        for (int t = 0; t < 3; ++t)
        {
            // The number t is copied because the loop changes it while the threads run. The logger
            // can be taken by reference, since all threads are joined before it goes out of scope.
            writers.emplace_back(
                [&logger, t]()
                {
                    for (int i = 0; i < LINES_PER_THREAD; ++i)
                    {
                        logger.LogError("Orlek::DSI", "Cls", "Fn", "writer %d line %d", t, i);
                        logger.LogDebug("Orlek::DSI", "Cls", "Fn", "%s", "never at INFO or ERROR");
                    }
                });
        }
        for (std::thread& writer : writers)
        {
            writer.join();
        }
        // Set after the writers have finished, so the level may keep changing during all their
        // calls.
        done = true;
        changer.join();
    }
    const std::vector<std::string> lines = Lines(logs.ReadFile("test.log"));
    // Three writers with 200 lines each make 600. A lost line, a line broken in two or a DEBUG
    // line that slipped through would change the count.
    EXPECT_EQ(static_cast<std::size_t>(3 * LINES_PER_THREAD), lines.size());
}
