#pragma once

#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class CriticalSection;
class IODBCStringConverter;
class IWStringConverter;
class IWStreamConverterFactory;
class ODBCStringConverter;
class WideStreamConverterFactory;
class WideStringConverter;

// The process-wide owner of the text-conversion services, and the answers to
// questions about the process. One instance lives while the library is
// loaded; starts and stops are counted.
class Platform
{
public:
    // The first call creates the instance; later calls only switch mirroring
    // of start-up messages on when asked to.
    static Platform* InitializePlatform(bool in_logToStdErr);

    // The call that matches the first start destroys the instance.
    static void UninitializePlatform();

    static void SetLogToStdErr(bool in_logToStdErr);

    // Traces the text and, when mirroring is on, writes it to standard error.
    static void LogToStdErr(const char* in_text);

    // The full name of the ICU default locale when the platform was made.
    const orlek_wstring& GetLocaleName() const { return *m_localeName; }

    // The language of the ICU default locale now, such as "en" or "tr".
    orlek_wstring GetLocaleLanguage() const;

    // Made on the first call, from the driver manager's encoding at that moment.
    IODBCStringConverter* GetODBCStringConverter();

    IWStringConverter* GetWStringConverter();

    IWStreamConverterFactory* GetWStreamConverterFactory();

    // For tests: new stream converters come from in_factory (not owned) until
    // it is replaced; null gives the platform's own factory back.
    void SetWStreamConverterFactory(IWStreamConverterFactory* in_factory);

    // The host executable's file name, or "Unknown".
    orlek_wstring GetApplicationName() const;

    // The login name of the real user, or the empty string.
    orlek_wstring GetCurrentUserName() const;

    // The process id as decimal text.
    orlek_wstring GetDriverProcessId() const;

    static Platform* s_platform;
    static std::int32_t s_initCount;
    static bool s_traceToStdErr;

private:
    explicit Platform(bool in_logToStdErr);
    ~Platform();

    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    CriticalSection* m_lock;
    ODBCStringConverter* m_odbcStringConverter;
    WideStringConverter* m_wideStringConverter;
    WideStreamConverterFactory* m_streamConverterFactory;
    IWStreamConverterFactory* m_streamConverterFactoryInUse;
    orlek_wstring* m_localeName;
};
}  // namespace Support
}  // namespace Orlek
