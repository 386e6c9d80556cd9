// The AWS layer's log statements reach the driver log at the level the adapter was created with.
#include "Divero/API/AOAwsSdkLogger.h"

#include "AwsCore/Utils/Logging/AWSLogging.h"
#include "fakes/Support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using AwsLevel = Aws::Utils::Logging::LogLevel;
using Orlek::Fake::RecordingLogger;

namespace
{
// Installs an adapter over the given driver log as the AWS layer's log system.
class InstalledAdapter
{
public:
    // The factory takes no argument, so the driver log has to be registered before it is called;
    // the adapter's level comes from that log. Swapping the first two statements would build the
    // adapter without this test's log.
    explicit InstalledAdapter(RecordingLogger* in_driverLog)
    {
        Orlek::Divero::SetAwsSdkDriverLogger(in_driverLog);
        m_system = Orlek::Divero::CreateAwsSdkLogger();
        // The AWS layer shares the adapter with m_system, which keeps it reachable for Level()
        // while log statements go to it.
        Aws::Utils::Logging::InitializeAWSLogging(m_system);
    }
    // Runs in the reverse order of the constructor: the AWS layer stops logging first, and only
    // then is the driver log unregistered. The log passed in has to outlive this object, so the
    // tests declare it outside the block that holds the adapter.
    ~InstalledAdapter()
    {
        Aws::Utils::Logging::ShutdownAWSLogging();
        Orlek::Divero::SetAwsSdkDriverLogger(nullptr);
    }
    AwsLevel Level() const { return m_system->GetLogLevel(); }

private:
    std::shared_ptr<Aws::Utils::Logging::LogSystemInterface> m_system;
};

// Looks for a part of a line and not a whole one, so a line may carry more than the statement
// itself.
bool AnyContains(const std::vector<std::string>& in_texts, const std::string& in_part)
{
    for (const std::string& text : in_texts)
    {
        if (std::string::npos != text.find(in_part))
        {
            return true;
        }
    }
    return false;
}
}  // namespace

TEST(AOAwsSdkLoggerTest, MapsDriverLevelsInOrderAndTheRestToOff)
{
    using Orlek::Support::LOG_DEBUG;
    using Orlek::Support::LOG_ERROR;
    using Orlek::Support::LOG_FATAL;
    using Orlek::Support::LOG_INFO;
    using Orlek::Support::LOG_OFF;
    using Orlek::Support::LOG_TRACE;
    using Orlek::Support::LOG_WARNING;
    EXPECT_EQ(AwsLevel::Off, Orlek::Divero::MapToAwsLogLevel(LOG_OFF));
    EXPECT_EQ(AwsLevel::Fatal, Orlek::Divero::MapToAwsLogLevel(LOG_FATAL));
    EXPECT_EQ(AwsLevel::Error, Orlek::Divero::MapToAwsLogLevel(LOG_ERROR));
    EXPECT_EQ(AwsLevel::Warn, Orlek::Divero::MapToAwsLogLevel(LOG_WARNING));
    EXPECT_EQ(AwsLevel::Info, Orlek::Divero::MapToAwsLogLevel(LOG_INFO));
    EXPECT_EQ(AwsLevel::Debug, Orlek::Divero::MapToAwsLogLevel(LOG_DEBUG));
    EXPECT_EQ(AwsLevel::Trace, Orlek::Divero::MapToAwsLogLevel(LOG_TRACE));
    // A value cast in from outside the named levels has to fall to Off and not to the nearest
    // level.
    EXPECT_EQ(AwsLevel::Off, Orlek::Divero::MapToAwsLogLevel(static_cast<Orlek::Support::LogLevel>(7)));
}

TEST(AOAwsSdkLoggerTest, WritesAtTheAdaptersLevelAndDropsMoreDetailedStatements)
{
    RecordingLogger driverLog(Orlek::Support::LOG_WARNING);
    {
        // The block ends the adapter before the recorded lines are read, here and in the tests
        // below.
        InstalledAdapter adapter(&driverLog);
        EXPECT_EQ(AwsLevel::Warn, adapter.Level());
        // The percent sign checks that the text is not taken for a format string on its way; the
        // whole phrase is looked for again below.
        AWSCORE_LOG(AwsLevel::Error, "tag", "request failed at 100% of 3");
        AWSCORE_LOG(AwsLevel::Info, "tag", "quiet statement");
    }
    const std::vector<std::string> warnings = driverLog.Texts(Orlek::Support::LOG_WARNING);
    ASSERT_EQ(1u, warnings.size()) << driverLog.Dump();
    EXPECT_NE(std::string::npos, warnings[0].find("request failed at 100% of 3"));
    // The Error statement was recorded as a warning: the adapter writes at its own level, not at
    // the statement's.
    EXPECT_TRUE(driverLog.Texts(Orlek::Support::LOG_ERROR).empty());
    EXPECT_FALSE(driverLog.Contains("quiet statement"));
}

TEST(AOAwsSdkLoggerTest, AtTraceEveryStatementGoesThroughLogTrace)
{
    RecordingLogger driverLog(Orlek::Support::LOG_TRACE);
    {
        InstalledAdapter adapter(&driverLog);
        EXPECT_EQ(AwsLevel::Trace, adapter.Level());
        // Error and Debug both pass a Trace adapter, and both have to arrive as trace lines.
        AWSCORE_LOG(AwsLevel::Error, "tag", "an error statement");
        AWSCORE_LOG(AwsLevel::Debug, "tag", "a debug statement");
    }
    const std::vector<std::string> traces = driverLog.Texts(Orlek::Support::LOG_TRACE);
    EXPECT_TRUE(AnyContains(traces, "an error statement")) << driverLog.Dump();
    EXPECT_TRUE(AnyContains(traces, "a debug statement")) << driverLog.Dump();
    EXPECT_TRUE(driverLog.Texts(Orlek::Support::LOG_ERROR).empty());
}

TEST(AOAwsSdkLoggerTest, ANarrowedDriverLogKeepsOutWhatItNoLongerWants)
{
    RecordingLogger driverLog(Orlek::Support::LOG_DEBUG);
    {
        InstalledAdapter adapter(&driverLog);
        // The adapter was created at debug and writes at that level. Once the log accepts errors
        // only, even an Error statement is kept out, because it arrives as a debug line.
        driverLog.SetLogLevel(Orlek::Support::LOG_ERROR);
        AWSCORE_LOG(AwsLevel::Error, "tag", "after narrowing");
    }
    EXPECT_FALSE(driverLog.Contains("after narrowing")) << driverLog.Dump();
}

TEST(AOAwsSdkLoggerTest, AnOffOrMissingDriverLogGivesAnOffAdapter)
{
    RecordingLogger driverLog(Orlek::Support::LOG_OFF);
    {
        InstalledAdapter adapter(&driverLog);
        EXPECT_EQ(AwsLevel::Off, adapter.Level());
        // Fatal is the most severe level, so if it is dropped, an Off adapter drops the others
        // too.
        AWSCORE_LOG(AwsLevel::Fatal, "tag", "never written");
    }
    EXPECT_TRUE(driverLog.m_lines.empty()) << driverLog.Dump();
    // With no driver log registered, the factory still has to return an object that can be asked
    // for its level, not a null pointer.
    Orlek::Divero::SetAwsSdkDriverLogger(nullptr);
    EXPECT_EQ(AwsLevel::Off, Orlek::Divero::CreateAwsSdkLogger()->GetLogLevel());
}
