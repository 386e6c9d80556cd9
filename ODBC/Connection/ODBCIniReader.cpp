// Reads a section of the driver manager's ini files through its installer library.
#include "ODBC/Connection/ODBCIniReader.h"

#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/CriticalSection.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/OrlekSettingReader.h"
#include "Support/Trace.h"

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

namespace Orlek
{
namespace ODBC
{

namespace
{

typedef int (*GetPrivateProfileStringFn)(const char* in_section, const char* in_key, const char* in_default,
                                         char* out_buffer, int in_bufferSize, const char* in_fileName);

const int FIRST_BUFFER_SIZE = 4096;

// Built on first use: no static initialiser of another unit can read it early.
struct InstallerState
{
    Support::CriticalSection m_lock{Support::LockRank::ODBC_INI};
    void* m_handle = nullptr;
    GetPrivateProfileStringFn m_fnPtr = nullptr;
};

InstallerState& GetInstallerState()
{
    static InstallerState s_state;
    return s_state;
}

GetPrivateProfileStringFn LookUp(void* in_handle)
{
    return reinterpret_cast<GetPrivateProfileStringFn>(dlsym(in_handle, "SQLGetPrivateProfileString"));
}

[[noreturn]] void ThrowNoFunction()
{
    ORLEK_THROW(ODBCInternalException(MSG_KEY("NoSQLGetPrivateProfileString")));
}

// The process first (the manager's installer library is usually loaded),
// then the installer libraries by name.
void FindFunction(InstallerState& io_state)
{
    io_state.m_handle = dlopen(nullptr, RTLD_LAZY);
    io_state.m_fnPtr = (nullptr == io_state.m_handle) ? nullptr : LookUp(io_state.m_handle);
    if (nullptr != io_state.m_fnPtr)
    {
        ORLEK_TRACE(3, "%s", "s_fnPtr is found.");
        return;
    }
    ORLEK_TRACE(3, "%s", "s_fnPtr is not found.");
    if (nullptr != io_state.m_handle)
    {
        dlclose(io_state.m_handle);
        io_state.m_handle = nullptr;
    }
    for (const std::string& library : Support::OrlekSettingReader::GetODBCInstLibs())
    {
        // Closed at the driver's end but kept mapped: an installer caches what it
        // read in its own globals, and an unmapped cache would read as a leak.
        io_state.m_handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_NODELETE);
        if (nullptr != io_state.m_handle)
        {
            break;
        }
    }
    if (nullptr == io_state.m_handle)
    {
        ORLEK_TRACE(3, "%s", "Handle is not open.");
        ThrowNoFunction();
    }
    io_state.m_fnPtr = LookUp(io_state.m_handle);
    if (nullptr == io_state.m_fnPtr)
    {
        ORLEK_TRACE(3, "%s", "SQLGetPrivateProfileString Does not exist");
        ThrowNoFunction();
    }
}

// One answer of the installer function. The buffer doubles while the answer
// fills it, up to MAX_ANSWER_SIZE, where the answer is taken as cut; the
// bytes returned are never more than the installer wrote.
class ProfileAnswer
{
public:
    ProfileAnswer() : m_buffer(FIRST_BUFFER_SIZE + 1, 0), m_length(0) {}

    void Ask(GetPrivateProfileStringFn in_fn, const char* in_section, const char* in_key, const char* in_file)
    {
        for (;;)
        {
            const int size = static_cast<int>(m_buffer.size()) - 1;
            std::memset(m_buffer.data(), 0, m_buffer.size());
            const int count = in_fn(in_section, in_key, "", m_buffer.data(), size, in_file);
            m_length = (count <= 0) ? 0 : ((count < size) ? count : size);
            if ((count < size - 1) || (ODBCIniReader::MAX_ANSWER_SIZE <= size))
            {
                return;
            }
            m_buffer.assign(2 * static_cast<std::size_t>(size) + 1, 0);
        }
    }

    const char* Data() const { return m_buffer.data(); }
    int Length() const { return m_length; }
    // A value ends at its terminator or where the answer ends.
    std::string Text() const { return std::string(m_buffer.data(), strnlen(m_buffer.data(), m_length)); }

private:
    std::vector<char> m_buffer;
    int m_length;
};

Support::orlek_wstring Decode(const char* in_bytes, std::size_t in_length)
{
    return Support::orlek_wstring(in_bytes, static_cast<std::int32_t>(in_length),
                                  Support::orlek_wstring::s_appCharEncoding);
}

// Lists the section's keys and reads each value; instantiated once, for the installer function and
// narrow text.
template <typename ProfileFn, typename Text>
void GetKeyValuePairsT(ProfileFn in_fn, const Text& in_section, const Text& in_file,
                       ODBCIniReader::KeyValueMap& io_keyValues)
{
    ProfileAnswer keys;
    keys.Ask(in_fn, in_section.c_str(), nullptr, in_file.c_str());
    if (0 == keys.Length())
    {
        return;
    }
    ProfileAnswer value;
    const char* const end = keys.Data() + keys.Length();
    for (const char* key = keys.Data(); (key < end) && ('\0' != *key);)
    {
        const std::size_t length = strnlen(key, static_cast<std::size_t>(end - key));
        Support::orlek_wstring name = Decode(key, length);
        name.Trim();
        value.Ask(in_fn, in_section.c_str(),
                  name.GetAsAnsiString(Support::orlek_wstring::s_appCharEncoding).c_str(), in_file.c_str());
        const std::string text = value.Text();
        io_keyValues[name] = Support::Variant(Decode(text.data(), text.size()));
        key += length + 1;
    }
}

}  // namespace

void ODBCIniReader::GetKeyValuePairs(Source in_sourceFile, const Support::orlek_wstring& in_section,
                                     KeyValueMap& io_keyValues)
{
    InstallerState& state = GetInstallerState();
    Support::CriticalSectionLock lock(state.m_lock);
    const char* fileName = nullptr;
    switch (in_sourceFile)
    {
        case SOURCE_ODBC_INI:
            fileName = ".odbc.ini";
            break;
        case SOURCE_ODBCINST_INI:
            fileName = ".odbcinst.ini";
            break;
        default:
            ::orlek_abort(__func__, __FILE__, __LINE__, "Invalid enum value for in_sourceFile: %d",
                          static_cast<int>(in_sourceFile));
    }
    if (nullptr == state.m_fnPtr)
    {
        FindFunction(state);
    }
    GetKeyValuePairsT(state.m_fnPtr, in_section.GetAsAnsiString(Support::orlek_wstring::s_appCharEncoding),
                      std::string(fileName), io_keyValues);
}

void ODBCIniReader::UnloadODBCInstLib()
{
    InstallerState& state = GetInstallerState();
    Support::CriticalSectionLock lock(state.m_lock);
    state.m_fnPtr = nullptr;
    if (nullptr != state.m_handle)
    {
        dlclose(state.m_handle);
        state.m_handle = nullptr;
    }
}

}  // namespace ODBC
}  // namespace Orlek
