// The process-wide root object of the ODBC layer: start-up, shut-down and the handle maps.
#include "ODBC/Driver/Driver.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "DSI/ODBCSemantics.h"
#include "DSI/SharedSingletonManager.h"
#include "ODBC/Connection/ConnectionState.h"
#include "ODBC/Connection/ODBCIniReader.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Driver/DriverLoadState.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "Support/ComponentId.h"
#include "Support/ConversionUtilities.h"
#include "Support/DMCharacteristics.h"
#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/OrlekSecurity.h"
#include "Support/OrlekSettingReader.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"
#include "Support/orlek_wstring.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <thread>

namespace Orlek
{
namespace ODBC
{

using Support::orlek_wstring;

// Null from the moment the last environment is freed until CreateDriver stores the next driver. It
// is changed only under the driver creation lock, but UnheldCall reads it without that lock and
// relies on the phase counters below to keep the driver alive.
std::atomic<Driver*> Driver::s_driver(nullptr);
// One counter for each phase. Only the counter at index s_unheldPhase takes new calls, so the
// other can drain to zero even while calls keep arriving.
std::atomic<std::uint32_t> Driver::s_unheldCalls[2] = {{0}, {0}};
std::atomic<std::uint32_t> Driver::s_unheldPhase(0);
// The driver taken out of s_driver but not yet fully destroyed. While it is set, CreateDriver
// starts no new driver.
std::atomic<Driver*> Driver::s_retiring(nullptr);
// This default holds until a driver starts and ReadStartupSwitches overwrites it. A later driver
// whose start-up fails leaves the last value in place.
bool Driver::s_allowIncreasedStmtConc = true;

namespace
{

const char* const CLASS_NAME = "Driver";

bool IsPropertyOn(DSI::IDriver& in_driver, DSI::DSIDriverPropertyKey in_key)
{
    // Only the value 1 turns a switch on; 0, 2 or any other number reads as off.
    return 1 == in_driver.GetProperty(in_key)->GetUInt32Value();
}

// Must run inside a catch handler, because the message is built from the exception being handled.
// Without a DSI driver the message source stays empty.
std::string StartupFailureText(bool in_isAppEncodingKnown)
{
    DSI::IDriver* dsiDriver = DSI::DSIDriverSingleton::GetDSIDriver();
    Support::SharedPtr<Support::IMessageSource> source;
    if (nullptr != dsiDriver)
    {
        source = dsiDriver->GetMessageSource();
    }
    const orlek_wstring message = Support::ErrorException::GetCurrentExceptionMessage(
        source.Get(), Support::OrlekSettingReader::GetDriverLocale());
    std::string text = "[ODBC] Driver initialization error: ";
    if (!in_isAppEncodingKnown)
    {
        // orlek_wstring::s_appCharEncoding can't be relied on yet in this branch, so the message
        // is converted to UTF-8 instead.
        return text + "Initialization failed before the ANSI character encoding was set. " +
               "Therefore the driver cannot print the error message properly: " +
               message.GetAsAnsiString(Support::ENC_UTF8);
    }
    return text + message.GetAsAnsiString(orlek_wstring::s_appCharEncoding);
}

}  // namespace

// A driver whose last environment was just freed shuts the data source down first: the next one waits
// for that (a few milliseconds) before it starts it again.
Driver* Driver::CreateDriver()
{
    for (;;)
    {
        {
            // The inner block ends this lock before the sleep below. The retiring driver's
            // destructor needs the same lock to finish, so sleeping with it held would only hold
            // up what this loop waits for.
            Support::CriticalSectionLock lock(GetDriverCreationLock());
            Driver* driver = s_driver.load();
            if (nullptr != driver)
            {
                return driver;
            }
            if (nullptr == s_retiring.load())
            {
                // Stored only after the constructor has returned, so no reader of s_driver sees a
                // half-built driver. If construction throws, s_driver stays null and the next call
                // tries again.
                driver = new Driver();
                s_driver.store(driver);
                return driver;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

Driver::Driver()
    : m_driverLog(nullptr),
      m_eventHandler(nullptr),
      m_isDataStoreStarted(false),
      m_isProcessUser(false)
{
    try
    {
        // Initialize deals with failures of the data source start itself, but ReadStartupSwitches
        // and LogStartupInfo run outside its try block, so an exception from them arrives in the
        // handler below.
        Initialize();
    }
    catch (...)
    {
        // The destructor does not run for a failed construction: undo the start-up here.
        DestroySingletons();
        throw;
    }
}

// A call counted in a phase that turned before it was seen counts again in the new one: a driver's end
// that turned the phase may have missed it, and the next end waits for the new phase.
Driver::UnheldCall::UnheldCall()
{
    for (;;)
    {
        // Example: the call reads phase 0, a destructor turns it to 1 and finds counter 0 empty,
        // then the call adds itself to counter 0. The second read gives 1, so the call takes
        // itself off counter 0 and goes round again in phase 1.
        m_phase = s_unheldPhase.load(std::memory_order_seq_cst);
        // The count must be visible before the phase is read again, while the destructor turns the
        // phase before it reads the count. With sequentially consistent order on both sides, at
        // least one of them sees the other; a weaker order could let both miss.
        s_unheldCalls[m_phase].fetch_add(1, std::memory_order_seq_cst);
        if (s_unheldPhase.load(std::memory_order_seq_cst) == m_phase)
        {
            break;
        }
        s_unheldCalls[m_phase].fetch_sub(1, std::memory_order_release);
    }
    // Read only after the call is counted; read earlier, the pointer could belong to a driver
    // whose destructor did not wait for this call. It may be null, so users of m_driver have to
    // check it.
    m_driver = s_driver.load(std::memory_order_seq_cst);
}

Driver::UnheldCall::~UnheldCall()
{
    // Uses the phase saved by the constructor, not the current one, which may have turned since.
    // This decrement is what lets a waiting destructor go on.
    s_unheldCalls[m_phase].fetch_sub(1, std::memory_order_release);
}

Driver::~Driver()
{
    // Out of s_driver already: the unheld calls of the phase before, which may have read it, are
    // waited for (each is a few log lines long); those that start now find no driver.
    const std::uint32_t before = s_unheldPhase.fetch_xor(1, std::memory_order_seq_cst);
    // fetch_xor returned the old phase, so with phase 0 this waits on counter 0 while new calls
    // count on counter 1. An unheld call that itself waited for this destructor would never let
    // the loop end.
    while (0 != s_unheldCalls[before].load(std::memory_order_seq_cst))
    {
        std::this_thread::yield();
    }
    // A new driver starts the data source again only once this one has shut it down.
    Support::CriticalSectionLock creation(GetDriverCreationLock());
    try
    {
        // Gives back what CountProcessUsers took, in reverse order and before the data source is
        // shut down. A driver that never got as far as an environment took nothing and skips this.
        if (m_isProcessUser)
        {
            Support::SingletonWrapperT<Support::ThreadPool>::GetInstance()->Stop();
            Support::SingletonWrapperT<Support::OrlekSecurity>::GetInstance()->ReleaseRefAPI();
        }
        DestroySingletons();
        // The next driver finds the installer function again.
        ODBCIniReader::UnloadODBCInstLib();
    }
    catch (...)
    {
        // An exception leaving a destructor would end the process, so it is swallowed here and the
        // steps after the handler still run. Building the text can itself throw, hence the second
        // try with a fixed message.
        try
        {
            const std::string text =
                Support::ErrorException::GetCurrentExceptionMessage().GetAsAnsiString(Support::ENC_UTF8);
            ORLEK_TRACE(1, "Uncaught Exception in Driver Destructor: %s", text.c_str());
        }
        catch (...)
        {
            ORLEK_TRACE(1, "%s", "An Error Occurred During Driver Destruction.");
        }
    }
    // The next driver numbers its handles from 1, as a driver of its own would.
    HandleSlots::Get().StartAgain();
    // compare_exchange_strong needs a variable it can overwrite, so this is copied first. The slot
    // is cleared only if it holds this driver, and only as the last step, since clearing it lets
    // CreateDriver go on.
    Driver* self = this;
    s_retiring.compare_exchange_strong(self, nullptr);
}

// Start-up failures never leave the constructor: the driver exists either
// way, and a driver without a data source refuses every environment.
void Driver::Initialize()
{
    bool isStarted = false;
    try
    {
        InitializeSingletons();
        DSI::IDriver* dsiDriver = DSI::DSIDriverSingleton::GetDSIDriver();
        // If an exception comes before these two lines, m_semantics and m_eventHandler stay unset,
        // even where the handler below still counts the driver as started.
        m_semantics.Attach(dsiDriver->CreateODBCSemantics());
        m_eventHandler = dsiDriver->GetEventHandler();
        isStarted = true;
    }
    catch (const Support::StartupInitException&)
    {
        ReportStartupFailure();
        // This exception type is not fatal by itself: if the DSI driver exists, the switches are
        // still read and the start-up lines logged. Any other exception leaves isStarted false,
        // whether or not a DSI driver exists.
        isStarted = (nullptr != DSI::DSIDriverSingleton::GetDSIDriver());
    }
    catch (...)
    {
        ReportStartupFailure();
    }
    if (!isStarted)
    {
        return;
    }
    ReadStartupSwitches(*DSI::DSIDriverSingleton::GetDSIDriver());
    LogStartupInfo();
}

void Driver::InitializeSingletons()
{
    CreateConnectionStates();
    DSI::SharedSingletonManager::Initialize(false);
    // Set only once Initialize has returned, so DestroySingletons never shuts down a data source
    // whose start threw. The log comes last because it is asked of the DSI driver; until then
    // m_driverLog is null and failures go to standard error.
    m_isDataStoreStarted = true;
    m_driverLog = DSI::DSIDriverSingleton::GetDSIDriver()->GetDriverLog();
}

// Called inside the handler of a start-up failure.
void Driver::ReportStartupFailure()
{
    try
    {
        // With a log, the exception goes there and nowhere else. Without one it goes to standard
        // error, and m_isDataStoreStarted tells StartupFailureText whether the application's
        // encoding can be used.
        if (nullptr != m_driverLog)
        {
            Support::ErrorException::LogCurrentException(m_driverLog, ODBC_LOG_NAMESPACE, CLASS_NAME,
                                                         "Initialize");
            return;
        }
        Support::Platform::SetLogToStdErr(true);
        Support::Platform::LogToStdErr(StartupFailureText(m_isDataStoreStarted).c_str());
    }
    catch (...)
    {
        TraceSwallowedLogFailure();
    }
}

// The switches are static members shared by the whole process, so each driver that starts
// overwrites those of the driver before it.
void Driver::ReadStartupSwitches(DSI::IDriver& in_driver)
{
    using Support::ConversionUtilities;
    ConversionUtilities::s_keepNumstringLeadingZero =
        IsPropertyOn(in_driver, DSI::DSI_DRIVER_KEEP_NUMSTRING_LEADING_ZERO);
    ConversionUtilities::s_numstringTruncateZero =
        IsPropertyOn(in_driver, DSI::DSI_DRIVER_NUMSTRING_TRUNCATE_ZERO);
    ConversionUtilities::s_padIntervalLeadingField =
        IsPropertyOn(in_driver, DSI::DSI_DRIVER_PAD_INTERVAL_LEADING_FIELD);
    ConversionUtilities::s_keepZeroTimestampFraction =
        IsPropertyOn(in_driver, DSI::DSI_DRIVER_KEEP_ZERO_TIMESTAMP_FRACTION);
    ConversionUtilities::s_keepZeroTimeFraction =
        IsPropertyOn(in_driver, DSI::DSI_DRIVER_KEEP_ZERO_TIME_FRACTION);
    ConversionUtilities::s_UseStdlibStrtod = IsPropertyOn(in_driver, DSI::DSI_DRIVER_USE_STDLIB_STRTOD);
    s_allowIncreasedStmtConc = IsPropertyOn(in_driver, DSI::DSI_DRIVER_ALLOW_INCREASED_STMT_CONCURRENCY);
}

void Driver::LogStartupInfo()
{
    using Support::EncodingInfo;
    // The lines are gathered first so that the trace and the driver log get the same text. Each
    // pair is a label and its value, printed with nothing between them, which is why the labels
    // end in a space.
    std::vector<std::pair<const char*, std::string>> lines = {
        {"Database CHAR Encoding: ", EncodingInfo::GetEncodingName(orlek_wstring::s_databaseCharEncoding)},
        {"Database WCHAR Encoding: ", EncodingInfo::GetEncodingName(orlek_wstring::s_databaseWCharEncoding)},
        {"Driver ANSI CHAR Encoding: ", EncodingInfo::GetEncodingName(orlek_wstring::s_appCharEncoding)},
        {"Driver Manager WCHAR Encoding: ",
         EncodingInfo::GetEncodingName(orlek_wstring::s_driverManagerEncoding)}};
    if (Support::SingletonWrapperT<Support::DMCharacteristics>::HasInstance())
    {
        const Support::DMCharacteristics* manager =
            Support::SingletonWrapperT<Support::DMCharacteristics>::GetInstance();
        lines.emplace_back("Detected Driver Manager: ", manager->GetName() + ", " + manager->GetVersion());
    }
    if (nullptr != Support::Platform::s_platform)
    {
        lines.emplace_back("Locale name: ",
                           Support::Platform::s_platform->GetLocaleName().GetAsAnsiString(Support::ENC_UTF8));
    }
    // True only for levels above LOG_WARNING. It is worked out once, before the loop, and also
    // covers the null log.
    const bool isInfoLogged = (nullptr != m_driverLog) && (Support::LOG_WARNING < m_driverLog->GetLogLevel());
    for (const std::pair<const char*, std::string>& line : lines)
    {
        ORLEK_TRACE(3, "%s%s", line.first, line.second.c_str());
        if (isInfoLogged)
        {
            m_driverLog->LogInfo(ODBC_LOG_NAMESPACE, CLASS_NAME, "Initialize", "%s%s", line.first,
                                 line.second.c_str());
        }
    }
    if (nullptr != m_driverLog)
    {
        m_driverLog->LogInfo(ODBC_LOG_NAMESPACE, CLASS_NAME, "Initialize", "%s", "Bitness: 64-bit");
    }
}

// Runs from the destructor or, after a failed construction, from the constructor's handler, so it
// has to cope with a start-up that stopped halfway. The semantics object was created by the DSI
// driver and is therefore dropped before that driver is shut down.
void Driver::DestroySingletons()
{
    m_semantics.Attach(nullptr);
    DestroyConnectionStates();
    if (m_isDataStoreStarted)
    {
        // Cleared before the call, so a throw from Uninitialize can't lead to a second shut-down.
        m_isDataStoreStarted = false;
        DSI::SharedSingletonManager::Uninitialize();
    }
}

void Driver::LogEntrance(const char* in_functionName)
{
    // The namespace is spelled out because the plain name would find this member function, which
    // takes one argument, and hide the free function that takes three.
    ODBC::LogEntrance(m_driverLog, CLASS_NAME, in_functionName);
}

SQLRETURN Driver::CreateEnvironment(SQLHANDLE* out_handle)
{
    LogEntrance("CreateEnvironment");
    if (nullptr == out_handle)
    {
        // Nowhere to put the handle, and no handle to post a diagnostic on.
        return SQL_ERROR;
    }
    // Guards m_environments, and keeps FreeEnvironment from retiring the driver while an
    // environment is being added.
    Support::CriticalSectionLock lock(m_driverLock);
    try
    {
        DSI::IDriver* dsiDriver = DSI::DSIDriverSingleton::GetDSIDriver();
        if (nullptr == dsiDriver)
        {
            // The failed start-up undid itself: there is no data source to serve.
            ORLEK_TRACE(1, "%s", "No data source driver: start-up failed.");
            return SQL_ERROR;
        }
        // The AutoPtr owns the environment until Detach below, so an exception from any step in
        // between destroys it.
        Support::AutoPtr<Environment> environment(MakeEnvironment(*dsiDriver));
        CountProcessUsers();
        m_environments.push_back(environment.Get());
        try
        {
            LogEntrance("RegisterEnvironment");
            *out_handle = EnvironmentHandleMap::AddEnvironment(environment.Get());
        }
        catch (...)
        {
            // The list holds plain pointers, and the AutoPtr is about to delete this one. The lock
            // is still held, so the last element is the one just added.
            m_environments.pop_back();
            throw;
        }
        environment.Detach();
        return SQL_SUCCESS;
    }
    catch (const Support::ErrorException& e)
    {
        LogErrorSwallowing(m_driverLog, CLASS_NAME, "CreateEnvironment", e);
    }
    catch (const std::bad_alloc&)
    {
        // Turned into an ErrorException so that it is logged in the same form as the other errors.
        // The caller sees only SQL_ERROR in each of these cases.
        LogErrorSwallowing(m_driverLog, CLASS_NAME, "CreateEnvironment",
                           Support::ErrorException(Support::DIAG_MEM_ALLOC_ERROR, Support::ODBC_ERROR,
                                                   MSG_KEY("MemAllocErr")));
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(m_driverLog, ODBC_LOG_NAMESPACE, CLASS_NAME,
                                                     "CreateEnvironment");
        ORLEK_TRACE(1, "%s", "Environment creation failed.");
    }
    return SQL_ERROR;
}

Environment* Driver::MakeEnvironment(DSI::IDriver& in_driver)
{
    Support::AutoPtr<Environment> environment(
        new Environment(Support::AutoPtr<DSI::IEnvironment>(in_driver.CreateEnvironment())));
    DSI::IEnvironment& dsiEnvironment = environment->GetDSIEnvironment();
    // The environment's own diagnostics manager receives the warnings of its DSI environment, so
    // the two are tied together before the caller gets the object.
    dsiEnvironment.RegisterWarningListener(&environment->GetDiagManager());
    // The environment serves the ODBC interface.
    dsiEnvironment.SetProperty(DSI::DSI_ENV_API, Support::AttributeData::MakeNewInt32AttributeData(0));
    return environment.Detach();
}

// The pool and the security services count each driver once, from its first environment.
void Driver::CountProcessUsers()
{
    // Called with m_driverLock held, which protects the flag. It is set only after both services
    // have started, so after a failure the next environment tries again, and the destructor
    // releases only what was really taken.
    if (m_isProcessUser)
    {
        return;
    }
    Support::SingletonWrapperT<Support::OrlekSecurity>::GetInstance()->AddRefAPI();
    try
    {
        Support::SingletonWrapperT<Support::ThreadPool>::GetInstance()->Start();
    }
    catch (...)
    {
        Support::SingletonWrapperT<Support::OrlekSecurity>::GetInstance()->ReleaseRefAPI();
        throw;
    }
    m_isProcessUser = true;
}

SQLRETURN Driver::FreeEnvironment(SQLHANDLE in_handle, Environment* in_environment,
                                  Support::AutoPtr<Driver>& io_driver)
{
    LogEntrance("FreeEnvironment");
    Support::CriticalSectionLock lock(m_driverLock);
    std::vector<Environment*>::iterator found =
        std::find(m_environments.begin(), m_environments.end(), in_environment);
    // The pointer is only compared, not followed, so an environment that another call has already
    // removed from the list is turned away here.
    if (m_environments.end() == found)
    {
        return SQL_INVALID_HANDLE;
    }
    m_environments.erase(found);
    LogEntrance("UnregisterEnvironment");
    // The environment is deleted only when the withdrawal reports true; otherwise this call leaves
    // the object alone.
    if (WithdrawEnvironment(in_handle))
    {
        delete in_environment;
    }
    EnvironmentHandleMap::RemoveEnvironment(in_handle);
    if (m_environments.empty())
    {
        // The caller destroys the driver once this lock is left; until then no new one starts.
        Support::CriticalSectionLock creation(GetDriverCreationLock());
        // Both stores happen under the creation lock, so CreateDriver can't see the moment when
        // s_driver and s_retiring are both null and start a second driver too early. This lock is
        // taken inside m_driverLock; taking them in the opposite order elsewhere could deadlock.
        Driver* driver = s_driver.exchange(nullptr);
        s_retiring.store(driver);
        // Ownership passes to the caller, who must destroy the driver: until the destructor clears
        // s_retiring, CreateDriver keeps waiting. When other environments remain, io_driver is
        // left untouched.
        io_driver.Attach(driver);
    }
    return SQL_SUCCESS;
}

SQLHANDLE Driver::GenerateStatementHandle()
{
    // The base class must be named here, since the plain name would call this function again
    // without end.
    return StatementHandleMap::GenerateStatementHandle();
}

SQLHANDLE Driver::GenerateDescriptorHandle()
{
    // Implementation descriptors draw their numbers from this same series, although
    // RegisterImplDescriptor enters them in a map of their own.
    return AppDescriptorHandleMap::GenerateDescriptorHandle();
}

SQLHANDLE Driver::RegisterConnection(Connection* in_connection)
{
    LogEntrance("RegisterConnection");
    // Unlike statements and descriptors, which are registered under a number generated beforehand,
    // a connection gets its handle and its map entry in one step.
    return ConnectionHandleMap::AddConnection(in_connection);
}

void Driver::RegisterStatement(SQLHANDLE in_handle, Statement* in_statement)
{
    LogEntrance("RegisterStatement");
    StatementHandleMap::AddStatement(in_handle, in_statement);
}

void Driver::RegisterImplDescriptor(SQLHANDLE in_handle, Descriptor* in_descriptor)
{
    LogEntrance("RegisterImplDescriptor");
    ImplDescriptorHandleMap::AddDescriptor(in_handle, in_descriptor);
}

void Driver::RegisterAppDescriptor(SQLHANDLE in_handle, AppDescriptor* in_descriptor)
{
    LogEntrance("RegisterAppDescriptor");
    if (!AppDescriptorHandleMap::AddDescriptor(in_handle, in_descriptor))
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "a descriptor number mapped twice");
    }
}

void Driver::UnregisterConnection(SQLHANDLE in_handle)
{
    LogEntrance("UnregisterConnection");
    ConnectionHandleMap::RemoveConnection(in_handle);
}

void Driver::UnregisterStatement(SQLHANDLE in_handle)
{
    LogEntrance("UnregisterStatement");
    StatementHandleMap::RemoveStatement(in_handle);
}

void Driver::UnregisterImplDescriptor(SQLHANDLE in_handle)
{
    LogEntrance("UnregisterImplDescriptor");
    ImplDescriptorHandleMap::RemoveDescriptor(in_handle);
}

void Driver::UnregisterAppDescriptor(SQLHANDLE in_handle)
{
    LogEntrance("UnregisterAppDescriptor");
    AppDescriptorHandleMap::RemoveDescriptor(in_handle);
}

}  // namespace ODBC
}  // namespace Orlek
