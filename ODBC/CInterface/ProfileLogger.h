// The entry and exit lines of one exported call, and the lines the C interface writes under its name.
#pragma once

#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"

namespace Orlek
{
namespace ODBC
{

// The namespace and class of every line the exported functions write.
extern const char* const CINTERFACE_NAMESPACE;
extern const char* const CINTERFACE_CLASS;

// Inside a handler: writes the exception in flight to the log under the
// export's name and traces it, or traces that even this failed. Never throws.
void LogSwallowedException(Support::ILogger* in_log, const char* in_functionName);

// The first object of every export: it obtains the driver (creating it, and
// with it the whole start-up, on the first call of the process) and writes
// the entrance line; its destruction writes "----- exit -----". Lines are
// written only when the driver log is at TRACE, read once per call: a change
// of level shows from the next call on. Only the driver's creation may throw
// out of the constructor. Inline: an unlogged call costs the level's reading
// and two tests at each end, without a call.
class ProfileLogger
{
public:
    explicit ProfileLogger(const char* in_functionName) : ProfileLogger(in_functionName, Driver::GetDriver()) {}

    // For a call that found its driver itself; without one (io_driver null) nothing is logged and
    // GetDriver is not to be called.
    ProfileLogger(const char* in_functionName, Driver* io_driver)
        : m_functionName(in_functionName),
          m_driver(io_driver),
          m_log((nullptr == io_driver) ? nullptr : io_driver->GetDSILog()),
          m_isTraceLogged(false)
    {
        try
        {
            m_isTraceLogged = IsEntranceLogged(m_log);
        }
        catch (...)
        {
            LogSwallowedException(m_log, "ProfileLogger");
        }
        if ((0 != orlek_trace_mode) || m_isTraceLogged)
        {
            WriteEntrance();
        }
    }

    ~ProfileLogger()
    {
        if ((0 != orlek_trace_mode) || m_isTraceLogged)
        {
            WriteExit();
        }
    }

    ProfileLogger(const ProfileLogger&) = delete;
    ProfileLogger& operator=(const ProfileLogger&) = delete;

    Driver& GetDriver() { return *m_driver; }
    // Null when the data source gave no log.
    Support::ILogger* GetLog() { return m_log; }
    const char* GetFunctionName() const { return m_functionName; }

    // One ERROR line such as "Invalid statement handle.". Never throws.
    void LogInvalidHandle(const char* in_text);

private:
    // The trace's and the log's lines; never throw.
    void WriteEntrance();
    void WriteExit();

    const char* m_functionName;
    Driver* m_driver;
    Support::ILogger* m_log;
    bool m_isTraceLogged;
};

// One ERROR line such as "Invalid statement handle." under the export's name. Never throws.
void LogInvalidHandle(Support::ILogger* in_log, const char* in_functionName, const char* in_text);

}  // namespace ODBC
}  // namespace Orlek
