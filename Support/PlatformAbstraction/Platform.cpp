/*
 * Keeps one Platform object for the process, created by the first InitializePlatform call and
 * deleted by the matching last UninitializePlatform call, with s_initCount counting the calls
 * between. The object hands out string and stream converters; the ODBC one is made on first
 * request under m_lock, the others in the constructor. Further methods ask the system for the
 * locale, executable name, user name and process id at the time of the call. The stderr logging
 * flag is static, so it can be set without an instance.
 */
#include "Support/Platform.h"

#include "Support/CriticalSection.h"
#include "Support/ErrorException.h"
#include "Support/FileSystemUtils.h"
#include "Support/NumberConverter.h"
#include "Support/ODBCStringConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/StdErr.h"
#include "Support/Trace.h"
#include "Support/WideStreamConverterFactory.h"
#include "Support/WideStringConverter.h"

#include <unicode/locid.h>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace Orlek
{
namespace Support
{
Platform* Platform::s_platform = nullptr;
std::int32_t Platform::s_initCount = 0;
bool Platform::s_traceToStdErr = false;

Platform* Platform::InitializePlatform(bool in_logToStdErr)
{
    if (in_logToStdErr)
    {
        StdErr::PrintLine("%s%s%s%d%s", "Entering Orlek::Platform::InitializePlatform(", "true",
                          ") with s_initCount ==", s_initCount, ".");
    }
    // The test sees the count before this call adds to it: 0 builds the object, 1 or more only
    // raises the count and returns the existing one.
    if (0 == s_initCount++)
    {
        ORLEK_ASSERT(!s_platform);
        try
        {
            s_platform = new Platform(in_logToStdErr);
        }
        catch (...)
        {
            if (0 != orlek_trace_mode)
            {
                try
                {
                    // Rethrowing recovers the type of the current exception. The outer try is
                    // needed because a failure while building the message, inside a handler, is
                    // not caught by the handler next to it and would replace the original
                    // exception.
                    try
                    {
                        throw;
                    }
                    catch (const ErrorException& e)
                    {
                        ORLEK_TRACE(1, "Exception: %s", e.ToString().GetAsAnsiString(ENC_UTF8).c_str());
                    }
                    catch (...)
                    {
                    }
                }
                catch (...)
                {
                    ORLEK_TRACE(1, "ORLEK_ERROR_TRACE threw");
                }
            }
            // Back to zero, so that the next call tries the construction again instead of
            // returning a null s_platform.
            s_initCount = 0;
            ORLEK_TRACE(1, "Rethrowing current exception");
            throw;
        }
    }
    else if (in_logToStdErr)
    {
        // A nested call can turn logging on but not off: false leaves the flag as it is.
        s_traceToStdErr = true;
    }
    return s_platform;
}

void Platform::UninitializePlatform()
{
    if (s_traceToStdErr)
    {
        StdErr::PrintLine("%s%d%s", "Entering Orlek::Platform::UninitializePlatform() with s_initCount ==",
                          s_initCount, ".");
    }
    // Compares the old count: after two initialisations the first call goes from 2 to 1 and keeps
    // the object, the second from 1 to 0 and deletes it.
    if (1 == s_initCount--)
    {
        ORLEK_ASSERT(s_platform);
        delete s_platform;
        s_platform = nullptr;
    }
}

void Platform::SetLogToStdErr(bool in_logToStdErr)
{
    s_traceToStdErr = in_logToStdErr;
}

void Platform::LogToStdErr(const char* in_text)
{
    ORLEK_TRACE(1, "%s", in_text);
    if (s_traceToStdErr)
    {
        StdErr::PrintLine("%s", in_text);
    }
}

Platform::Platform(bool in_logToStdErr)
    : m_lock(nullptr),
      m_odbcStringConverter(nullptr),
      m_wideStringConverter(nullptr),
      m_streamConverterFactory(nullptr),
      m_streamConverterFactoryInUse(nullptr),
      m_localeName(nullptr)
{
    // The destructor does not run when the constructor throws, so the parts made so far are
    // deleted in the handler. The pointers start as null, so deleting one not yet made does
    // nothing; m_localeName is made last and needs no delete.
    try
    {
        m_lock = new CriticalSection(LockRank::PLATFORM);
        m_wideStringConverter = new WideStringConverter();
        m_streamConverterFactory = new WideStreamConverterFactory(true);
        m_streamConverterFactoryInUse = m_streamConverterFactory;
        m_localeName = new orlek_wstring(U_ICU_NAMESPACE::Locale::getDefault().getName());
    }
    catch (...)
    {
        delete m_streamConverterFactory;
        delete m_wideStringConverter;
        delete m_lock;
        throw;
    }
    s_traceToStdErr = in_logToStdErr;
}

Platform::~Platform()
{
    delete m_lock;
    delete m_odbcStringConverter;
    delete m_wideStringConverter;
    delete m_streamConverterFactory;
    delete m_localeName;
}

orlek_wstring Platform::GetLocaleLanguage() const
{
    // Asks ICU again, so the result follows a later change of the default locale, unlike
    // m_localeName.
    return orlek_wstring(U_ICU_NAMESPACE::Locale::getDefault().getLanguage());
}

IODBCStringConverter* Platform::GetODBCStringConverter()
{
    CriticalSectionLock lock(*m_lock);
    if (nullptr == m_odbcStringConverter)
    {
        m_odbcStringConverter = new ODBCStringConverter();
    }
    return m_odbcStringConverter;
}

IWStringConverter* Platform::GetWStringConverter()
{
    return m_wideStringConverter;
}

IWStreamConverterFactory* Platform::GetWStreamConverterFactory()
{
    return m_streamConverterFactoryInUse;
}

void Platform::SetWStreamConverterFactory(IWStreamConverterFactory* in_factory)
{
    // Null goes back to the built-in factory. The destructor deletes only the built-in one, so a
    // factory passed in must be freed by its owner, after its last use here.
    m_streamConverterFactoryInUse = (nullptr != in_factory)
                                        ? in_factory
                                        : static_cast<IWStreamConverterFactory*>(m_streamConverterFactory);
}

orlek_wstring Platform::GetApplicationName() const
{
    // The link's target grows until readlink no longer fills the buffer.
    std::vector<char> path(256);
    for (;;)
    {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
        {
            ORLEK_TRACE(1, "readlink(/proc/self/exe) failed for unknown reason, give up.");
            return orlek_wstring("Unknown");
        }
        // readlink cuts a long path silently, so a full buffer may hold only part of it: 255 bytes
        // in 256 are complete, 256 are read again with 512.
        if (static_cast<std::size_t>(length) < path.size())
        {
            orlek_wstring full(path.data(), static_cast<std::int32_t>(length), ENC_UTF8);
            orlek_wstring directory;
            orlek_wstring fileName;
            FileSystemUtils::SplitPath(full, directory, fileName);
            return fileName;
        }
        path.resize(path.size() * 2);
    }
}

orlek_wstring Platform::GetCurrentUserName() const
{
    struct passwd entry;
    struct passwd* found = nullptr;
    // Holds the strings that entry points to, so it must live until the result is built from
    // pw_name.
    std::vector<char> work(1024);
    const int error = getpwuid_r(getuid(), &entry, work.data(), work.size(), &found);
    if (0 != error)
    {
        ORLEK_TRACE(1, "Failed to retrieve username (Error code %d); using empty string instead", error);
        return orlek_wstring("");
    }
    if (nullptr == found)
    {
        return orlek_wstring("");
    }
    return orlek_wstring(found->pw_name);
}

orlek_wstring Platform::GetDriverProcessId() const
{
    return NumberConverter::ConvertInt64ToWString(static_cast<std::int64_t>(getpid()));
}
}  // namespace Support
}  // namespace Orlek
