// The AWS layer's formatted log statements written through the driver log at the adapter's own level.
#include "Divero/API/AOAwsSdkLogger.h"

#include "AwsCore/Utils/Logging/FormattedLogSystem.h"
#include "Divero/AOLogging.h"
#include "Support/ILogger.h"
#include "Support/Trace.h"
#include "Support/TraceError.h"

#include <atomic>
#include <string>

namespace Orlek
{
namespace Divero
{
namespace
{
using AwsLevel = Aws::Utils::Logging::LogLevel;

const char* const LOG_CLASS = "AOAwsSDKLogger";
const char* const PROCESS_FUNCTION = "ProcessFormattedStatement";

// Shared by SetAwsSdkDriverLogger, which stores it, and CreateAwsSdkLogger, which loads it. It is
// a plain pointer that owns nothing, and each adapter keeps its own copy from creation on.
std::atomic<Support::ILogger*> s_driverWideLogger{nullptr};

// Statements carry no level of their own here: each is written at the level
// the adapter was created with.
class AOAwsSDKLogger : public Aws::Utils::Logging::FormattedLogSystem
{
public:
    AOAwsSDKLogger(AwsLevel in_level, Support::ILogger* in_driverLog)
        : FormattedLogSystem(in_level), m_level(in_level), m_driverLog(in_driverLog)
    {
        AO_LOG_ENTRANCE(m_driverLog, LOG_CLASS, LOG_CLASS);
    }

    ~AOAwsSDKLogger() override { AO_LOG_ENTRANCE(m_driverLog, LOG_CLASS, "~AOAwsSDKLogger"); }

    // Nothing is held back here: each statement is handed on as it arrives.
    void Flush() override { AO_LOG_ENTRANCE(m_driverLog, LOG_CLASS, "Flush"); }

protected:
    // Tracing comes first because it depends neither on a driver log being present nor on that
    // log's level.
    void ProcessFormattedStatement(std::string&& in_statement) override
    {
        // Off lies below Fatal, so an adapter created without a driver log leaves here and is not
        // traced either. The check also leaves Trace as the one level that reaches the default
        // cases of both switches.
        if ((m_level < AwsLevel::Fatal) || (m_level > AwsLevel::Trace))
        {
            return;
        }
        Trace(in_statement);
        // The driver log's level is read again for every statement, while m_level stays fixed. An
        // adapter created at Info goes silent once the driver log drops to Warning, but still
        // writes at Info after it rises to Debug.
        if ((nullptr == m_driverLog) ||
            (static_cast<int>(m_driverLog->GetLogLevel()) < static_cast<int>(m_level)))
        {
            return;
        }
        Write(in_statement.c_str());
    }

private:
    void Trace(const std::string& in_statement) const
    {
        if (0 == orlek_trace_mode)
        {
            return;
        }
        // Six levels share four trace numbers: Info and Debug both go out as 3, and Trace as 4.
        switch (m_level)
        {
            case AwsLevel::Fatal:
                ::orlek_trace(1, PROCESS_FUNCTION, __FILE__, __LINE__, "%s", in_statement.c_str());
                break;
            case AwsLevel::Error:
                Support::Impl::TraceError(PROCESS_FUNCTION, __FILE__, __LINE__, "%s", in_statement.c_str());
                break;
            case AwsLevel::Warn:
                ::orlek_trace(2, PROCESS_FUNCTION, __FILE__, __LINE__, "%s", in_statement.c_str());
                break;
            case AwsLevel::Info:
            case AwsLevel::Debug:
                ::orlek_trace(3, PROCESS_FUNCTION, __FILE__, __LINE__, "%s", in_statement.c_str());
                break;
            default:
                ::orlek_trace(4, PROCESS_FUNCTION, __FILE__, __LINE__, "%s", in_statement.c_str());
                break;
        }
    }

    // The statement is an argument, never a format: its "%" stay as written.
    void Write(const char* in_statement) const
    {
        // m_driverLog is used unchecked, so the caller must have ruled out null first.
        switch (m_level)
        {
            case AwsLevel::Fatal:
                m_driverLog->LogFatal(AO_LOG_NAMESPACE, LOG_CLASS, PROCESS_FUNCTION, "%s", in_statement);
                break;
            case AwsLevel::Error:
                m_driverLog->LogError(AO_LOG_NAMESPACE, LOG_CLASS, PROCESS_FUNCTION, "%s", in_statement);
                break;
            case AwsLevel::Warn:
                m_driverLog->LogWarning(AO_LOG_NAMESPACE, LOG_CLASS, PROCESS_FUNCTION, "%s", in_statement);
                break;
            case AwsLevel::Info:
                m_driverLog->LogInfo(AO_LOG_NAMESPACE, LOG_CLASS, PROCESS_FUNCTION, "%s", in_statement);
                break;
            case AwsLevel::Debug:
                m_driverLog->LogDebug(AO_LOG_NAMESPACE, LOG_CLASS, PROCESS_FUNCTION, "%s", in_statement);
                break;
            default:
                m_driverLog->LogTrace(AO_LOG_NAMESPACE, LOG_CLASS, PROCESS_FUNCTION, "%s", in_statement);
                break;
        }
    }

    const AwsLevel m_level;
    // Not owned: the log must outlive the adapter, since storing null in s_driverWideLogger does
    // not reset this copy.
    Support::ILogger* const m_driverLog;
};
}  // namespace

// AcquireSdk calls this before Aws::InitAPI, so that the factory finds the log, and ReleaseSdk
// clears it only after Aws::ShutdownAPI.
void SetAwsSdkDriverLogger(Support::ILogger* in_logger)
{
    s_driverWideLogger.store(in_logger);
}

Aws::Utils::Logging::LogLevel MapToAwsLogLevel(Support::LogLevel in_level)
{
    if ((in_level < Support::LOG_FATAL) || (in_level > Support::LOG_TRACE))
    {
        return AwsLevel::Off;
    }
    // The cast relies on both enumerations numbering Fatal to Trace alike; a level added to just
    // one would shift the mapping.
    return static_cast<AwsLevel>(static_cast<int>(in_level));
}

std::shared_ptr<Aws::Utils::Logging::LogSystemInterface> CreateAwsSdkLogger()
{
    // Loaded once, so that the level and the adapter come from the same log even if another is
    // stored meanwhile.
    Support::ILogger* driverLog = s_driverWideLogger.load();
    const AwsLevel level =
        (nullptr == driverLog) ? AwsLevel::Off : MapToAwsLogLevel(driverLog->GetLogLevel());
    return std::make_shared<AOAwsSDKLogger>(level, driverLog);
}
}  // namespace Divero
}  // namespace Orlek
