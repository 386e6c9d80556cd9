// The entry and exit lines of one exported call, and the lines the C interface writes under its name.
#pragma once

namespace Orlek
{
namespace Support
{
class ILogger;
}  // namespace Support

namespace ODBC
{

class Driver;

// The namespace and class of every line the exported functions write.
extern const char* const CINTERFACE_NAMESPACE;
extern const char* const CINTERFACE_CLASS;

// The first object of every export: it obtains the driver (creating it, and
// with it the whole start-up, on the first call of the process) and writes
// the entrance line; its destruction writes "----- exit -----". Lines are
// written only when the driver log is at TRACE, read once per call: a change
// of level shows from the next call on. Only the driver's creation may throw
// out of the constructor.
class ProfileLogger
{
public:
    explicit ProfileLogger(const char* in_functionName);
    ~ProfileLogger();

    ProfileLogger(const ProfileLogger&) = delete;
    ProfileLogger& operator=(const ProfileLogger&) = delete;

    Driver& GetDriver() { return *m_driver; }
    // Null when the data source gave no log.
    Support::ILogger* GetLog() { return m_log; }
    const char* GetFunctionName() const { return m_functionName; }

    // One ERROR line such as "Invalid statement handle.". Never throws.
    void LogInvalidHandle(const char* in_text);

private:
    const char* m_functionName;
    Driver* m_driver;
    Support::ILogger* m_log;
    bool m_isTraceLogged;
};

// One ERROR line such as "Invalid statement handle." under the export's name. Never throws.
void LogInvalidHandle(Support::ILogger* in_log, const char* in_functionName, const char* in_text);

// Inside a handler: writes the exception in flight to the log under the
// export's name and traces it, or traces that even this failed. Never throws.
void LogSwallowedException(Support::ILogger* in_log, const char* in_functionName);

}  // namespace ODBC
}  // namespace Orlek
