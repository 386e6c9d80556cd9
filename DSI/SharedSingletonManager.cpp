/*
 * Brings up the services shared by the whole process on the first Initialize and takes them down
 * on the last Uninitialize; a count under one lock decides which call does the work. Startup makes
 * the settings first and the driver object second, because later steps read values and take
 * factories from them. Teardown serves both the normal end and a failed start, so it has to cope
 * with a driver that was never made. The mode of the first call, server or driver, binds later
 * calls until the count is back at 0.
 */
#include "DSI/SharedSingletonManager.h"

#include "DSI/DSIDriverFactory.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSILogger.h"
#include "DSI/IDriver.h"
#include "Support/DMCharacteristics.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/OrlekAbort.h"
#include "Support/OrlekSecurity.h"
#include "Support/OrlekSettingReader.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SqlCData.h"
#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlCTypeMetadataFactory.h"
#include "Support/SqlConverterFactory.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/StepUtilities.h"
#include "Support/ThreadPool.h"
#include "Support/Trace.h"
#include "Support/UtilityFactory.h"

#include <dlfcn.h>
#include <cstdio>

namespace Orlek
{
namespace DSI
{

using Support::SingletonWrapperT;

// Read and changed only while GetLock() is held, including the reset after a failed start.
std::int32_t SharedSingletonManager::s_initCount = 0;
// Set by the first Initialize and compared by later ones. It keeps its value after Teardown, but
// the next first call overwrites it before use.
bool SharedSingletonManager::s_isServer = false;

namespace
{

const char* const LOG_NAMESPACE = "Orlek::DSI";
const char* const CLASS_NAME = "SharedSingletonManager";

// T is deduced from the pointer, so each service lands in the wrapper of its declared factory
// type, which is the one Teardown destroys. A null service aborts here instead of failing at its
// first use.
template <typename T>
void Install(Support::AutoPtr<T> in_instance)
{
    if (in_instance.IsNull())
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "!in_instance.IsNull()");
    }
    // Detach makes the AutoPtr give up the object, leaving the wrapper with the only pointer to
    // it.
    SingletonWrapperT<T>::SetInstance(in_instance.Detach());
}

// Version lines go in at INFO whatever the level, unless logging is off. The
// level is shared with every thread that logs, so it is never changed for them.
void LogVersionLine(Support::ILogger* in_log, const std::string& in_line)
{
    // The cast yields null for another kind of ILogger, which then takes the ordinary LogInfo call
    // below.
    DSILogger* dsiLog = dynamic_cast<DSILogger*>(in_log);
    if (nullptr != dsiLog)
    {
        // The line is passed as an argument of "%s", so a percent sign in a version text is not
        // read as a format.
        dsiLog->LogInfoUnlessOff(LOG_NAMESPACE, CLASS_NAME, "LogVersions", "%s", in_line.c_str());
        return;
    }
    in_log->LogInfo(LOG_NAMESPACE, CLASS_NAME, "LogVersions", "%s", in_line.c_str());
}

}  // namespace

Support::CriticalSection& SharedSingletonManager::GetLock()
{
    // A function-local static is built on first use, so the lock exists even for a caller that
    // runs during static initialization.
    static Support::CriticalSection s_lock{Support::LockRank::SHARED_SINGLETONS};
    return s_lock;
}

std::int32_t SharedSingletonManager::GetInitCount()
{
    Support::CriticalSectionLock lock(GetLock());
    return s_initCount;
}

void SharedSingletonManager::Initialize(bool in_isServer)
{
    // Held through the whole start-up, so a second caller waits until the services are complete or
    // the failed start has been undone.
    Support::CriticalSectionLock lock(GetLock());
    // The old value decides: 0 means this call must start everything, while 1 or more means it
    // only joins and has its mode checked.
    const std::int32_t oldCount = s_initCount++;
    if (0 != oldCount)
    {
        if (in_isServer != s_isServer)
        {
            ::orlek_abort(__func__, __FILE__, __LINE__, "%s", "Can't initialize Server with ODBC or OLEDB.");
        }
        return;
    }
    try
    {
        Startup(in_isServer);
    }
    catch (...)
    {
        // Leave nothing half-installed, so that the next call can start again.
        s_initCount = 0;
        // Startup may have stopped at any step, so the driver can still be null here. The original
        // exception is passed on afterwards.
        Teardown();
        throw;
    }
}

void SharedSingletonManager::Startup(bool in_isServer)
{
    // Recorded before anything can throw; a failed start leaves it set, which does no harm because
    // the count is 0 again.
    s_isServer = in_isServer;
    if (in_isServer)
    {
        Support::OrlekSettingReader::InitializeInstance(Support::orlek_wstring(L"orlekserver.ini"),
                                                        Support::orlek_wstring(L"ORLEKINI"),
                                                        Support::orlek_wstring(L"Server"));
    }
    else
    {
        Support::OrlekSettingReader::InitializeInstance(Support::orlek_wstring(L"orlek.ini"),
                                                        Support::orlek_wstring(L"ORLEKINI"),
                                                        Support::orlek_wstring(L"Driver"));
        // A test host may export a key for step reports; an ordinary host has none.
        Support::StepUtilities::GetStepKey();
        // Installed for driver mode only, though Teardown calls Destroy for it in both modes.
        SingletonWrapperT<Support::DMCharacteristics>::SetInstance(new Support::DMCharacteristics());
    }

    std::uint64_t instanceId = 0;
    IDriver* driver = DSIDriverFactory(instanceId);
    if (nullptr == driver)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "dsiDriver");
    }
    // Must come before LogVersions, which fetches the driver from this holder. Teardown also finds
    // the driver here, so a later failure still deletes it.
    DSIDriverSingleton::SetInstance(driver, instanceId);
    LogVersions();

    Support::Platform::SetLogToStdErr(Support::OrlekSettingReader::GetTraceToStdErr());

    Support::ThreadPool* pool = new Support::ThreadPool();
    SingletonWrapperT<Support::ThreadPool>::SetInstance(pool);
    pool->SetThreadEventHandler(driver->GetEventHandler());

    SingletonWrapperT<Support::OrlekSecurity>::SetInstance(new Support::OrlekSecurity());

    // Needed only while starting: the factory goes away at the end of this function, and the
    // services it made live on in their wrappers.
    Support::AutoPtr<Support::UtilityFactory> utilityFactory(driver->CreateUtilityFactory());

    // The two database encodings are properties of the driver, whereas the driver manager's
    // encoding below comes from the settings.
    Support::orlek_wstring::SetDatabaseWCharEncoding(static_cast<Support::EncodingType>(
        driver->GetProperty(DSI_DRIVER_DATABASE_WCHAR_ENCODING)->GetInt16Value()));
    Support::orlek_wstring::SetDatabaseCharEncoding(static_cast<Support::EncodingType>(
        driver->GetProperty(DSI_DRIVER_DATABASE_CHAR_ENCODING)->GetInt16Value()));
    Support::orlek_wstring::SetDriverManagerEncoding(Support::OrlekSettingReader::GetDriverManagerEncoding());
    Support::orlek_wstring::InitializeAppCharEncoding();

    // All six services are created before the first is installed, so an exception from one of
    // these calls leaves none of them registered.
    Support::AutoPtr<Support::SqlConverterFactory> converterFactory =
        utilityFactory->CreateSqlConverterFactory();
    Support::AutoPtr<Support::SqlDataFactory> dataFactory = utilityFactory->CreateSqlDataFactory();
    Support::AutoPtr<Support::SqlDataTypeUtilities> dataTypeUtilities =
        utilityFactory->CreateSqlDataTypeUtilities();
    Support::AutoPtr<Support::SqlTypeMetadataFactory> typeMetadataFactory =
        utilityFactory->CreateSqlTypeMetadataFactory();
    Support::AutoPtr<Support::SqlCDataTypeUtilities> cDataTypeUtilities =
        utilityFactory->CreateSqlCDataTypeUtilities();
    Support::AutoPtr<Support::SqlCTypeMetadataFactory> cTypeMetadataFactory =
        utilityFactory->CreateSqlCTypeMetadataFactory();
    Install(converterFactory);
    Install(dataFactory);
    Install(dataTypeUtilities);
    Install(typeMetadataFactory);
    Install(cDataTypeUtilities);
    Install(cTypeMetadataFactory);

    // Teardown deletes the pool and resets this pointer to null, so a later start makes a new one.
    if (nullptr == Support::SqlCDataPool::s_poolInstance)
    {
        Support::SqlCDataPool::s_poolInstance = new Support::SqlCDataPool();
    }
}

// Best effort: without a platform, driver or log it returns quietly, and an exception while
// writing does not make Startup fail.
void SharedSingletonManager::LogVersions()
{
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    if ((nullptr == Support::Platform::s_platform) || (nullptr == driver))
    {
        return;
    }
    Support::ILogger* log = driver->GetDriverLog();
    if (nullptr == log)
    {
        return;
    }
    try
    {
        char sdkVersion[64];
        // %02d pads to at least two digits and cuts nothing, so the text becomes "SDK Version:
        // 10.01.17.1129", 26 characters in a buffer of 64.
        std::snprintf(sdkVersion, sizeof(sdkVersion), "SDK Version: %02d.%02d.%02d.%02d", 10, 1, 17, 1129);
        LogVersionLine(log, sdkVersion);
        ORLEK_TRACE(3, "%s", sdkVersion);
        const std::string version =
            driver->GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue()->GetAsAnsiString(Support::ENC_UTF8);
        LogVersionLine(log, "DSII Version: " + version);
        ORLEK_TRACE(3, "DSII Version: %s", version.c_str());
    }
    catch (...)
    {
        ORLEK_TRACE(1, "%s", "Wasn't able to log versions.");
        // The log itself may be what threw, so reporting to it gets its own guard and falls back
        // to the trace.
        try
        {
            log->LogError(LOG_NAMESPACE, CLASS_NAME, "LogVersions", "%s", "Wasn't able to log versions.");
        }
        catch (...)
        {
            ORLEK_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
        }
    }
}

void SharedSingletonManager::Uninitialize()
{
    {
        Support::CriticalSectionLock lock(GetLock());
        // A call without a matching Initialize aborts here, before the count could drop to -1.
        if (0 == s_initCount)
        {
            ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "s_initCount");
        }
        // With a count of 3, the first two calls return here at 2 and 1, and the third reaches 0
        // and goes on to Teardown.
        if (0 != --s_initCount)
        {
            return;
        }
    }
    Teardown();
}

void SharedSingletonManager::Teardown()
{
    // Kept in a local because the holder is cleared before the driver is deleted.
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    // The flag is raised before any service goes, so code that asks the driver can tell that
    // unloading has begun.
    if ((nullptr != driver) && !driver->IsDriverUnloading())
    {
        driver->SetDriverUnloadingFlag();
    }
    SingletonWrapperT<Support::DMCharacteristics>::Destroy();
    SingletonWrapperT<Support::SqlCDataTypeUtilities>::Destroy();
    SingletonWrapperT<Support::SqlCTypeMetadataFactory>::Destroy();
    SingletonWrapperT<Support::SqlConverterFactory>::Destroy();
    SingletonWrapperT<Support::SqlDataFactory>::Destroy();
    SingletonWrapperT<Support::SqlDataTypeUtilities>::Destroy();
    SingletonWrapperT<Support::SqlTypeMetadataFactory>::Destroy();
    SingletonWrapperT<Support::OrlekSecurity>::Destroy();
    delete Support::SqlCDataPool::s_poolInstance;
    Support::SqlCDataPool::s_poolInstance = nullptr;
    // The holder is cleared first, so nothing reaches a driver being destroyed.
    DSIDriverSingleton::SetInstance(nullptr, 0);
    delete driver;
    // Comes after the driver's deletion, so the settings outlast its destructor.
    Support::OrlekSettingReader::Finalize();
    // HasInstance must be tested first, since s_instance is dereferenced next. A pool that has not
    // stopped is left in place.
    if (SingletonWrapperT<Support::ThreadPool>::HasInstance() &&
        SingletonWrapperT<Support::ThreadPool>::s_instance->IsStopped())
    {
        SingletonWrapperT<Support::ThreadPool>::Destroy();
    }
}

}  // namespace DSI
}  // namespace Orlek
