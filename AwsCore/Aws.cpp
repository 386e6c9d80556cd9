/*
 * Starts and stops logging and libcurl under one lock, and makes on the first start a store that
 * outlives every shutdown, so that a restart finds the same one.
 */
#include "AwsCore/Aws.h"
#include "Support/Mutex.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

#include "AwsCore/Utils/Logging/AWSLogging.h"

namespace Aws
{
namespace
{
struct LayerState
{
    Orlek::Support::Mutex lock{Orlek::Support::LockRank::AWS_INIT};
    // Atomic because GetEnumOverflowContainer reads it without taking the lock.
    std::atomic<Utils::EnumParseOverflowContainer*> overflow{nullptr};
};

LayerState& State()
{
    static LayerState* s_state = new LayerState;  // used until the last static destructor has run
    return *s_state;
}
}  // namespace

void InitAPI(const SDKOptions& in_options)
{
    Orlek::Support::MutexGuard guard(State().lock);
    // libcurl counts these calls; each needs its own curl_global_cleanup, which ShutdownAPI makes.
    curl_global_init(CURL_GLOBAL_ALL);
    if (in_options.loggingOptions.logLevel != Utils::Logging::LogLevel::Off &&
        in_options.loggingOptions.logger_create_fn)
    {
        Utils::Logging::InitializeAWSLogging(in_options.loggingOptions.logger_create_fn());
    }
    if (!State().overflow.load())
    {
        State().overflow.store(new Utils::EnumParseOverflowContainer);
    }
    AWSCORE_LOG(Utils::Logging::LogLevel::Info, "Aws::InitAPI", "AWS client layer started");
}

void ShutdownAPI(const SDKOptions&)
{
    Orlek::Support::MutexGuard guard(State().lock);
    // Logged first, since the next call takes the log system down.
    AWSCORE_LOG(Utils::Logging::LogLevel::Info, "Aws::ShutdownAPI", "AWS client layer stopping");
    Utils::Logging::ShutdownAWSLogging();
    curl_global_cleanup();
}

Utils::EnumParseOverflowContainer* GetEnumOverflowContainer()
{
    return State().overflow.load();
}
}  // namespace Aws
