#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
const char* const DRIVERMANAGER_UNKNOWN = "Unknown";
const char* const DRIVERMANAGER_NONE = "None";
const char* const IODBC_NAME = "iODBC";
const char* const UNIXODBC_NAME = "unixODBC";
const char* const ORLEKDM_NAME = "OrlekDM";
const char* const DDDM_NAME = "DataDirect Driver Manager";
const char* const UNIXODBC_VERSION_OLD = "2.2.12 or earlier";
const char* const UNIXODBC_VERSION_NEW = "2.2.14 or 2.3.x branch";
const char* const VERSION_UNKNOWN = "Unknown";

// The installer libraries of each driver manager (versioned names: the
// unversioned links exist only with development packages).
const char* const IODBC_ODBCINSTLIBS[] = {"libiodbcinst.so.2"};
const char* const UNIXODBC_ODBCINSTLIBS[] = {"libodbcinst.so.2"};
const char* const ORLEKDM_ODBCINSTLIBS[] = {"libodbcinst.so.2"};
const char* const DDDM_ODBCINSTLIBS[] = {"libodbcinst.so.2"};
// When no manager is detected (one built into the program, as in iODBC's own iodbctest), iODBC's
// installer comes first: the undetected row already takes the manager for iODBC (four-byte
// SQLWCHAR), and a manager built into a program reads its data sources from iODBC's files.
const char* const UNDETECTED_ODBCINSTLIBS[] = {"libiodbcinst.so.2", "libodbcinst.so.2"};

// Library files of a driver manager (libodbc.so.2, libiodbc.so.2), not its
// installer library.
const char* const DM_LIBRARY_PATTERN = "odbc\\.(?:\\d+\\.)*(?:dylib|so|a)(?:\\.\\d+)*";

// Which driver manager loaded the driver, found once at start-up from the
// marker symbols in the process: its name and version, its installer
// libraries and its SQLWCHAR encoding.
class DMCharacteristics
{
public:
    struct DMInfo
    {
        std::string m_name;
        std::string m_version;
    };

    // What the stack scan has found so far.
    struct ScanState
    {
        AutoPtr<DMInfo> m_result;
        std::string m_lastPath;
    };

    // Runs the detection; a failed detection gives the "Unknown" row.
    DMCharacteristics();

    const std::string& GetName() const { return m_name; }
    const std::string& GetVersion() const { return m_version; }
    const std::vector<std::string>& GetODBCInstLibList() const { return m_odbcInstLibs; }
    EncodingType GetEncoding() const { return m_encoding; }

    // The installer libraries to try when no manager was detected: those the process has
    // already loaded come first (loaded privately, their functions are not among the process's
    // own), then the rest in the order of UNDETECTED_ODBCINSTLIBS.
    static std::vector<std::string> GetUndetectedODBCInstLibs();

    // Whether the driver manager found at start-up is the one of that name.
    static bool IsDetected(const char* in_name);

    // Empty when nothing was found.
    static AutoPtr<DMInfo> DetectDriverManager();

    // Looks for the marker symbols; always closes the handle.
    static AutoPtr<DMInfo> CheckHandle(void* in_handle);

    static AutoPtr<DMInfo> CheckLibrary(const std::string& in_path, int in_flags);

    // Examines the library that holds a return address; true once the scan
    // state holds a result.
    static bool CheckAddress(void* in_address, int in_unused, ScanState& io_state);

private:
    std::string m_name;
    std::string m_version;
    std::vector<std::string> m_odbcInstLibs;
    EncodingType m_encoding;
};
}  // namespace Support
}  // namespace Orlek
