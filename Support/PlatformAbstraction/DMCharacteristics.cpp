/*
 * Works out which ODBC driver manager is present in the process and picks the ODBCInst library and
 * character encoding that go with it. The constructor runs DetectDriverManager and fills its
 * fields from the result, falling back to defaults when nothing is found. Detection first probes
 * the process-wide symbols and then walks the call stack, testing libraries whose path looks like
 * a driver manager. Both routes end in CheckHandle, which recognises a manager by its exported
 * symbols and closes the handle it was given.
 */
#include "Support/DMCharacteristics.h"

#include "Support/SingletonWrapperT.h"
#include "Support/Trace.h"
#include "Support/orlek_wstring.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace Orlek
{
namespace Support
{
namespace
{
// RTLD_LOCAL keeps probing from adding a library's symbols to the global lookup scope.
const int DM_DLOPEN_FLAGS = RTLD_LAZY | RTLD_LOCAL;
const int INITIAL_STACK_ENTRIES = 256;

// A null version becomes VERSION_UNKNOWN, so callers can pass on whatever the library reports.
AutoPtr<DMCharacteristics::DMInfo> MakeInfo(const char* in_name, const char* in_version)
{
    AutoPtr<DMCharacteristics::DMInfo> info(new DMCharacteristics::DMInfo());
    info->m_name = in_name;
    info->m_version = (nullptr == in_version) ? VERSION_UNKNOWN : in_version;
    return info;
}

bool IsDriverManagerPath(const char* in_path)
{
    try
    {
        const orlek_wstring path(in_path, ORLEK_NTS, ENC_UTF8);
        std::int32_t start = 0;
        std::int32_t length = 0;
        return path.RegexMatch(orlek_wstring(DM_LIBRARY_PATTERN), start, length,
                               ORLEK_REGEX_CASE_INSENSITIVE);
    }
    catch (...)
    {
        // A path that cannot be converted or matched counts as no driver manager, so the stack
        // scan simply goes on to the next frame.
        return false;
    }
}

bool IsLoaded(const std::string& in_library)
{
    // RTLD_NOLOAD yields a handle only if the library is already resident, so the test loads
    // nothing. Success still adds a reference, which the dlclose below gives back.
    void* handle = dlopen(in_library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (nullptr == handle)
    {
        return false;
    }
    dlclose(handle);
    return true;
}
}  // namespace

// Takes over in_handle and closes it before returning, so callers must not use or close it
// afterwards. The first matching symbol decides, and a null result means that no known manager was
// recognised.
AutoPtr<DMCharacteristics::DMInfo> DMCharacteristics::CheckHandle(void* in_handle)
{
    AutoPtr<DMInfo> result;
    if (void* symbol = dlsym(in_handle, "iodbc_version"))
    {
        // The symbol is a variable holding a string pointer, so dlsym gives the variable's address
        // and one dereference is needed. This must happen before the dlclose below, which may
        // unload the library.
        const char* const* version = static_cast<const char* const*>(symbol);
        result = MakeInfo(IODBC_NAME, *version);
        ORLEK_TRACE(4, "DM: %s; iodbc_version is present.", IODBC_NAME);
    }
    else if (dlsym(in_handle, "uodbc_get_stats"))
    {
        // The version is inferred, not read: it depends only on whether ODBCGetTryWaitValue is
        // exported.
        result = MakeInfo(UNIXODBC_NAME, (nullptr != dlsym(in_handle, "ODBCGetTryWaitValue"))
                                             ? UNIXODBC_VERSION_NEW
                                             : UNIXODBC_VERSION_OLD);
        ORLEK_TRACE(4, "DM: %s; uodbc_get_stats is present.", UNIXODBC_NAME);
    }
    else if (dlsym(in_handle, "DMCallbackGetInfo"))
    {
        result = MakeInfo(ORLEKDM_NAME, VERSION_UNKNOWN);
        ORLEK_TRACE(4, "DM: %s; DMCallbackGetInfo is present.", ORLEKDM_NAME);
    }
    else if (void* symbol = dlsym(in_handle, "getFileVersionString"))
    {
        typedef const char* (*VersionFunction)();
        VersionFunction function = reinterpret_cast<VersionFunction>(symbol);
        result = MakeInfo(DDDM_NAME, function());
        ORLEK_TRACE(4, "DM: %s; getFileVersionString is present.", DDDM_NAME);
    }
    else if (dlsym(in_handle, "odbcapi_symtab"))
    {
        // Reached only when iodbc_version is absent, so the manager is still recognised but its
        // version stays unknown.
        result = MakeInfo(IODBC_NAME, VERSION_UNKNOWN);
        ORLEK_TRACE(4, "DM: %s; odbcapi_symtab is present.", IODBC_NAME);
    }
    else
    {
        ORLEK_TRACE(4, "No symbols found.");
    }
    dlclose(in_handle);
    return result;
}

AutoPtr<DMCharacteristics::DMInfo> DMCharacteristics::CheckLibrary(const std::string& in_path, int in_flags)
{
    void* handle = dlopen(in_path.c_str(), in_flags);
    ORLEK_TRACE(3, "Checking library: %s, handle: %p.", in_path.c_str(), handle);
    if (nullptr == handle)
    {
        return AutoPtr<DMInfo>();
    }
    return CheckHandle(handle);
}

// Returns true once io_state holds a result, which tells the caller to stop scanning. A failed
// lookup or a path that does not match leaves the state as it was.
bool DMCharacteristics::CheckAddress(void* in_address, int /* in_unused */, ScanState& io_state)
{
    Dl_info info;
    if ((0 == dladdr(in_address, &info)) || (nullptr == info.dli_fname))
    {
        ORLEK_TRACE(4, "dladdr failed.");
        return !io_state.m_result.IsNull();
    }
    ORLEK_TRACE(4, "dladdr successful.");
    // Neighbouring frames often lie in the same library, and remembering the last tested path
    // avoids reopening it for each. Only one path is kept: for fruitless candidates A, A, B, A,
    // library A is tested twice.
    if (IsDriverManagerPath(info.dli_fname) && (io_state.m_lastPath != info.dli_fname))
    {
        ORLEK_TRACE(4, "Detected possible driver manager.");
        io_state.m_result = CheckLibrary(info.dli_fname, DM_DLOPEN_FLAGS);
        io_state.m_lastPath = info.dli_fname;
    }
    return !io_state.m_result.IsNull();
}

std::vector<std::string> DMCharacteristics::GetUndetectedODBCInstLibs()
{
    std::vector<std::string> libraries(std::begin(UNDETECTED_ODBCINSTLIBS),
                                       std::end(UNDETECTED_ODBCINSTLIBS));
    // Loaded libraries move to the front and both groups keep their order. If only c of a, b, c is
    // loaded, the result is c, a, b.
    std::stable_partition(libraries.begin(), libraries.end(), IsLoaded);
    return libraries;
}

bool DMCharacteristics::IsDetected(const char* in_name)
{
    return SingletonWrapperT<DMCharacteristics>::HasInstance() &&
           (in_name == SingletonWrapperT<DMCharacteristics>::GetInstance()->GetName());
}

AutoPtr<DMCharacteristics::DMInfo> DMCharacteristics::DetectDriverManager()
{
    // A null name gives a handle for the main program, whose lookups also cover its dependencies
    // and libraries loaded with RTLD_GLOBAL. A manager loaded with RTLD_LOCAL can be missed here,
    // hence the stack walk below.
    void* global = dlopen(nullptr, DM_DLOPEN_FLAGS);
    if (nullptr == global)
    {
        ORLEK_TRACE(4, "Handle not initialized.");
        return AutoPtr<DMInfo>();
    }
    AutoPtr<DMInfo> result = CheckHandle(global);
    if (!result.IsNull())
    {
        ORLEK_TRACE(4, "Driver manager info loaded.");
        return result;
    }

    std::vector<void*> stack(INITIAL_STACK_ENTRIES);
    int depth = 0;
    for (;;)
    {
        // A full buffer may mean a cut-off stack, so it is doubled and filled again. With 300
        // frames the first call returns 256, the buffer grows to 512, and the second call returns
        // 300 and ends the loop.
        depth = backtrace(stack.data(), static_cast<int>(stack.size()));
        if (depth < static_cast<int>(stack.size()))
        {
            break;
        }
        stack.resize(stack.size() * 2);
    }
    if (0 != orlek_trace_mode)
    {
        ::orlek_stack(3, __func__, __FILE__, __LINE__);
    }

    ScanState state;
    // Frames run from the innermost call outwards, so the recognised manager nearest to this code
    // wins.
    for (int i = 0; i < depth; ++i)
    {
        if (CheckAddress(stack[i], 0, state))
        {
            ORLEK_TRACE(4, "Driver manager info loaded at iteration: %d.", i);
            return state.m_result;
        }
    }
    ORLEK_TRACE(4, "All attempts to detect DM failed.");
    return AutoPtr<DMInfo>();
}

DMCharacteristics::DMCharacteristics() : m_encoding(ENC_UTF32_LE)
{
    AutoPtr<DMInfo> info = DetectDriverManager();
    // This default and the initial m_encoding stay in force when detection fails, so an unknown
    // manager is treated like iODBC except for its name and version.
    const char* const* libraries = IODBC_ODBCINSTLIBS;
    if (!info.IsNull())
    {
        if (IODBC_NAME == info->m_name)
        {
            libraries = IODBC_ODBCINSTLIBS;
            m_encoding = ENC_UTF32_LE;
        }
        else if (UNIXODBC_NAME == info->m_name)
        {
            libraries = UNIXODBC_ODBCINSTLIBS;
            m_encoding = ENC_UTF16_LE;
        }
        else if (ORLEKDM_NAME == info->m_name)
        {
            libraries = ORLEKDM_ODBCINSTLIBS;
            m_encoding = ENC_UTF8;
        }
        else if (DDDM_NAME == info->m_name)
        {
            libraries = DDDM_ODBCINSTLIBS;
            m_encoding = ENC_UTF8;
        }
        m_name = info->m_name;
        m_version = info->m_version;
    }
    else
    {
        m_name = DRIVERMANAGER_UNKNOWN;
        m_version = VERSION_UNKNOWN;
    }
    m_odbcInstLibs.assign(libraries, libraries + 1);

    ORLEK_TRACE(1, "Driver manager name: %s", m_name.c_str());
    ORLEK_TRACE(1, "Driver manager version: %s", m_version.c_str());
    ORLEK_TRACE(1, "Driver manager ODBCInstLib: %s",
                m_odbcInstLibs.empty() ? "Not loaded" : m_odbcInstLibs[0].c_str());
    ORLEK_TRACE(1, "Driver manager encoding %d", static_cast<int>(m_encoding));
}
}  // namespace Support
}  // namespace Orlek
