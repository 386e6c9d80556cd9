// The system's GSS-API library, loaded on first use, and the text of its status codes.
#include "Support/GSSAPIWrapper.h"

#include "Support/SupportError.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

#include <dlfcn.h>

#include <string>

namespace Orlek
{
namespace Support
{

// Forwards GSS-API calls to a shared library that is opened with dlopen at the first call, so a
// wrapper can be constructed where no such library is installed. Each gss_ method first passes
// through CheckDelayLoad, which runs Load under m_lock if needed, and then calls the matching
// pointer in the Functions table. Load either fills the whole table or throws and leaves the
// wrapper unloaded. Unload empties the table again, and a later call loads the library anew.
// GetErrorMessage turns a status pair into text through the same forwarders, so it too can trigger
// the load.
const char* const GSSAPIWrapper::DEFAULT_LIBRARY = "libgssapi_krb5.so.2";

// The library's functions, resolved by name; the types follow the GSS-API C bindings.
struct GSSAPIWrapper::Functions
{
    // decltype takes the signatures from the GSS-API header without evaluating the names, so the
    // code needs no link-time reference to the library. The leading :: is required because the
    // enclosing class has methods of the same names, which would otherwise be found first.
    decltype(&::gss_acquire_cred) m_acquireCred = nullptr;
    decltype(&::gss_release_cred) m_releaseCred = nullptr;
    decltype(&::gss_display_status) m_displayStatus = nullptr;
    decltype(&::gss_release_buffer) m_releaseBuffer = nullptr;
    decltype(&::gss_init_sec_context) m_initSecContext = nullptr;
    decltype(&::gss_accept_sec_context) m_acceptSecContext = nullptr;
    decltype(&::gss_delete_sec_context) m_deleteSecContext = nullptr;
    decltype(&::gss_import_name) m_importName = nullptr;
    decltype(&::gss_display_name) m_displayName = nullptr;
    decltype(&::gss_release_name) m_releaseName = nullptr;
    decltype(&::gss_inquire_cred) m_inquireCred = nullptr;
    decltype(&::gss_inquire_context) m_inquireContext = nullptr;
};

namespace
{

// A library that can't be opened and one that lacks a function end in the same error, with the
// library name as its parameter; the trace line written before the throw tells the two apart.
[[noreturn]] void ThrowLoadFailed(const std::string& in_libraryName)
{
    ORLEK_THROW(SupportException(SupportError(SI_ERR_GSSAPI_DELAY_LOAD_FAILED),
                                 {orlek_wstring(in_libraryName.c_str(), ORLEK_NTS, ENC_UTF8)}));
}

// Looks up one symbol and stores it with the type deduced from the table field, so the name string
// and the field must be paired correctly by the caller: the compiler can't notice a mismatch. A
// missing symbol throws and leaves out_function as it was.
template <typename t_Function>
void Resolve(void* in_library, const char* in_name, t_Function& out_function,
             const std::string& in_libraryName)
{
    void* symbol = ::dlsym(in_library, in_name);
    if (nullptr == symbol)
    {
        ORLEK_TRACE(1, "Missing %s in %s", in_name, in_libraryName.c_str());
        ThrowLoadFailed(in_libraryName);
    }
    // dlsym returns an object pointer; POSIX requires that it can be converted to a function
    // pointer this way.
    out_function = reinterpret_cast<t_Function>(symbol);
}

}  // namespace

// Doesn't touch the library. The table is allocated here with null pointers, and a bad library
// name shows up at the first gss_ call.
GSSAPIWrapper::GSSAPIWrapper(const std::string& in_libraryName)
    : m_isLoaded(false), m_library(nullptr), m_functions(new Functions()), m_libraryName(in_libraryName)
{
}

GSSAPIWrapper::~GSSAPIWrapper()
{
    // Unload must come before the delete, because it writes an empty table through m_functions.
    Unload();
    delete m_functions;
}

// Merely reports the state; unlike the gss_ methods it doesn't start a load.
bool GSSAPIWrapper::IsLoaded()
{
    return m_isLoaded;
}

// Must run before any use of a pointer in m_functions, which is null until a load succeeds. Throws
// SupportException when the load fails.
void GSSAPIWrapper::CheckDelayLoad()
{
    if (m_isLoaded)
    {
        return;
    }
    CriticalSectionLock lock(m_lock);
    // Tested again under the lock, since another thread may have finished the load while this one
    // waited; a second Load would open the library again and overwrite the first handle.
    if (!m_isLoaded)
    {
        Load();
    }
}

// Expects m_lock to be held and the library not to be loaded. On a throw no member has changed, so
// the next gss_ call tries the load again.
void GSSAPIWrapper::Load()
{
    // Closed on Unload but kept mapped: the Kerberos libraries hold per-thread error state
    // and thread-key destructors that must not vanish from under live threads.
    void* library = ::dlopen(m_libraryName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (nullptr == library)
    {
        // dlerror describes the latest dl failure, so it is read before any other dl call can
        // replace it.
        ORLEK_TRACE(1, "dlopen(%s): %s", m_libraryName.c_str(), ::dlerror());
        ThrowLoadFailed(m_libraryName);
    }
    // Filled as a local and copied to the members once complete, so a symbol missing halfway
    // doesn't leave a partly filled table behind.
    Functions functions;
    try
    {
        // All the functions are mandatory, even those a given caller may not use. A new forwarder
        // needs a field in Functions and a line here, or its pointer stays null.
        Resolve(library, "gss_accept_sec_context", functions.m_acceptSecContext, m_libraryName);
        Resolve(library, "gss_acquire_cred", functions.m_acquireCred, m_libraryName);
        Resolve(library, "gss_release_cred", functions.m_releaseCred, m_libraryName);
        Resolve(library, "gss_display_status", functions.m_displayStatus, m_libraryName);
        Resolve(library, "gss_release_buffer", functions.m_releaseBuffer, m_libraryName);
        Resolve(library, "gss_init_sec_context", functions.m_initSecContext, m_libraryName);
        Resolve(library, "gss_delete_sec_context", functions.m_deleteSecContext, m_libraryName);
        Resolve(library, "gss_import_name", functions.m_importName, m_libraryName);
        Resolve(library, "gss_display_name", functions.m_displayName, m_libraryName);
        Resolve(library, "gss_release_name", functions.m_releaseName, m_libraryName);
        Resolve(library, "gss_inquire_cred", functions.m_inquireCred, m_libraryName);
        Resolve(library, "gss_inquire_context", functions.m_inquireContext, m_libraryName);
    }
    catch (...)
    {
        ::dlclose(library);
        // The handle was not yet stored in m_library, so Unload could not close it; it is closed
        // here before the error goes on.
        throw;
    }
    *m_functions = functions;
    m_library = library;
    // Raised last, after the table and the handle are in place, because CheckDelayLoad tests this
    // flag before it takes the lock.
    m_isLoaded = true;
}

void GSSAPIWrapper::Unload()
{
    CriticalSectionLock lock(m_lock);
    // Makes a repeated Unload, or one before any load, do nothing; the destructor relies on this.
    if (!m_isLoaded)
    {
        return;
    }
    ::dlclose(m_library);
    m_library = nullptr;
    *m_functions = Functions();
    m_isLoaded = false;
}

// Appends a heading and then, on lines of their own, the messages the library has for one status
// value. One status can yield several messages.
void GSSAPIWrapper::AppendMessages(OM_uint32 in_status, int in_statusType, const char* in_heading,
                                   orlek_wstring& io_text)
{
    if (!io_text.IsEmpty())
    {
        io_text += orlek_wstring("\n");
    }
    io_text += orlek_wstring(in_heading);
    // Must start at zero. The library keeps its position here and sets it back to zero after the
    // last message, which ends the loop.
    OM_uint32 messageContext = 0;
    do
    {
        OM_uint32 minor = 0;
        gss_buffer_desc message = GSS_C_EMPTY_BUFFER;
        const OM_uint32 major =
            gss_display_status(&minor, in_status, in_statusType, GSS_C_NO_OID, &messageContext, &message);
        // A failed lookup ends this section with a fixed sentence instead of throwing, so the text
        // gathered so far and the numeric codes still reach the user.
        if (IsFailure(major))
        {
            io_text += orlek_wstring("\nError retrieving GSS error message.");
            return;
        }
        io_text += orlek_wstring("\n");
        io_text +=
            orlek_wstring(static_cast<const char*>(message.value), static_cast<std::int32_t>(message.length));
        // The library allocated this message, so the library must free it, once per pass and after
        // the text has been appended.
        gss_release_buffer(&minor, &message);
    } while (0 != messageContext);
}

// Splits the major status into its GSS-API bit fields and describes those that are set. For a
// major of 0x000D0000 and a minor of 0, just the routine mask matches, giving "Routine Error: ",
// the library's message on the next line, and then "Major: 851968 Minor: 0".
orlek_wstring GSSAPIWrapper::GetErrorMessage(OM_uint32 in_majorStatus, OM_uint32 in_minorStatus)
{
    orlek_wstring text("");
    if (0 != (in_majorStatus & 0x00FF0000u))
    {
        // The other bits are masked off so that the messages under this heading concern the
        // routine error alone.
        AppendMessages(in_majorStatus & 0x00FF0000u, GSS_C_GSS_CODE, "Routine Error: ", text);
    }
    if (0 != (in_majorStatus & 0xFF000000u))
    {
        AppendMessages(in_majorStatus & 0xFF000000u, GSS_C_GSS_CODE, "Calling Error: ", text);
    }
    if (0 != (in_majorStatus & 0x0000FFFFu))
    {
        AppendMessages(in_majorStatus & 0x0000FFFFu, GSS_C_GSS_CODE, "Supplementary Info: ", text);
    }
    if (0 != in_minorStatus)
    {
        // Minor codes belong to the mechanism, so they are looked up with GSS_C_MECH_CODE; with
        // the other type they would be read as major bits.
        AppendMessages(in_minorStatus, GSS_C_MECH_CODE, "Mechanism Info: ", text);
    }
    if (!text.IsEmpty())
    {
        text += orlek_wstring("\n");
    }
    // The raw numbers are added in all cases, so a status of 0 and 0 gives the single line "Major:
    // 0 Minor: 0".
    text += orlek_wstring(
        ("Major: " + std::to_string(in_majorStatus) + " Minor: " + std::to_string(in_minorStatus)).c_str());
    return text;
}

// Returns the library's status unchanged, as the other forwarders do. A failed load is not
// reported as a status but thrown.
OM_uint32 GSSAPIWrapper::gss_acquire_cred(OM_uint32* out_minor, gss_name_t in_name, OM_uint32 in_time,
                                          gss_OID_set in_mechs, gss_cred_usage_t in_usage,
                                          gss_cred_id_t* out_cred, gss_OID_set* out_mechs,
                                          OM_uint32* out_time)
{
    CheckDelayLoad();
    return m_functions->m_acquireCred(out_minor, in_name, in_time, in_mechs, in_usage, out_cred, out_mechs,
                                      out_time);
}

OM_uint32 GSSAPIWrapper::gss_release_cred(OM_uint32* out_minor, gss_cred_id_t* io_cred)
{
    CheckDelayLoad();
    return m_functions->m_releaseCred(out_minor, io_cred);
}

OM_uint32 GSSAPIWrapper::gss_display_status(OM_uint32* out_minor, OM_uint32 in_status, int in_type,
                                            gss_OID in_mech, OM_uint32* io_context, gss_buffer_t out_text)
{
    CheckDelayLoad();
    return m_functions->m_displayStatus(out_minor, in_status, in_type, in_mech, io_context, out_text);
}

// For buffers that the library filled; memory from elsewhere must not be passed here.
OM_uint32 GSSAPIWrapper::gss_release_buffer(OM_uint32* out_minor, gss_buffer_t io_buffer)
{
    CheckDelayLoad();
    return m_functions->m_releaseBuffer(out_minor, io_buffer);
}

OM_uint32 GSSAPIWrapper::gss_init_sec_context(OM_uint32* out_minor, gss_cred_id_t in_cred,
                                              gss_ctx_id_t* io_context, gss_name_t in_target, gss_OID in_mech,
                                              OM_uint32 in_flags, OM_uint32 in_time,
                                              gss_channel_bindings_t in_bindings, gss_buffer_t in_token,
                                              gss_OID* out_mech, gss_buffer_t out_token, OM_uint32* out_flags,
                                              OM_uint32* out_time)
{
    CheckDelayLoad();
    return m_functions->m_initSecContext(out_minor, in_cred, io_context, in_target, in_mech, in_flags,
                                         in_time, in_bindings, in_token, out_mech, out_token, out_flags,
                                         out_time);
}

// One exchange may take several calls, with the same io_context passed back while the status has
// GSS_S_CONTINUE_NEEDED.
OM_uint32 GSSAPIWrapper::gss_accept_sec_context(OM_uint32* out_minor, gss_ctx_id_t* io_context,
                                                gss_cred_id_t in_cred, gss_buffer_t in_token,
                                                gss_channel_bindings_t in_bindings, gss_name_t* out_source,
                                                gss_OID* out_mech, gss_buffer_t out_token,
                                                OM_uint32* out_flags, OM_uint32* out_time,
                                                gss_cred_id_t* out_delegated)
{
    CheckDelayLoad();
    return m_functions->m_acceptSecContext(out_minor, io_context, in_cred, in_token, in_bindings, out_source,
                                           out_mech, out_token, out_flags, out_time, out_delegated);
}

OM_uint32 GSSAPIWrapper::gss_delete_sec_context(OM_uint32* out_minor, gss_ctx_id_t* io_context,
                                                gss_buffer_t out_token)
{
    CheckDelayLoad();
    return m_functions->m_deleteSecContext(out_minor, io_context, out_token);
}

OM_uint32 GSSAPIWrapper::gss_import_name(OM_uint32* out_minor, gss_buffer_t in_name, gss_OID in_type,
                                         gss_name_t* out_name)
{
    CheckDelayLoad();
    return m_functions->m_importName(out_minor, in_name, in_type, out_name);
}

OM_uint32 GSSAPIWrapper::gss_display_name(OM_uint32* out_minor, gss_name_t in_name, gss_buffer_t out_text,
                                          gss_OID* out_type)
{
    CheckDelayLoad();
    return m_functions->m_displayName(out_minor, in_name, out_text, out_type);
}

OM_uint32 GSSAPIWrapper::gss_release_name(OM_uint32* out_minor, gss_name_t* io_name)
{
    CheckDelayLoad();
    return m_functions->m_releaseName(out_minor, io_name);
}

OM_uint32 GSSAPIWrapper::gss_inquire_cred(OM_uint32* out_minor, gss_cred_id_t in_cred, gss_name_t* out_name,
                                          OM_uint32* out_lifetime, gss_cred_usage_t* out_usage,
                                          gss_OID_set* out_mechs)
{
    CheckDelayLoad();
    return m_functions->m_inquireCred(out_minor, in_cred, out_name, out_lifetime, out_usage, out_mechs);
}

OM_uint32 GSSAPIWrapper::gss_inquire_context(OM_uint32* out_minor, gss_ctx_id_t in_context,
                                             gss_name_t* out_source, gss_name_t* out_target,
                                             OM_uint32* out_lifetime, gss_OID* out_mech, OM_uint32* out_flags,
                                             int* out_isLocal, int* out_isOpen)
{
    CheckDelayLoad();
    return m_functions->m_inquireContext(out_minor, in_context, out_source, out_target, out_lifetime,
                                         out_mech, out_flags, out_isLocal, out_isOpen);
}

}  // namespace Support
}  // namespace Orlek
