/*
 * Reads driver settings from one section of an ini file, keeps them in memory and tells listeners
 * when a stored value changes. One shared state object holds the values, the listeners and the
 * file's location, and its lock guards them. The file is loaded at the first read, so the file
 * name, environment variable and section must be set before that; later changes have no effect on
 * reads until Finalize clears the loaded flag. The named getters at the end go through the same
 * read path and add defaults, path joining or encoding lookups.
 */
#include "Support/OrlekSettingReader.h"

#include "NarrowName.h"

#include "Support/CriticalSection.h"
#include "Support/DMCharacteristics.h"
#include "Support/ErrorException.h"
#include "Support/FileSystemUtils.h"
#include "Support/ICUUtils.h"
#include "Support/IWStreamConverterFactory.h"
#include "Support/IniFileConfigurationReader.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"
#include "Support/Variant.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

namespace Orlek
{
namespace Support
{
namespace
{
const char* const OPTIMIZED_ENCODER_KEY = "DisableOptimizedEncodingConverter";
const char* const DEFAULT_DRIVER_LOCALE = "en-US";

// Orders narrow keys by the reader's current comparison.
class KeyComparator
{
public:
    explicit KeyComparator(KeyComparatorType in_type = KEY_COMPARATOR_ASCII) : m_type(in_type) {}

    bool operator()(const std::string& in_left, const std::string& in_right) const
    {
        // The ASCII order compares bytes directly, while the other two decode both keys to wide
        // strings at each comparison. Keys are treated as the same when neither sorts before the
        // other, so case never makes two entries.
        if (KEY_COMPARATOR_ASCII == m_type)
        {
            return strcasecmp(in_left.c_str(), in_right.c_str()) < 0;
        }
        const orlek_wstring left(in_left.data(), static_cast<std::int32_t>(in_left.size()), ENC_UTF8);
        const orlek_wstring right(in_right.data(), static_cast<std::int32_t>(in_right.size()), ENC_UTF8);
        return left.Compare(right, (KEY_COMPARATOR_TURKISH == m_type)
                                       ? orlek_wstring::CASE_INSENSITIVE_TURKISH
                                       : orlek_wstring::CASE_INSENSITIVE_DEFAULT) < 0;
    }

private:
    // Each map carries its own copy of this, so changing the reader's type alone does not reorder
    // a map; the map has to be rebuilt.
    KeyComparatorType m_type;
};

typedef std::map<std::string, std::string, KeyComparator> ValueMap;
// The pointers are not owned: a listener must be unregistered before it is destroyed.
typedef std::vector<OrlekSettingReader::Listener*> ListenerList;
typedef std::map<std::string, ListenerList, KeyComparator> ListenerMap;

// The reader's state; built on first use, so that no other static
// initialiser depends on its construction order.
struct ReaderState
{
    // m_type has to agree with the comparators inside the two maps, which also start as ASCII by
    // default. The listener is registered in the body, when the map and the listener both exist.
    ReaderState() : m_type(KEY_COMPARATOR_ASCII), m_loaded(false), m_defaultLocale(DEFAULT_DRIVER_LOCALE)
    {
        RegisterOwnListener();
    }

    // Takes the state's own listener out of the map first, since members are destroyed in reverse
    // order and m_ownListener goes before m_listeners.
    ~ReaderState()
    {
        CriticalSectionLock lock(m_lock);
        ListenerMap::iterator entry = m_listeners.find(OPTIMIZED_ENCODER_KEY);
        if (m_listeners.end() != entry)
        {
            ListenerList& list = entry->second;
            list.erase(std::remove(list.begin(), list.end(), &m_ownListener), list.end());
        }
    }

    void RegisterOwnListener() { m_listeners[OPTIMIZED_ENCODER_KEY].push_back(&m_ownListener); }

    // Declared first, so it is built before the data it guards and destroyed after it.
    // InitializeInstance takes it twice on one thread, so it must stay re-entrant.
    CriticalSection m_lock{LockRank::SETTINGS};
    KeyComparatorType m_type;
    ValueMap m_values;
    orlek_wstring m_fileName;
    orlek_wstring m_envVariable;
    orlek_wstring m_section;
    bool m_loaded;
    ListenerMap m_listeners;
    std::string m_defaultLocale;
    OrlekSettingReader::OrlekOptimizedEncoderListener m_ownListener;
};

// The language makes the initialisation of a local static thread-safe, so concurrent first calls
// get one fully built object.
ReaderState& State()
{
    static ReaderState s_instance;
    return s_instance;
}

// Stores a value and tells the key's listeners when it changes.
void StoreValue(ReaderState& io_state, const std::string& in_key, const std::string& in_value)
{
    // A missing key counts as having an empty old value. A new key with an empty value is
    // therefore stored without telling the listeners.
    ValueMap::iterator found = io_state.m_values.find(in_key);
    const std::string oldValue = (io_state.m_values.end() == found) ? std::string() : found->second;
    if (oldValue == in_value)
    {
        if (io_state.m_values.end() == found)
        {
            io_state.m_values[in_key] = in_value;
        }
        return;
    }
    ListenerMap::iterator listeners = io_state.m_listeners.find(in_key);
    if (io_state.m_listeners.end() != listeners)
    {
        // Loops over a copy, so a listener that registers or unregisters during its call cannot
        // invalidate the iteration.
        const ListenerList list = listeners->second;
        for (OrlekSettingReader::Listener* listener : list)
        {
            listener->OnSettingChanged(in_key, oldValue, in_value);
        }
    }
    // The value is stored after the calls, so a listener should use the values passed to it and
    // not read the setting back. If a listener throws, the old value stays.
    io_state.m_values[in_key] = in_value;
}

// Finds the ini file, reads the section and passes its entries to StoreValue. The caller must hold
// the state's lock.
void LoadIfNeeded(ReaderState& io_state)
{
    if (io_state.m_loaded)
    {
        return;
    }
    orlek_wstring directory("");
    orlek_wstring fileName = io_state.m_fileName;
    const std::string variable = ToAppNarrowName(io_state.m_envVariable);
    const char* location = variable.empty() ? nullptr : orlek_getenv(variable.c_str());
    if (nullptr != location)
    {
        const orlek_wstring value(location);
        // The environment variable gives the whole location and replaces the configured file name.
        // A value of /etc/my.ini has its last slash at 4, giving the directory /etc and the file
        // my.ini; a value with no slash is a file name with an empty directory.
        const std::int32_t slash = value.FindLast(orlek_wstring("/"));
        if (slash < 0)
        {
            fileName = value;
        }
        else
        {
            directory = value.Substr(0, slash);
            fileName = value.Substr(slash + 1);
        }
    }
    else
    {
        const orlek_wstring& driverDirectory = DirectoryUtil::GetDirectoryPath();
        if (!driverDirectory.IsNull() && !driverDirectory.IsEmpty())
        {
            struct stat status;
            // The driver's own directory is used just when the file exists there; otherwise the
            // directory stays empty and the ini reader gets the bare file name.
            if (0 == stat(ToAppNarrowName(driverDirectory + fileName).c_str(), &status))
            {
                // Drops the last character, the trailing separator that the join in the stat call
                // relies on.
                directory = driverDirectory.Substr(0, driverDirectory.GetLength() - 1);
            }
        }
    }

    // The temporary map folds case by Turkish rules when the reader does, and by the default rules
    // for the other two types.
    ConfigurationMap keys(orlek_wstring::CaseInsensitiveComparator(
        (KEY_COMPARATOR_TURKISH == io_state.m_type) ? orlek_wstring::CASE_INSENSITIVE_TURKISH
                                                    : orlek_wstring::CASE_INSENSITIVE_DEFAULT));
    IniFileConfigurationReader reader(false);
    reader.LoadConfiguration(keys, directory, fileName, io_state.m_section);

    if (keys.empty())
    {
        ORLEK_TRACE(2, "configMap was empty.");
    }
    for (const ConfigurationMap::value_type& entry : keys)
    {
        const std::string key = ToAppNarrowName(entry.first);
        const std::string value = entry.second.GetStringValue();
        // Values stay out of the trace: the section may hold a password.
        ORLEK_TRACE(2, "k=\"%s\"", key.c_str());
        StoreValue(io_state, key, value);
    }
    // Set last, so a load that throws is tried again at the next read.
    io_state.m_loaded = true;
}

// The caller must hold the lock, as ReadSetting and GetErrorMessagesPath do. An empty key aborts
// the process.
std::string ReadLocked(ReaderState& io_state, const std::string& in_key)
{
    if (in_key.empty())
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "!in_valueName.empty()");
    }
    LoadIfNeeded(io_state);
    ValueMap::iterator found = io_state.m_values.find(in_key);
    if (io_state.m_values.end() == found)
    {
        // Records the missing key as empty, so later reads find an entry. This matches StoreValue,
        // which treats missing and empty alike.
        io_state.m_values[in_key] = std::string();
        return std::string();
    }
    return found->second;
}

// A failed read counts as an empty value for the start-up getters.
std::string ReadOrEmpty(const std::string& in_key)
{
    try
    {
        return OrlekSettingReader::ReadSetting(in_key);
    }
    catch (...)
    {
        // Checked first so that the message text is not built when tracing is off.
        if (0 != orlek_trace_mode)
        {
            ORLEK_TRACE(1, "Exception: %s",
                        ErrorException::GetCurrentExceptionMessage().GetAsAnsiString(ENC_UTF8).c_str());
        }
        return std::string();
    }
}

// The three names that are taken exactly, or ENC_INVALID.
EncodingType ExactUnicodeEncoding(const std::string& in_name)
{
    if ("UTF-8" == in_name)
    {
        return ENC_UTF8;
    }
    // A name without a byte order is taken as little-endian, here and for UTF-32.
    if ("UTF-16" == in_name)
    {
        return ENC_UTF16_LE;
    }
    if ("UTF-32" == in_name)
    {
        return ENC_UTF32_LE;
    }
    return ENC_INVALID;
}

// Writes to standard error before throwing, so the reason is visible even if a caller swallows the
// exception.
[[noreturn]] void ThrowStartupError(const char* in_text)
{
    Platform::LogToStdErr(in_text);
    ORLEK_THROW(StartupInitException(orlek_wstring(in_text)));
}

// Copies the entries into a map with another key order. insert skips a key that the new order
// considers equal to one already there, so two such keys leave 1 entry against 2 and the result is
// false.
template <typename Map>
bool Rebuild(const Map& in_source, Map& out_target)
{
    for (const typename Map::value_type& entry : in_source)
    {
        out_target.insert(entry);
    }
    return out_target.size() == in_source.size();
}
}  // namespace

// Called by StoreValue with the lock held, and just for real changes; equal values mean a broken
// caller and abort.
void OrlekSettingReader::OrlekOptimizedEncoderListener::OnSettingChanged(const std::string& /* in_key */,
                                                                         const std::string& in_oldValue,
                                                                         const std::string& in_newValue)
{
    if (in_oldValue == in_newValue)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "in_oldValue != in_newValue");
    }
    // The setting says disable while the factory takes use, hence the negation: a true value turns
    // siconv off. Without a platform object the change is ignored.
    const bool disable = Variant(in_newValue).GetBoolValue();
    if (nullptr != Platform::s_platform)
    {
        Platform::s_platform->GetWStreamConverterFactory()->SetUseSiconv(!disable);
    }
}

// Sets the three inputs of the load together under one lock, so another thread cannot load with
// half of them.
void OrlekSettingReader::InitializeInstance(const orlek_wstring& in_fileName,
                                            const orlek_wstring& in_envVariable,
                                            const orlek_wstring& in_section)
{
    ReaderState& state = State();
    CriticalSectionLock lock(state.m_lock);
    SetConfigurationBranding(in_fileName);
    state.m_envVariable = in_envVariable;
    state.m_section = in_section;
}

void OrlekSettingReader::SetConfigurationIniFile(const orlek_wstring& in_fileName)
{
    ReaderState& state = State();
    CriticalSectionLock lock(state.m_lock);
    state.m_fileName = in_fileName;
}

void OrlekSettingReader::SetConfigurationBranding(const orlek_wstring& in_fileName)
{
    ReaderState& state = State();
    CriticalSectionLock lock(state.m_lock);
    state.m_fileName = in_fileName;
}

orlek_wstring OrlekSettingReader::GetConfigurationIniFile()
{
    ReaderState& state = State();
    CriticalSectionLock lock(state.m_lock);
    return state.m_fileName;
}

void OrlekSettingReader::SetUnixConfigEnvVariable(const orlek_wstring& in_envVariable)
{
    ReaderState& state = State();
    CriticalSectionLock lock(state.m_lock);
    state.m_envVariable = in_envVariable;
}

// Rebuilds both maps under the new order and then switches them in. Entries already stored are
// kept, not read again.
void OrlekSettingReader::OverrideKeyComparator(KeyComparatorType in_type)
{
    ReaderState& state = State();
    CriticalSectionLock lock(state.m_lock);
    if (in_type == state.m_type)
    {
        return;
    }
    // Relies on ASCII being the lowest and TURKISH the highest value of the enum; a new type must
    // lie between them or this check must change.
    if ((in_type < KEY_COMPARATOR_ASCII) || (in_type > KEY_COMPARATOR_TURKISH))
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Invalid enum value %d", static_cast<int>(in_type));
    }
    // Works on copies, so the exception thrown for clashing settings leaves the reader as it was.
    ValueMap values{KeyComparator(in_type)};
    if (!Rebuild(state.m_values, values))
    {
        throw std::runtime_error("Overriding key comparator merged existing settings!");
    }
    ListenerMap listeners{KeyComparator(in_type)};
    if (!Rebuild(state.m_listeners, listeners))
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Should never happen.");
    }
    // Swapping maps also swaps their comparators, so the contents and their order change together,
    // and m_type follows to match.
    state.m_values.swap(values);
    state.m_listeners.swap(listeners);
    state.m_type = in_type;
}

std::string OrlekSettingReader::ReadSetting(const std::string& in_key)
{
    ReaderState& state = State();
    CriticalSectionLock lock(state.m_lock);
    return ReadLocked(state, in_key);
}

// The listener hears of changes made by a later load; values already stored are not reported to
// it. Registering the same pair twice aborts.
void OrlekSettingReader::RegisterListener(Listener* in_listener, const std::string& in_key)
{
    ReaderState& state = State();
    CriticalSectionLock lock(state.m_lock);
    ListenerList& list = state.m_listeners[in_key];
    if (list.end() != std::find(list.begin(), list.end(), in_listener))
    {
        ::orlek_abort(__func__, __FILE__, __LINE__,
                      "Attempted to register same <Listener, Key> combination twice.");
    }
    list.push_back(in_listener);
}

void OrlekSettingReader::UnregisterListener(Listener* in_listener, const std::string& in_key)
{
    ReaderState& state = State();
    CriticalSectionLock lock(state.m_lock);
    ListenerMap::iterator entry = state.m_listeners.find(in_key);
    if (state.m_listeners.end() == entry)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__,
                      "Attempted to unregister <Listener, Key> combination which wasn't registered. "
                      "(No listeners on that key)");
    }
    ListenerList& list = entry->second;
    // The found slot is overwritten with the last element and the list then shortened, so order is
    // not kept: removing A from A, B, C leaves C, B.
    ListenerList::iterator found = std::find(list.begin(), list.end(), in_listener);
    if (list.end() == found)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__,
                      "Attempted to unregister <Listener, Key> combination which wasn't registered.");
    }
    *found = list.back();
    list.pop_back();
}

// Brings the reader back to its starting state without calling listeners, and drops those that
// others registered. The next read loads again, so the location must be set anew first.
void OrlekSettingReader::Finalize()
{
    ReaderState& state = State();
    CriticalSectionLock lock(state.m_lock);
    state.m_type = KEY_COMPARATOR_ASCII;
    ValueMap values{KeyComparator(KEY_COMPARATOR_ASCII)};
    state.m_values.swap(values);
    ListenerMap listeners{KeyComparator(KEY_COMPARATOR_ASCII)};
    state.m_listeners.swap(listeners);
    state.m_fileName = orlek_wstring("");
    state.m_envVariable = orlek_wstring("");
    state.m_section = orlek_wstring("");
    state.m_loaded = false;
    // The fresh listener map is empty, so the built-in encoder listener has to be added again.
    state.RegisterOwnListener();
}

// The environment variable wins over the ini setting as soon as it exists: set but empty, it gives
// ENC_INVALID and the setting is not read. ENC_INVALID here means that no encoding was chosen,
// whereas an unknown name throws.
EncodingType OrlekSettingReader::GetAppCharEncoding()
{
    Platform::LogToStdErr("OrlekSettingReader::GetAppCharEncoding()");
    std::string name;
    const char* fromEnvironment = orlek_getenv("ORLEK_APP_ANSI_ENCODING");
    if (nullptr != fromEnvironment)
    {
        name = fromEnvironment;
    }
    else
    {
        name = ReadOrEmpty("ANSIENCODING");
    }
    if (name.empty())
    {
        return ENC_INVALID;
    }
    const EncodingType exact = ExactUnicodeEncoding(name);
    if (ENC_INVALID != exact)
    {
        return exact;
    }
    // Names outside the three exact ones go to ICU. Its ErrorException is swallowed so that
    // control falls through to the start-up error below.
    try
    {
        return ICUUtils::GetEncodingEnum(name);
    }
    catch (const ErrorException&)
    {
    }
    ThrowStartupError(MSG_KEY("ANSIEncoding setting is not a legal encoding."));
}

// Accepts just the three exact names, with no ICU lookup. An empty or unreadable setting falls
// back to the detected driver manager's encoding.
EncodingType OrlekSettingReader::GetDriverManagerEncoding()
{
    Platform::LogToStdErr("OrlekSettingReader::GetDriverManagerEncoding()");
    const std::string name = ReadOrEmpty("DRIVERMANAGERENCODING");
    if (name.empty())
    {
        // With no driver manager information yet, UTF-32 little-endian is the fallback;
        // HasInstance is asked first so that GetInstance is called just on an existing object.
        if (!SingletonWrapperT<DMCharacteristics>::HasInstance())
        {
            return ENC_UTF32_LE;
        }
        const DMCharacteristics* characteristics = SingletonWrapperT<DMCharacteristics>::GetInstance();
        std::string message = "DriverManagerEncoding setting not loaded. ";
        if (DRIVERMANAGER_UNKNOWN == characteristics->GetName())
        {
            message += "Driver Manager not detected. Use default encoding for iODBC.";
        }
        else
        {
            message +=
                "Driver Manager detected. Use default encoding for " + characteristics->GetName() + ".";
        }
        Platform::LogToStdErr(message.c_str());
        return characteristics->GetEncoding();
    }
    const EncodingType exact = ExactUnicodeEncoding(name);
    if (ENC_INVALID == exact)
    {
        ThrowStartupError(MSG_KEY("DriverManagerEncoding setting is not a legal encoding."));
    }
    return exact;
}

// An absolute value replaces the default directory, while a relative one is appended to it.
std::string OrlekSettingReader::GetErrorMessagesPath(const std::string& in_defaultDirectory)
{
    ReaderState& state = State();
    CriticalSectionLock lock(state.m_lock);
    const std::string value = ReadLocked(state, "ERRORMESSAGESPATH");
    if (value.empty())
    {
        return in_defaultDirectory;
    }
    if ('/' == value[0])
    {
        return value + "/";
    }
    // No separator is put between the two parts, so in_defaultDirectory must end in a slash: /opt/
    // and msg give /opt/msg/.
    return in_defaultDirectory + value + "/";
}

// A failed read also ends in the default locale, because ReadOrEmpty hides the exception.
std::string OrlekSettingReader::GetDriverLocale()
{
    const std::string value = ReadOrEmpty("DriverLocale");
    return value.empty() ? State().m_defaultLocale : value;
}

// An empty setting gives ./, the current directory. Unlike the locale, a failed read throws to the
// caller.
std::string OrlekSettingReader::GetLogPath()
{
    const std::string value = ReadSetting("LogPath");
    return (value.empty() ? std::string(".") : value) + "/";
}

bool OrlekSettingReader::GetUseLogPrefix()
{
    std::string value = ReadSetting("UseLogPrefix");
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF. TRUE and 1 are accepted; yes is not.
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ("true" == value) || ("1" == value);
}

// Stricter than GetUseLogPrefix: the text true does not switch this on.
bool OrlekSettingReader::GetTraceToStdErr()
{
    return "1" == ReadSetting("TRACETOSTDERR");
}

// An explicit setting wins; otherwise the list comes from the detected driver manager, or from the
// known libraries when none is recognised. It is empty when no driver manager information exists.
std::vector<std::string> OrlekSettingReader::GetODBCInstLibs()
{
    const std::string value = ReadSetting("ODBCInstLib");
    std::vector<std::string> libraries;
    if (value.empty())
    {
        if (!SingletonWrapperT<DMCharacteristics>::HasInstance())
        {
            ORLEK_TRACE(4, "Singleton is set and name not loaded.");
            return libraries;
        }
        const DMCharacteristics* characteristics = SingletonWrapperT<DMCharacteristics>::GetInstance();
        if ((DRIVERMANAGER_UNKNOWN == characteristics->GetName()) ||
            (DRIVERMANAGER_NONE == characteristics->GetName()))
        {
            // A program with a manager built in (iODBC's iodbctest) shows no manager, yet it has
            // data sources to read.
            ORLEK_TRACE(4, "No driver manager detected: trying the known installer libraries.");
            libraries = DMCharacteristics::GetUndetectedODBCInstLibs();
        }
        else
        {
            ORLEK_TRACE(4, "dmInfo is valid and name is set.");
            libraries = characteristics->GetODBCInstLibList();
        }
    }
    else
    {
        ORLEK_TRACE(4, "Library name from connection string not empty: %s.", value.c_str());
        const orlek_wstring list(value);
        const orlek_wstring delimiter(":");
        std::int32_t position = 0;
        // Tokenize moves position forward and sets it to -1 at the end, which stops the loop. Null
        // and empty tokens are dropped, so a stray colon adds no library.
        while (-1 != position)
        {
            const orlek_wstring token = list.Tokenize(position, delimiter);
            if (!token.IsNull() && !token.IsEmpty())
            {
                libraries.push_back(token.GetAsAnsiString(ENC_UTF8));
            }
        }
    }
    for (std::size_t i = 0; i < libraries.size(); ++i)
    {
        ORLEK_TRACE(4, "Library %d: %s", static_cast<int>(i), libraries[i].c_str());
    }
    return libraries;
}

// This getter and those below return the stored text as it is, empty when the key is missing;
// turning it into a number or flag is left to the caller.
std::string OrlekSettingReader::GetLogFileCount()
{
    return ReadSetting("LogFileCount");
}

std::string OrlekSettingReader::GetLogFileSize()
{
    return ReadSetting("LogFileSize");
}

std::string OrlekSettingReader::GetLogLevel()
{
    return ReadSetting("LogLevel");
}

std::string OrlekSettingReader::GetLogNamespace()
{
    return ReadSetting("LogNamespace");
}

std::string OrlekSettingReader::GetEncryptSwapFile()
{
    return ReadSetting("EncryptSwapFile");
}

std::string OrlekSettingReader::GetMemoryStrategy()
{
    return ReadSetting("MemoryManagerStrategy");
}

std::string OrlekSettingReader::GetMemoryLimit()
{
    return ReadSetting("MemoryManagerMemoryLimit");
}

// No range check is made: 150 comes back as readily as 80.
std::string OrlekSettingReader::GetMemoryThresholdPercent()
{
    return ReadSetting("MemoryManagerThresholdPercent");
}

std::string OrlekSettingReader::GetSwapDiskLimit()
{
    return ReadSetting("MemoryManagerSwapDiskLimit");
}
}  // namespace Support
}  // namespace Orlek
